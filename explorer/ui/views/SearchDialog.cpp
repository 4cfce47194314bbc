/*
 * Offers name, height and distance criteria in a modal window and runs the walk on the window's
 * own thread. The constructor fills the controls from the stored settings. StartSearch checks the
 * input, writes it back to those settings and builds the walk's criteria from them. While the walk
 * runs, its callback pumps the event queue, so Stop or Escape can set m_cancel, which the callback
 * passes on as its return value. UpdateState derives what is enabled and visible from m_searching,
 * the check boxes and the start entry, so it has to run after any of these change. An entry found
 * becomes the next start entry, so repeated searches move on from hit to hit.
 */
#include "explorer/ui/views/SearchDialog.h"

#include "explorer/core/MarivaneDoc.h"
#include "explorer/core/MarivaneDocViews.h"
#include "explorer/resources/Resource.h"
#include "explorer/resources/ResourceViews.h"
#include "explorer/search/SiteSearch.h"
#include "explorer/ui/views/PropertyBar.h"
#include "explorer/ui/views/ViewText.h"
#include "platform/Prompt.h"
#include "platform/Strings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using views::Text;

namespace {

// Applied when the texts are collected for saving; the drop-down list itself may grow longer while
// the dialog is open.
constexpr int kHistoryMax = 20;

} // namespace

// The controls get their stored values before any signal is connected, so filling them does not
// call UpdateState; one explicit call at the end sets the first state. Without a document the
// boxes stay unchecked and no start entry is set.
CSearchDialog::CSearchDialog(CMarivaneDoc* doc, QWidget* parent) : QDialog(parent), m_doc(doc)
{
    views::EnsureViewStrings();
    setWindowTitle(Text(IDS_SEARCH_TITLE));
    setModal(true);
    auto tip = [](QWidget* w, unsigned id) { views::SetToolTipFromString(w, id); };

    auto* layout = new QVBoxLayout(this);
    auto* criteria = new QGridLayout;
    m_byName = new QCheckBox(Text(IDC_SEARCH_BY_NAME), this);
    m_text = new QComboBox(this);
    m_text->setEditable(true);
    // Enter must not add the text by itself: StartSearch inserts it at the top and removes the
    // older copy.
    m_text->setInsertPolicy(QComboBox::NoInsert);
    m_text->setMinimumContentsLength(24);
    m_text->lineEdit()->setValidator(new views::SjisLengthValidator(views::kNameMaxBytes, m_text));
    m_whole = new QRadioButton(Text(IDC_SEARCH_WHOLE), this);
    m_part = new QRadioButton(Text(IDC_SEARCH_PART), this);
    m_byHeight = new QCheckBox(Text(IDC_SEARCH_BY_HEIGHT), this);
    // The limits of both number fields are repeated in StartSearch's ReadBounded calls, because
    // typing can exceed the spin range. Change them in both places.
    m_height = new CSpinEdit(0, 9999, this);
    m_heightUnit = new QLabel(Text(IDC_SEARCH_HEIGHT_UNIT), this);
    m_near = new QCheckBox(Text(IDC_SEARCH_NEAR), this);
    m_nearValue = new CSpinEdit(1, 5000, this);
    m_nearUnit = new QLabel(Text(IDC_SEARCH_NEAR_UNIT), this);
    for (CSpinEdit* spin : {m_height, m_nearValue}) spin->Edit()->setMaximumWidth(64);
    // Held buttons: steps of 10 after 5 seconds, of 50 after 10.
    for (CSpinEdit* spin : {m_height, m_nearValue}) spin->SetAccelerations({{5000, 10}, {10000, 50}});
    for (CSpinEdit* spin : {m_height, m_nearValue}) spin->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    tip(m_byName, IDC_SEARCH_BY_NAME);
    tip(m_text, IDC_SEARCH_TEXT);
    tip(m_whole, IDC_SEARCH_WHOLE);
    tip(m_part, IDC_SEARCH_PART);
    tip(m_byHeight, IDC_SEARCH_BY_HEIGHT);
    tip(m_height->Edit(), IDC_SEARCH_HEIGHT);
    tip(m_heightUnit, IDC_SEARCH_HEIGHT_UNIT);
    tip(m_near, IDC_SEARCH_NEAR);
    tip(m_nearValue->Edit(), IDC_SEARCH_NEAR_VALUE);
    tip(m_nearUnit, IDC_SEARCH_NEAR_UNIT);
    auto* textRadios = new QHBoxLayout;
    textRadios->addWidget(m_whole);
    textRadios->addWidget(m_part);
    textRadios->addStretch(1);
    criteria->addWidget(m_byName, 0, 0, 1, 3);
    criteria->addWidget(m_text, 1, 0, 1, 3);
    criteria->addLayout(textRadios, 2, 0, 1, 3);
    criteria->addWidget(m_byHeight, 3, 0);
    criteria->addWidget(m_height, 3, 1);
    criteria->addWidget(m_heightUnit, 3, 2);
    criteria->addWidget(m_near, 4, 0);
    criteria->addWidget(m_nearValue, 4, 1);
    criteria->addWidget(m_nearUnit, 4, 2);
    criteria->setColumnStretch(2, 1);
    layout->addLayout(criteria);

    // Gives a pair of radio buttons a group box of its own as parent. Radio buttons exclude each
    // other among siblings, so with the dialog as parent these pairs would also switch off
    // whole/part, which are children of the dialog. The buttons come back through the reference
    // parameters.
    auto group = [&](unsigned title, QRadioButton*& a, QRadioButton*& b, unsigned ta, unsigned tb) {
        auto* box = new QGroupBox(Text(title), this);
        auto* l = new QHBoxLayout(box);
        a = new QRadioButton(Text(ta), box);
        b = new QRadioButton(Text(tb), box);
        tip(a, ta);
        tip(b, tb);
        l->addWidget(a);
        l->addWidget(b);
        return box;
    };
    auto* groups = new QHBoxLayout;
    m_conditionBox = group(IDS_SEARCH_CONDITION, m_and, m_or, IDC_SEARCH_AND, IDC_SEARCH_OR);
    m_directionBox = group(IDS_SEARCH_DIRECTION, m_previous, m_next, IDC_SEARCH_PREVIOUS, IDC_SEARCH_NEXT);
    groups->addWidget(m_conditionBox);
    groups->addWidget(m_directionBox);
    layout->addLayout(groups);

    m_result = new QGroupBox(Text(IDS_SEARCH_RESULT), this);
    auto* resultLayout = new QVBoxLayout(m_result);
    m_line1 = new QLabel(m_result);
    m_line2 = new QLabel(m_result);
    m_progress = new QProgressBar(m_result);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->hide();
    resultLayout->addWidget(m_line1);
    resultLayout->addWidget(m_line2);
    resultLayout->addWidget(m_progress);
    layout->addWidget(m_result);

    auto* buttons = new QHBoxLayout;
    m_search = new QPushButton(Text(IDC_SEARCH_START), this);
    m_stop = new QPushButton(Text(IDC_SEARCH_STOP), this);
    m_close = new QPushButton(Text(IDC_SEARCH_CLOSE), this);
    tip(m_search, IDC_SEARCH_START);
    tip(m_stop, IDC_SEARCH_STOP);
    tip(m_close, IDC_SEARCH_CLOSE);
    m_search->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(m_search);
    buttons->addWidget(m_stop);
    buttons->addWidget(m_close);
    layout->addLayout(buttons);

    // Opening: history, stored text and criteria.
    for (const std::string& text : CMarivaneCtrl::LoadSearchHistory()) m_text->addItem(QString::fromStdString(text));
    if (m_doc) {
        const CMarivaneCtrl& c = m_doc->m_ctrl;
        // Replaces the newest history text, which became current when it was added to the empty
        // list.
        m_text->setEditText(QString::fromStdString(c.m_strSearchText));
        m_byName->setChecked(c.m_iSearchText != 0);
        (c.m_iSearchTextCondition ? m_part : m_whole)->setChecked(true);
        m_byHeight->setChecked(c.m_iSearchHeight != 0);
        m_height->SetValue(c.m_iSearchHeightValue);
        m_near->setChecked(c.m_iSearchNear != 0);
        m_nearValue->SetValue(c.m_iSearchNearValue);
        (c.m_iSearchCondition ? m_or : m_and)->setChecked(true);
        (c.m_iSearchDirection ? m_next : m_previous)->setChecked(true);
        // Starts from the selected entry, or from the current folder when no such entry exists.
        m_startItem = m_doc->GetItem(m_doc->m_iCurrentItem) ? m_doc->m_iCurrentItem : m_doc->m_iCurrentFolder;
    }
    ShowStartItem();

    for (QCheckBox* box : {m_byName, m_byHeight, m_near}) connect(box, &QCheckBox::toggled, this, &CSearchDialog::UpdateState);
    connect(m_text, &QComboBox::editTextChanged, this, &CSearchDialog::UpdateState);
    connect(m_search, &QPushButton::clicked, this, &CSearchDialog::StartSearch);
    connect(m_stop, &QPushButton::clicked, this, &CSearchDialog::StopSearch);
    connect(m_close, &QPushButton::clicked, this, &CSearchDialog::CloseDialog);
    // Must come before the focus is chosen below, which depends on whether the text box is
    // enabled.
    UpdateState();
    // Ctrl+F and type: the name field has the focus, its last text selected.
    QWidget* first = m_text->isEnabled() ? static_cast<QWidget*>(m_text) : static_cast<QWidget*>(m_byName);
    first->setFocus(Qt::OtherFocusReason);
    if (m_text->isEnabled() && m_text->lineEdit()) m_text->lineEdit()->selectAll();
}

// Tells whether the distance criterion can be used: it needs a site to measure from, so a folder
// or a missing entry gives false.
bool CSearchDialog::StartIsSite() const
{
    const CSiteItem* it = m_doc ? m_doc->GetItem(m_startItem) : nullptr;
    return it && !it->m_Data.IsFolder();
}

// Also puts the first line back after a run, during which the walk's callback overwrites it with
// the entries it passes.
void CSearchDialog::ShowStartItem()
{
    m_line1->setText(m_doc ? m_doc->FormatItemText(m_startItem, 253) : QString());
    m_line2->setText(m_doc ? m_doc->FormatItemText(m_startItem, 254) : QString());
}

// Safe to call repeatedly, as it reads the controls and m_searching afresh. During a run Stop is
// the one button left enabled, and the progress bar takes the place of the second result line.
void CSearchDialog::UpdateState()
{
    const bool idle = !m_searching;
    const bool site = StartIsSite();
    m_byName->setEnabled(idle);
    m_byHeight->setEnabled(idle);
    for (QWidget* w : {static_cast<QWidget*>(m_text), static_cast<QWidget*>(m_whole), static_cast<QWidget*>(m_part)})
        w->setEnabled(idle && m_byName->isChecked());
    m_height->setEnabled(idle && m_byHeight->isChecked());
    m_heightUnit->setEnabled(idle && m_byHeight->isChecked());
    m_near->setEnabled(idle && site);
    m_nearValue->setEnabled(idle && site && m_near->isChecked());
    m_nearUnit->setEnabled(idle && site && m_near->isChecked());
    // A checked name box with no text does not count as a criterion, nor does a distance without a
    // start site. With the name box checked, its text empty and the other two unchecked, Search
    // stays disabled.
    const bool any = (m_byName->isChecked() && !m_text->currentText().isEmpty()) || m_byHeight->isChecked() ||
                     (m_near->isChecked() && site);
    m_search->setEnabled(idle && any);
    m_close->setEnabled(idle);
    m_conditionBox->setEnabled(idle);
    m_directionBox->setEnabled(idle);
    m_stop->setEnabled(m_searching);
    m_line2->setVisible(idle);
    m_progress->setVisible(m_searching);
    m_result->setTitle(Text(idle ? IDS_SEARCH_RESULT : IDS_SEARCH_RUNNING));
}

// Writes value before checking it, so after false it holds a refused number, or 0 when the text
// was no integer; callers must then give up. With limits 0 and 9999, "10000" brings the range
// message and an empty field the integer message. Either way the field gets the focus with its
// text selected.
bool CSearchDialog::ReadBounded(CSpinEdit* edit, int min, int max, int& value)
{
    bool ok = false;
    value = edit->Edit()->text().trimmed().toInt(&ok);
    if (ok && value >= min && value <= max) return true;
    const QString text = ok ? Text(IDS_INTEGER_RANGE).arg(min).arg(max) : Text(IDS_INTEGER_REQUIRED);
    platform::MessageBox(text.toStdString(), platform::Icon::Exclamation, platform::Buttons::Ok);
    edit->Edit()->setFocus();
    edit->Edit()->selectAll();
    return false;
}

void CSearchDialog::StartSearch()
{
    // Since the walk pumps events, this slot could be reached again during a run; m_searching
    // keeps a second walk from starting inside the first.
    if (m_searching || !m_doc || !m_search->isEnabled()) return;
    int height = 0, nearKm = 1;
    if (m_byHeight->isChecked() && !ReadBounded(m_height, 0, 9999, height)) return;
    if (m_near->isChecked() && StartIsSite() && !ReadBounded(m_nearValue, 1, 5000, nearKm)) return;
    // The field of an unused criterion is not read, so a bad number in it cannot block the search;
    // the setting keeps its former value.
    if (!m_byHeight->isChecked()) height = m_doc->m_ctrl.m_iSearchHeightValue;
    if (!(m_near->isChecked() && StartIsSite())) nearKm = m_doc->m_ctrl.m_iSearchNearValue;
    const QString text = m_text->currentText();
    bool textOk = true;
    // The walk compares against the Shift-JIS bytes, while the settings and the history take the
    // text as UTF-8. A text that cannot be converted matters only when the name is searched for.
    const std::string textBytes = views::ToSjis(text, &textOk);
    if (m_byName->isChecked() && !textOk) {
        platform::MessageBox(Text(IDS_TEXT_NOT_SJIS).toStdString(), platform::Icon::Exclamation, platform::Buttons::Ok);
        return;
    }

    // All checks that can refuse the input lie above, so a refused search leaves the stored
    // criteria as they were.
    CMarivaneCtrl& c = m_doc->m_ctrl;
    c.m_iSearchText = m_byName->isChecked() ? 1 : 0;
    c.m_strSearchText = text.toStdString();
    c.m_iSearchTextCondition = m_part->isChecked() ? 1 : 0;
    c.m_iSearchHeight = m_byHeight->isChecked() ? 1 : 0;
    c.m_iSearchHeightValue = height;
    c.m_iSearchNear = m_near->isChecked() ? 1 : 0;
    c.m_iSearchNearValue = nearKm;
    c.m_iSearchCondition = m_or->isChecked() ? 1 : 0;
    c.m_iSearchDirection = m_next->isChecked() ? 1 : 0;
    m_searching = true;
    m_cancel = false;
    m_found = -1;
    if (m_byName->isChecked()) {
        // Moves a text used before to the top instead of listing it twice: searching B in A, B, C
        // gives B, A, C. Removing the current item can change the edit field, so the text is set
        // again afterwards.
        const int existing = m_text->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (existing >= 0) m_text->removeItem(existing);
        m_text->insertItem(0, text);
        m_text->setCurrentIndex(0);
        m_text->setEditText(text);
    }
    if (!StartIsSite()) {
        // A folder has no position to measure from, so the criterion is switched off in the
        // settings and in the box; the stored distance stays.
        c.m_iSearchNear = 0;
        m_near->setChecked(false);
    }
    m_progress->setValue(0);
    UpdateState();
    // Paired with the restore after the walk; a return added in between would leave the wait
    // cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);

    SearchCriteria criteria;
    criteria.byText = c.m_iSearchText != 0;
    criteria.text = textBytes;
    criteria.wholeName = c.m_iSearchTextCondition == 0;
    criteria.byHeight = c.m_iSearchHeight != 0;
    criteria.height = c.m_iSearchHeightValue;
    criteria.byNear = c.m_iSearchNear != 0;
    criteria.nearKm = c.m_iSearchNearValue;
    criteria.anyCriterion = c.m_iSearchCondition == 1;
    criteria.forward = c.m_iSearchDirection == 1;

    // Stays at kFailed when the start entry is gone or either file is not open, and is then
    // reported as not found.
    CSiteSearchWalk::Outcome outcome = CSiteSearchWalk::kFailed;
    SearchPosition found;
    std::vector<int> folders;
    if (const CSiteItem* start = m_doc->GetItem(m_startItem); start && m_doc->File(0) && m_doc->File(1)) {
        const SearchPosition from{start->m_iFileType, start->m_Ptr.m_iRecord};
        CSiteSearchWalk walk(m_doc->File(0), m_doc->File(1));
        outcome = walk.Run(from, criteria, found, [this](int percent, const CLocationData& entry) {
            m_progress->setValue(percent);
            m_line1->setText(CMarivaneDoc::FormatDataText(entry, 253));
            // Lets the bar repaint and delivers clicks on Stop. Close and Escape can arrive here
            // too, which is why CloseDialog and reject test m_searching.
            QApplication::processEvents();
            return !m_cancel;
        });
        if (outcome == CSiteSearchWalk::kFound) folders = walk.Ancestors();
    }

    QApplication::restoreOverrideCursor();
    m_searching = false;
    // The walk names its hit by file and record, whereas the views work with item numbers; the
    // folders on the way lead ReadPathItem to the item.
    const int item = outcome == CSiteSearchWalk::kFound ? ReadPathItem(*m_doc, found.file, folders, found.record) : -1;
    if (item >= 0) {
        platform::CurrentPrompt().Beep();
        m_found = item;
        // Set before UpdateState, because the hit decides whether the distance criterion is
        // available for the next search.
        m_startItem = item;
        ShowStartItem();
        UpdateState();
        // Sent last, when the dialog is idle again and shows the hit, since connected views may
        // act on it at once.
        Q_EMIT m_doc->notice(CMarivaneDoc::kShowItem, item);
    } else {
        // Reached on any outcome but kFound, and also when no item came back for the record found.
        // The start entry is unchanged, so a new search begins at the same place.
        ShowStartItem();
        UpdateState();
        platform::CurrentPrompt().Beep();
        platform::MessageBox(platform::LoadString(IDS_SEARCH_NOT_FOUND), platform::Icon::Error, platform::Buttons::Ok);
    }
}

// Takes the list items, not the edit field, so a text typed but not searched for is left out. Of
// 23 items the first 20 are returned.
std::vector<std::string> CSearchDialog::HistoryTexts() const
{
    std::vector<std::string> texts;
    for (int i = 0; i < m_text->count() && i < kHistoryMax; ++i) texts.push_back(m_text->itemText(i).toStdString());
    return texts;
}

// Ignored during a run, because StartSearch is still on the call stack and using the dialog.
void CSearchDialog::CloseDialog()
{
    if (m_searching) return;
    CMarivaneCtrl::SaveSearchHistory(HistoryTexts());
    accept();
}

void CSearchDialog::reject()
{
    // A running walk is stopped first; the dialog closes once it has ended.
    if (m_searching) {
        // Sets the same flag as StopSearch and returns with the dialog still open; Escape closes
        // it once m_searching is false.
        m_cancel = true;
        return;
    }
    CMarivaneCtrl::SaveSearchHistory(HistoryTexts());
    QDialog::reject();
}
