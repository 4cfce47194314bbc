/*
 * Shows one record of the document in a docking bar and writes the user's edits back when they are
 * confirmed. ShowRecord fills the controls from the document and clears the modified state; user
 * edits reach SetModified, and Confirm checks the controls into a copy of the record before
 * handing it to the document. The handle in m_shown, with m_site, m_namesEditable and m_modified,
 * decides which controls are usable, and UpdateButtons must run after any of them changes.
 * Document notices can reload the bar. Alt+letter keys go through an application-wide event
 * filter, and small spin edits supply the numbers.
 */
#include "explorer/ui/views/PropertyBar.h"

#include "astro/DaylightSavingTimeData.h"
#include "astro/LocationOnEarth.h"
#include "astro/TimeEx.h"
#include "explorer/core/MarivaneDoc.h"
#include "explorer/resources/Resource.h"
#include "explorer/resources/ResourceViews.h"
#include "explorer/ui/views/ViewText.h"
#include "platform/QtCodePage.h"
#include "platform/Prompt.h"
#include "platform/Strings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdlib>

using views::Text;

namespace {

// The accepted range is what ReadField allows as typed text; the spin range is only where the
// arrows stop. They differ for the height: -500 can be typed, but the arrows go no lower than
// -100. Rows of kRanges are looked up by Field value, so their order must follow that enum.
struct FieldRange {
    int min, max, spinMin, spinMax;
    unsigned id;
};
// Accepted range, spin range and control of every site-page number.
constexpr FieldRange kRanges[CPropertyBar::kFieldCount] = {
    {0, 180, 0, 180, IDC_SITE_LON_D}, {0, 59, 0, 59, IDC_SITE_LON_M},       {0, 59, 0, 59, IDC_SITE_LON_S},
    {0, 90, 0, 90, IDC_SITE_LAT_D},   {0, 59, 0, 59, IDC_SITE_LAT_M},       {0, 59, 0, 59, IDC_SITE_LAT_S},
    {-14, 14, -14, 14, IDC_SITE_TD_H}, {0, 59, 0, 59, IDC_SITE_TD_M}, {-500, 9999, -100, 9999, IDC_SITE_HEIGHT},
};

// A null arg1 means the string is shown as it is. Otherwise %1 and %2 are filled in one pass, so
// the numbers put in are not searched for markers again.
void Message(unsigned id, const QString& arg1 = {}, const QString& arg2 = {})
{
    QString text = Text(id);
    if (!arg1.isNull()) text = text.arg(arg1, arg2);
    platform::MessageBox(text.toStdString(), platform::Icon::Exclamation, platform::Buttons::Ok);
}

// Parses an optionally signed decimal integer, nothing else.
bool ParseInt(const QString& text, int& value, bool& negative)
{
    // The sign is reported apart from the value because "-0" parses to 0 and would lose it.
    // Surrounding blanks are accepted.
    const QString t = text.trimmed();
    negative = t.startsWith(QLatin1Char('-'));
    bool ok = false;
    const long v = t.toLong(&ok, 10);
    // The bound of one million keeps the narrowing to int exact on platforms where long is wider.
    // On failure value is left unchanged, though negative has already been set.
    if (!ok || v < -1000000 || v > 1000000) return false;
    value = int(v);
    return true;
}

} // namespace

// ---- spin edit ----

CSpinEdit::CSpinEdit(int spinMin, int spinMax, QWidget* parent)
    : QWidget(parent), m_edit(new QLineEdit(this)), m_min(spinMin), m_max(spinMax)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_edit);
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(0);
    for (int direction : {1, -1}) {
        auto* b = new QToolButton(this);
        b->setArrowType(direction > 0 ? Qt::UpArrow : Qt::DownArrow);
        b->setAutoRepeat(true);
        b->setFixedSize(16, 11);
        // The arrows take no focus, so clicking one leaves the cursor in the field being edited.
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QToolButton::pressed, this, [this] { m_held.start(); });
        connect(b, &QToolButton::clicked, this, [this, direction] { Step(direction); });
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    m_edit->setAlignment(Qt::AlignRight);
    m_edit->installEventFilter(this);
    // textEdited comes from typing only, not from setText. SetValue is therefore silent, and Step
    // has to emit edited itself.
    connect(m_edit, &QLineEdit::textEdited, this, &CSpinEdit::edited);
}

void CSpinEdit::SetValue(int value) { m_edit->setText(QString::number(value)); }

// Text that is no integer counts as 0. The result is clamped to the spin range, not the accepted
// one: with a height of -300 typed, one step up gives -299, which becomes -100.
void CSpinEdit::Step(int direction)
{
    const int step = StepFor(m_held.isValid() ? m_held.elapsed() : 0, m_steps);
    bool ok = false;
    int value = m_edit->text().trimmed().toInt(&ok);
    if (!ok) value = 0;
    value = std::clamp(value + direction * step, m_min, m_max);
    SetValue(value);
    Q_EMIT edited();
}

// Finds the control an Alt+letter key stands for, or null. Labels are tried first and answer with
// their buddy, then buttons by their own text, so a label wins when both carry the letter.
// isVisibleTo(this) leaves out controls on tab pages that are not in front, which lets pages reuse
// a letter.
QWidget* CPropertyBar::MnemonicTarget(const QKeySequence& key) const
{
    for (QLabel* label : findChildren<QLabel*>()) {
        if (label->buddy() && label->isVisibleTo(this) && label->buddy()->isEnabled() &&
            QKeySequence::mnemonic(label->text()) == key)
            return label->buddy();
    }
    for (QAbstractButton* button : findChildren<QAbstractButton*>()) {
        if (button->isVisibleTo(this) && button->isEnabled() && QKeySequence::mnemonic(button->text()) == key)
            return button;
    }
    return nullptr;
}

// Being installed on the application, this sees the events of widgets outside the bar as well. A
// letter arrives twice: first as ShortcutOverride, where accepting it stops Qt from matching
// shortcuts, then as the KeyPress that does the work. Both passes must reach the same decision, so
// they share the tests and split only at the type check. Returning false lets the event go on to
// its receiver.
bool CPropertyBar::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress) return QDockWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    auto* focus = qobject_cast<QWidget*>(watched);
    // The modifiers must be exactly Alt; Alt+Shift or Ctrl+Alt combinations are left alone.
    if (key->modifiers() != Qt::AltModifier || !focus) return false;
    if (!isAncestorOf(focus)) {
        // Docked in the window, outside the bar its letters give way to the
        // window's menus (Alt+N is the Notify menu, not the bar's button).
        // (The letter handed on to the menu bar below passes through here too.)
        if (qobject_cast<QMenuBar*>(focus) || focus->window() != window() ||
            !MnemonicTarget(QKeySequence(key->modifiers() | Qt::Key(key->key()))))
            return false;
        // Reached only when the letter also belongs to a visible, enabled control of the bar.
        // Letters the bar does not use need no arbitration and have already been passed on.
        auto* menus = focus->window()->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
        QAction* menu = nullptr;
        for (QAction* a : menus ? menus->actions() : QList<QAction*>())
            if (a->isVisible() && a->isEnabled() && a->menu() &&
                QKeySequence::mnemonic(a->text()) == QKeySequence(key->modifiers() | Qt::Key(key->key())))
                menu = a;
        // No usable menu has this letter, so nothing competes with the bar and the event takes its
        // normal way.
        if (!menu) return false;
        if (type == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        // The menu bar takes the letter as its own: the menu opens with its
        // first command current, as the letter opens it anywhere else.
        QKeyEvent letter(QEvent::KeyPress, key->key(), Qt::AltModifier, key->text().isEmpty()
                                                                             ? QString(QChar(key->key())).toLower()
                                                                             : key->text());
        QCoreApplication::sendEvent(menus, &letter);
        return true;
    }
    QWidget* target = MnemonicTarget(QKeySequence(key->modifiers() | Qt::Key(key->key())));
    if (!target) return false;
    if (type == QEvent::ShortcutOverride) {
        // Ours: the key comes to the focused control as a key press instead.
        event->accept();
        return true;
    }
    // A button is focused and clicked, so it acts at once; another control only receives the
    // focus, and a line edit also has its text selected so that typing replaces it.
    if (auto* button = qobject_cast<QAbstractButton*>(target)) {
        button->setFocus(Qt::ShortcutFocusReason);
        button->click();
    } else {
        target->setFocus(Qt::ShortcutFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(target)) edit->selectAll();
    }
    return true;
}

bool CSpinEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            // Without this, the time since an earlier press of an arrow button would still count
            // in Step and could enlarge the step for a key. An invalid timer makes Step use 0 ms.
            m_held.invalidate();
            Step(key == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The last entry whose time has been reached wins, so the entries must be in ascending order of
// time. With entries (1000, 5) and (3000, 20), 500 ms gives 1, 1500 ms gives 5 and 3000 ms gives
// 20.
int CSpinEdit::StepFor(qint64 heldMs, const Accelerations& steps)
{
    int step = 1;
    for (const auto& [after, by] : steps)
        if (heldMs >= after) step = by;
    return step;
}

// ---- bar ----

CPropertyBar::CPropertyBar(CMarivaneDoc* doc, QWidget* parent) : QDockWidget(parent), m_doc(doc)
{
    views::EnsureViewStrings();
    // QMainWindow identifies a dock widget by its object name when it saves and restores its
    // layout, so changing this string would orphan a stored position.
    setObjectName(QStringLiteral("PropertyBar"));
    // The bar's mnemonics while the focus is in it (eventFilter).
    qApp->installEventFilter(this);
    setWindowTitle(Text(IDS_PROP_TITLE));
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    setAllowedAreas(Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea);

    auto* body = new QWidget(this);
    auto* outer = new QHBoxLayout(body);
    auto* left = new QVBoxLayout;
    m_name1 = new QLineEdit(body);
    m_name2 = new QLineEdit(body);
    // The validator limits typing by encoded bytes, not characters. textEdited is used rather than
    // textChanged so that filling the fields in ShowRecord does not count as an edit.
    for (auto [edit, id] : {std::pair{m_name1, unsigned(IDC_PROP_NAME1)}, std::pair{m_name2, unsigned(IDC_PROP_NAME2)}}) {
        edit->setValidator(new views::SjisLengthValidator(views::kNameMaxBytes, edit));
        views::SetToolTipFromString(edit, id);
        connect(edit, &QLineEdit::textEdited, this, &CPropertyBar::SetModified);
        left->addWidget(edit);
    }
    m_tabs = new QTabWidget(body);
    views::SetToolTipFromString(m_tabs, IDC_PROP_TABS);
    // The positions in m_pages matter: ReadField brings page 0 to the front for a bad number and
    // CheckName page 1 for a bad URL.
    m_pages[0] = BuildSitePage();
    m_pages[1] = BuildLinkPage();
    m_pages[2] = BuildTarvoPage();
    const QStyle* style = QApplication::style();
    m_tabs->addTab(m_pages[0], style->standardIcon(QStyle::SP_FileIcon), Text(IDS_TAB_SITE));
    m_tabs->addTab(m_pages[1], style->standardIcon(QStyle::SP_DriveNetIcon), Text(IDS_TAB_LINK));
    m_tabs->addTab(m_pages[2], style->standardIcon(QStyle::SP_ComputerIcon), Text(IDS_TAB_TARVO));
    left->addWidget(m_tabs);
    outer->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    auto button = [&](unsigned caption, unsigned tip) {
        auto* b = new QPushButton(Text(caption), body);
        views::SetToolTipFromString(b, tip);
        right->addWidget(b);
        return b;
    };
    m_textCopy = button(IDS_CAPTION_TEXT_COPY, IDC_PROP_TEXT_COPY);
    m_undo = button(IDS_CAPTION_UNDO, IDC_PROP_UNDO);
    m_confirm = button(IDS_CAPTION_CONFIRM, IDC_PROP_CONFIRM);
    auto menuButton = [&](unsigned caption, unsigned tip) {
        auto* b = new QToolButton(body);
        b->setText(Text(caption));
        // InstantPopup opens the menu on a press, so these buttons have no clicked handler; the
        // work is done by the actions in their menus.
        b->setPopupMode(QToolButton::InstantPopup);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        views::SetToolTipFromString(b, tip);
        right->addWidget(b);
        return b;
    };
    m_notifyExit = menuButton(IDS_CAPTION_NOTIFY_EXIT, IDC_PROP_NOTIFY_EXIT);
    m_notify = menuButton(IDS_CAPTION_NOTIFY, IDC_PROP_NOTIFY);
    m_exit = button(IDS_CAPTION_EXIT, IDC_PROP_EXIT);
    // The window gives the send button its text and menu (SetSendMenu); it
    // comes last so the other buttons keep their places.
    m_send = menuButton(IDS_CAPTION_NOTIFY, IDC_PROP_NOTIFY);
    m_send->hide();
    right->addStretch(1);
    outer->addLayout(right);
    setWidget(body);

    connect(m_textCopy, &QPushButton::clicked, this, &CPropertyBar::TextCopy);
    connect(m_undo, &QPushButton::clicked, this, &CPropertyBar::TakeBack);
    connect(m_confirm, &QPushButton::clicked, this, [this] { Confirm(); });
    connect(m_exit, &QPushButton::clicked, this, &CPropertyBar::exitRequested);
    // The docking window's own buttons (Qt names them).
    if (auto* floatButton = findChild<QAbstractButton*>(QStringLiteral("qt_dockwidget_floatbutton")))
        floatButton->setToolTip(Text(IDS_PROP_FLOAT_TIP));
    if (auto* closeButton = findChild<QAbstractButton*>(QStringLiteral("qt_dockwidget_closebutton")))
        closeButton->setToolTip(Text(IDS_PROP_CLOSE_TIP));
    // The order matters here. ShowRecord touches controls of all three pages and the buttons and
    // picks a rule by index, so the pages must exist and the rule list must be filled first.
    // Notices are connected last, when the bar can already answer them.
    ReloadRules();
    ShowRecord(kNoRecord);
    if (m_doc) connect(m_doc, &CMarivaneDoc::notice, this, &CPropertyBar::OnNotice);
}

// The two notices treat unsaved edits differently: a reopened document discards them, since the
// handle is no longer valid, while a changed item leaves them standing. The negative handles for
// none and several name no item, so a reopening does not touch them.
void CPropertyBar::OnNotice(int code, int item)
{
    // A rebuilt item table: the shown handle names nothing any more.
    if (code == CMarivaneDoc::kReopened && m_shown >= 0) ShowRecord(kNoRecord);
    // Changed elsewhere (a rename in the list): show it again unless the user
    // is editing, so a later confirmation does not write the old values back.
    if (code == CMarivaneDoc::kItemChanged && item == m_shown && !m_modified) ShowRecord(m_shown);
}

QWidget* CPropertyBar::BuildSitePage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    // Creates the spin edit for one Field and stores it in m_fields. ShowRecord and ReadField
    // index that array without a null check, so each Field must pass through here once.
    auto field = [&](Field f) {
        auto* spin = new CSpinEdit(kRanges[f].spinMin, kRanges[f].spinMax, page);
        spin->Edit()->setMaximumWidth(f == kHeight ? 56 : 40);
        views::SetToolTipFromString(spin->Edit(), kRanges[f].id);
        connect(spin, &CSpinEdit::edited, this, &CPropertyBar::SetModified);
        m_fields[f] = spin;
        return spin;
    };
    auto radio = [&](unsigned caption, unsigned tip) {
        auto* r = new QRadioButton(Text(caption), page);
        views::SetToolTipFromString(r, tip);
        return r;
    };
    auto unit = [&](const char* text) { return new QLabel(QString::fromUtf8(text), page); };
    // Builds one row: label, two direction buttons, then degrees, minutes and seconds. The three
    // numbers are taken as first, first + 1 and first + 2, so these Field values must stay
    // consecutive in the enum.
    auto coordinate = [&](int row, unsigned label, QRadioButton*& a, QRadioButton*& b, unsigned ca, unsigned cb,
                          unsigned ta, unsigned tb, QButtonGroup*& group, Field first) {
        auto* l = new QLabel(Text(label), page);
        a = radio(ca, ta);
        b = radio(cb, tb);
        l->setBuddy(a);
        group = new QButtonGroup(this);
        // Id 0 is east or north and id 1 is west or south. ShowRecord and Confirm rely on these
        // numbers.
        group->addButton(a, 0);
        group->addButton(b, 1);
        // idClicked follows a click, not setChecked, so SetGroup can change the buttons without
        // marking the record as modified.
        connect(group, &QButtonGroup::idClicked, this, &CPropertyBar::SetModified);
        grid->addWidget(l, row, 0);
        grid->addWidget(a, row, 1);
        grid->addWidget(b, row, 2);
        grid->addWidget(field(first), row, 3);
        grid->addWidget(unit("°"), row, 4);
        grid->addWidget(field(Field(first + 1)), row, 5);
        grid->addWidget(unit(platform::LoadString(IDS_UNIT_ARCMINUTE).c_str()), row, 6);
        grid->addWidget(field(Field(first + 2)), row, 7);
        grid->addWidget(unit(platform::LoadString(IDS_UNIT_ARCSECOND).c_str()), row, 8);
    };
    coordinate(0, IDS_LABEL_LONGITUDE_EDIT, m_east, m_west, IDS_CAPTION_EAST, IDS_CAPTION_WEST, IDC_SITE_EAST,
               IDC_SITE_WEST, m_lonGroup, kLonD);
    coordinate(1, IDS_LABEL_LATITUDE_EDIT, m_north, m_south, IDS_CAPTION_NORTH, IDS_CAPTION_SOUTH, IDC_SITE_NORTH,
               IDC_SITE_SOUTH, m_latGroup, kLatD);
    auto* tdLabel = new QLabel(Text(IDS_LABEL_TD_EDIT), page);
    // The label spans the three columns that hold the label and direction buttons above, which
    // lines the hours up with the degrees and the zone's minutes with the arc minutes.
    grid->addWidget(tdLabel, 2, 0, 1, 3);
    grid->addWidget(field(kTdH), 2, 3);
    grid->addWidget(unit("h"), 2, 4);
    grid->addWidget(field(kTdM), 2, 5);
    grid->addWidget(unit("m"), 2, 6);
    tdLabel->setBuddy(m_fields[kTdH]->Edit());
    auto* heightLabel = new QLabel(Text(IDS_LABEL_HEIGHT_EDIT), page);
    grid->addWidget(heightLabel, 3, 0, 1, 3);
    grid->addWidget(field(kHeight), 3, 3, 1, 2);
    grid->addWidget(unit("m"), 3, 5);
    heightLabel->setBuddy(m_fields[kHeight]->Edit());
    auto* dstLabel = new QLabel(Text(IDS_LABEL_DST_EDIT), page);
    m_dst = new QComboBox(page);
    // The width follows the fixed length of 24 characters, so long rule names do not widen the
    // bar.
    m_dst->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_dst->setMinimumContentsLength(24);
    views::SetToolTipFromString(m_dst, IDC_SITE_DST);
    dstLabel->setBuddy(m_dst);
    // activated is sent for a choice by the user only; setCurrentIndex and a refill of the list do
    // not set the modified state.
    connect(m_dst, &QComboBox::activated, this, &CPropertyBar::SetModified);
    grid->addWidget(dstLabel, 4, 0, 1, 3);
    grid->addWidget(m_dst, 4, 3, 1, 6);
    grid->setColumnStretch(9, 1);
    grid->setRowStretch(5, 1);
    return page;
}

QWidget* CPropertyBar::BuildLinkPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* label = new QLabel(Text(IDS_LABEL_URL_EDIT), page);
    auto* row = new QHBoxLayout;
    m_url = new QLineEdit(page);
    // The URL has its own byte limit, and CheckName picks the same one by comparing against m_url.
    m_url->setValidator(new views::SjisLengthValidator(views::kUrlMaxBytes, m_url));
    views::SetToolTipFromString(m_url, IDC_LINK_URL);
    label->setBuddy(m_url);
    m_browse = new QPushButton(Text(IDS_CAPTION_BROWSE), page);
    views::SetToolTipFromString(m_browse, IDC_LINK_BROWSE);
    row->addWidget(m_url, 1);
    row->addWidget(m_browse);
    layout->addWidget(label);
    layout->addLayout(row);
    layout->addStretch(1);
    connect(m_url, &QLineEdit::textEdited, this, &CPropertyBar::SetModified);
    connect(m_browse, &QPushButton::clicked, this, &CPropertyBar::Browse);
    return page;
}

QWidget* CPropertyBar::BuildTarvoPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* label = new QLabel(Text(IDS_LABEL_TARVO_EDIT), page);
    m_poleNorth = new QRadioButton(Text(IDS_CAPTION_POLE_NORTH), page);
    m_poleSouth = new QRadioButton(Text(IDS_CAPTION_POLE_SOUTH), page);
    views::SetToolTipFromString(m_poleNorth, IDC_TARVO_NORTH);
    views::SetToolTipFromString(m_poleSouth, IDC_TARVO_SOUTH);
    label->setBuddy(m_poleNorth);
    m_poleGroup = new QButtonGroup(this);
    // Id 0 is north and id 1 is south, the same values Confirm stores in the first byte of
    // m_Notes.
    m_poleGroup->addButton(m_poleNorth, 0);
    m_poleGroup->addButton(m_poleSouth, 1);
    connect(m_poleGroup, &QButtonGroup::idClicked, this, &CPropertyBar::SetModified);
    layout->addWidget(label);
    layout->addWidget(m_poleNorth);
    layout->addWidget(m_poleSouth);
    layout->addStretch(1);
    return page;
}

// The position in the combo box is the rule's code, since both count from 0 in list order; nothing
// may be sorted or inserted in between. The choice is kept by position: with 5 selected and only 4
// rules after the reload, the selection becomes empty (-1), and Confirm then leaves the stored
// code alone.
void CPropertyBar::ReloadRules()
{
    const int current = m_dst->currentIndex();
    m_dst->clear();
    int code = 0;
    for (const CDaylightSavingTimeData& rule : CTimeEx::GetDaylightSavingTimeDataList())
        m_dst->addItem(CMarivaneDoc::DstRuleName(code++, rule.m_strFullName));
    m_dst->setCurrentIndex(current < m_dst->count() ? current : -1);
}

// QToolButton does not take ownership of a menu, so the caller must keep both alive while the bar
// uses them.
void CPropertyBar::SetNotifyMenus(QMenu* notifyAndExit, QMenu* notifyOnly)
{
    m_notifyExit->setMenu(notifyAndExit);
    m_notify->setMenu(notifyOnly);
}

void CPropertyBar::SetSendMenu(QMenu* menu, const QString& text, const QString& toolTip)
{
    m_send->setMenu(menu);
    m_send->setText(text);
    m_send->setToolTip(toolTip);
    // A null menu hides the button again. UpdateButtons follows because the enabled state also
    // depends on there being a menu.
    m_send->setVisible(menu != nullptr);
    UpdateButtons();
}

// Packs both flags into one number: bit 0 for notify, bit 1 for notify and exit, so (true, false)
// gives 1 and (false, false) gives 0. Any value from 0 up makes UpdateButtons use these flags in
// place of the state from SetNotifyState.
void CPropertyBar::SetNotifyEnabled(bool notify, bool notifyAndExit)
{
    m_notifyEnabled = (notify ? 1 : 0) | (notifyAndExit ? 2 : 0);
    UpdateButtons();
}

// These two flags count only while m_notifyEnabled is negative; see UpdateButtons.
void CPropertyBar::SetNotifyState(bool clientsConnected, bool startedByClient)
{
    m_clients = clientsConnected;
    m_byClient = startedByClient;
    UpdateButtons();
}

namespace {

// Checks the button with this id and unchecks the rest. The ids in use are 0 and 1, so -1 clears
// the whole group, which an exclusive group would refuse.
void SetGroup(QButtonGroup* group, int id)
{
    // No selection needs a non-exclusive group for a moment.
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons()) b->setChecked(group->id(b) == id);
    group->setExclusive(true);
}

} // namespace

// Loads a record and drops whatever was typed before. There are three outcomes: a site fills
// everything, a folder shows its names with the pages reset and disabled, and no single item shows
// a text in place of the name. A handle for which the document returns no item is treated as
// kNoRecord.
void CPropertyBar::ShowRecord(int handle)
{
    // While this is set SetModified returns at once, so filling the controls cannot mark the
    // record as edited.
    m_showing = true;
    const CSiteItem* it = m_doc && handle >= 0 ? m_doc->GetItem(handle) : nullptr;
    m_shown = it ? handle : (handle == kSeveralRecords ? kSeveralRecords : kNoRecord);
    m_site = it && !it->m_Data.IsFolder();
    if (it) {
        m_name1->setText(platform::Cp932ToQString(it->m_Data.m_strName1));
        m_name2->setText(platform::Cp932ToQString(it->m_Data.m_strName2));
        // The root item's names can be read but not changed.
        m_namesEditable = !m_doc->IsRootItem(handle);
    } else {
        m_name1->setText(Text(m_shown == kSeveralRecords ? IDS_PROP_SEVERAL_RECORDS : IDS_PROP_NO_RECORD));
        m_name2->clear();
        m_namesEditable = false;
    }
    m_name1->setReadOnly(!m_namesEditable);
    m_name2->setReadOnly(!m_namesEditable);
    for (QWidget* page : m_pages) page->setEnabled(m_site);

    if (m_site) {
        const CLocationData& d = it->m_Data;
        const CLocationOnEarth& p = d.m_Position;
        SetGroup(m_lonGroup, p.m_iLongitudeE ? 0 : 1);
        SetGroup(m_latGroup, p.m_iLatitudeN ? 0 : 1);
        m_fields[kLonD]->SetValue(int(p.m_uiLongitudeD));
        m_fields[kLonM]->SetValue(int(p.m_uiLongitudeM));
        m_fields[kLonS]->SetValue(int(p.m_uiLongitudeS));
        m_fields[kLatD]->SetValue(int(p.m_uiLatitudeD));
        m_fields[kLatM]->SetValue(int(p.m_uiLatitudeM));
        m_fields[kLatS]->SetValue(int(p.m_uiLatitudeS));
        // A zone just behind universal time (-00:30) keeps its sign as "-0".
        if (!d.m_iTimeDifferencePlus && d.m_iTimeDifferenceH == 0)
            m_fields[kTdH]->Edit()->setText(QStringLiteral("-0"));
        else
            m_fields[kTdH]->SetValue(d.m_iTimeDifferencePlus ? d.m_iTimeDifferenceH : -d.m_iTimeDifferenceH);
        m_fields[kTdM]->SetValue(d.m_iTimeDifferenceM);
        m_fields[kHeight]->SetValue(p.m_iLandHeight);
        // A code outside the rule list is shown as an empty selection rather than as a wrong rule.
        // Confirm skips an empty selection, so the stored code survives an edit of other fields.
        m_dst->setCurrentIndex(d.m_iDstCode >= 0 && d.m_iDstCode < m_dst->count() ? d.m_iDstCode : -1);
        m_url->setText(platform::Cp932ToQString(d.m_strUrl));
        SetGroup(m_poleGroup, !d.m_Notes.empty() && d.m_Notes[0] != 0 ? 1 : 0);
    } else {
        // Neutral values for folders, none and several, so that nothing from the previous site
        // stays visible on the disabled pages.
        SetGroup(m_lonGroup, -1);
        SetGroup(m_latGroup, -1);
        for (CSpinEdit* f : m_fields) f->SetValue(0);
        m_dst->setCurrentIndex(m_dst->count() ? 0 : -1);
        m_url->clear();
        SetGroup(m_poleGroup, -1);
    }
    // Confirm compares against these texts and encodes only a field that differs. Stored bytes
    // that would not survive the trip through QString and back are thus kept when the user did not
    // touch the field.
    m_shownName1 = m_name1->text();
    m_shownName2 = m_name2->text();
    m_shownUrl = m_url->text();
    m_modified = false;
    m_showing = false;
    UpdateButtons();
}

void CPropertyBar::SetModified()
{
    if (m_showing) return;
    m_modified = true;
    UpdateButtons();
}

// Derives the enabled state of all the buttons from the current flags, so it can be called at any
// time after the buttons exist.
void CPropertyBar::UpdateButtons()
{
    m_confirm->setEnabled(m_modified);
    m_undo->setEnabled(m_modified && m_namesEditable);
    m_textCopy->setEnabled(m_namesEditable);
    // Explicit flags from SetNotifyEnabled take precedence. Without them, both notify buttons need
    // a site and a connected client, and the one that also exits needs the program to have been
    // started by a client.
    if (m_notifyEnabled >= 0) {
        m_notify->setEnabled(m_notifyEnabled & 1);
        m_notifyExit->setEnabled(m_notifyEnabled & 2);
    } else {
        m_notify->setEnabled(m_site && m_clients);
        m_notifyExit->setEnabled(m_site && m_clients && m_byClient);
    }
    m_exit->setEnabled(true);
    m_send->setEnabled(m_site && m_send->menu());
}

// Reads one number, or reports the problem and returns false with the field focused and selected
// for retyping. For example, 75 in a minutes field parses but lies outside 0 to 59, so the range
// message names 0 and 59. value may already hold the refused number, so it must not be used after
// false.
bool CPropertyBar::ReadField(Field f, int& value)
{
    const FieldRange& r = kRanges[f];
    bool negative = false;
    if (!ParseInt(m_fields[f]->Edit()->text(), value, negative))
        Message(IDS_INTEGER_REQUIRED);
    else if (value < r.min || value > r.max)
        Message(IDS_INTEGER_RANGE, QString::number(r.min), QString::number(r.max));
    else
        return true;
    // The page must come to the front before the focus is set, since a field on a hidden page
    // cannot show it.
    m_tabs->setCurrentWidget(m_pages[0]);
    m_fields[f]->Edit()->setFocus();
    m_fields[f]->Edit()->selectAll();
    return false;
}

// Encodes the text and checks its size in bytes: a kanji takes two bytes in Shift-JIS, so ten of
// them count as 20. bytes is overwritten even when the text is refused, so callers must pass a
// copy, not the live record.
bool CPropertyBar::CheckName(QLineEdit* edit, std::string& bytes)
{
    bool ok = false;
    bytes = views::ToSjis(edit->text(), &ok);
    const int limit = edit == m_url ? views::kUrlMaxBytes : views::kNameMaxBytes;
    if (ok && int(bytes.size()) <= limit) return true;
    if (!ok)
        Message(IDS_TEXT_NOT_SJIS);
    else
        Message(IDS_NAME_TOO_LONG, QString::number(limit), QString());
    if (edit == m_url) m_tabs->setCurrentWidget(m_pages[1]);
    edit->setFocus();
    return false;
}

// Writes the edited record back. False means that nothing was pending, that a value was refused or
// the item has gone, or that the document did not take the data. The checks stop at the first bad
// value, so the user sees one message at a time.
bool CPropertyBar::Confirm()
{
    const CSiteItem* it = m_doc ? m_doc->GetItem(m_shown) : nullptr;
    if (!it || it->m_bDeleted || !m_modified) return false;
    // Everything is checked into a copy first: a refused value writes nothing.
    CLocationData data = it->m_Data;
    if (m_namesEditable) {
        if (m_name1->text() != m_shownName1 && !CheckName(m_name1, data.m_strName1)) return false;
        if (m_name2->text() != m_shownName2 && !CheckName(m_name2, data.m_strName2)) return false;
    }
    if (m_site) {
        int v[kFieldCount] = {};
        // Each number is checked on its own here. The combined angle needs the two checks below,
        // because 180 degrees and 30 minutes each pass alone.
        for (int f = 0; f < kFieldCount; ++f)
            if (!ReadField(Field(f), v[f])) return false;
        // Only id 1 selects west or south; an empty group (-1) counts as east or north.
        const int east = m_lonGroup->checkedId() == 1 ? 0 : 1;
        const int north = m_latGroup->checkedId() == 1 ? 0 : 1;
        if (!DDV_MinMaxLongitude(nullptr, east, unsigned(v[kLonD]), unsigned(v[kLonM]), unsigned(v[kLonS]),
                                 IDS_LONGITUDE_RANGE)) {
            m_fields[kLonD]->Edit()->setFocus();
            return false;
        }
        if (!DDV_MinMaxLatitude(nullptr, north, unsigned(v[kLatD]), unsigned(v[kLatM]), unsigned(v[kLatS]),
                                IDS_LATITUDE_RANGE)) {
            m_fields[kLatD]->Edit()->setFocus();
            return false;
        }
        std::string url = data.m_strUrl;
        if (m_url->text() != m_shownUrl && !CheckName(m_url, url)) return false;
        data.m_Position.Set(east, unsigned(v[kLonD]), unsigned(v[kLonM]), unsigned(v[kLonS]), north,
                            unsigned(v[kLatD]), unsigned(v[kLatM]), unsigned(v[kLatS]), v[kHeight]);
        // The sign is read from the text because ReadField returns plain 0 for "-0". With "-0" and
        // 30 minutes the stored parts become plus 0, hours 0, minutes 30, which is -00:30; "-3"
        // gives plus 0 and hours 3. ShowRecord writes the same form back into the field.
        const bool behind = m_fields[kTdH]->Edit()->text().trimmed().startsWith(QLatin1Char('-'));
        data.m_iTimeDifferencePlus = behind ? 0 : 1;
        data.m_iTimeDifferenceH = std::abs(v[kTdH]);
        data.m_iTimeDifferenceM = v[kTdM];
        if (m_dst->currentIndex() >= 0) data.m_iDstCode = m_dst->currentIndex();
        data.m_strUrl = url;
        // Only the first byte is changed and the rest of m_Notes is kept. An empty m_Notes stays
        // empty, so the pole choice is not stored for such an entry.
        if (!data.m_Notes.empty() && m_poleGroup->checkedId() >= 0)
            data.m_Notes[0] = static_cast<unsigned char>(m_poleGroup->checkedId() == 1 ? 1 : 0);
    }
    // The message boxes above run an event loop: the table may have moved.
    if (!m_doc->IsLiveItem(m_shown)) return false;
    // Cleared before the write, so that a kItemChanged notice arriving during SetItemData finds no
    // pending edit and OnNotice may reload the record.
    m_modified = false;
    UpdateButtons();
    // Refused, the library has reported it and the entry keeps what the file holds.
    return m_doc->SetItemData(m_shown, data);
}

// Reloads from the document, which takes back the edits on all pages at once, not just the names.
void CPropertyBar::TakeBack() { ShowRecord(m_shown); }

// The text is built from the document's record, so edits that are not yet confirmed are not in it.
void CPropertyBar::TextCopy()
{
    if (!m_doc || !m_doc->GetItem(m_shown)) return;
    QApplication::clipboard()->setText(m_doc->FormatItemText(m_shown, 255) + QStringLiteral("\r\n"));
}

void CPropertyBar::Browse()
{
    platform::FileDialogRequest request;
    request.proposedPath = m_url->text().toStdString();
    request.defaultExtension.assign(1, '*');
    request.filter = platform::LoadString(IDS_ALL_FILES_FILTER);
    request.pathMustExist = true;
    std::string chosen;
    // A cancelled dialog or an empty choice leaves the field and the modified state as they were.
    if (!platform::CurrentPrompt().OpenPath(request, chosen) || chosen.empty()) return;
    m_url->setText(QString::fromStdString(chosen));
    // setText sends no textEdited, so the change has to be reported here. The length and encoding
    // of the chosen path are checked later, by CheckName in Confirm.
    SetModified();
}
