/*
 * Edits a private copy of the map's sixteen colours and writes it to the document's control only
 * on Apply or OK. The constructor fills the copy through ColorsOf; the change and reset buttons
 * alter it, set the modified flag and call Refresh, which repaints the preview and enables the
 * Apply button to match. A kind number ties the parts together: it is the combo box index, the
 * index into the working copy and the selector for both the setting and its default. Cancel drops
 * whatever has not been applied but does not undo an earlier Apply.
 */
#include "explorer/ui/settings/ColorSettingDialog.h"

#include "explorer/ui/DialogFocus.h"

#include "explorer/core/MarivaneDoc.h"
#include "explorer/core/SettingKeys.h"
#include "explorer/resources/ResourceMap.h"
#include "explorer/ui/settings/ColorButton.h"
#include "platform/SettingKeys.h"
#include "platform/Strings.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace k = explorer::keys;

namespace {

QString Text(unsigned id) { return QString::fromStdString(platform::LoadString(id)); }

// Maps a kind to the key holding its default. The table must keep the same order as the switch in
// ColorOf, or a reset would give one kind another's default. Kinds from 7 index the contour keys,
// so 7 gives entry 0 and 15 gives entry 8; anything outside 0 to 15 gives null.
const platform::SettingKey* KeyOf(int kind)
{
    static const platform::SettingKey* const keys[7] = {&k::kMapFrameColor,  &k::kMapLandColor,       &k::kMapSeaColor,
                                                        &k::kMapBorderColor, &k::kMapPrefectureColor, &k::kMapStateColor,
                                                        &k::kMapGridColor};
    if (kind >= 0 && kind < 7) return keys[kind];
    if (kind >= 7 && kind < CColorSettingDialog::kKinds) return &k::kMapContourColors[kind - 7];
    return nullptr;
}

// The chooser of the desktop, with the user's custom colours.
bool ChooseWithQt(QWidget* parent, COLORREF& color, COLORREF custom[16])
{
    // Qt keeps its custom colours globally, so they are loaded before the dialog opens and read
    // back after it closes. The double bound protects both the 16-entry array and Qt's own slots.
    for (int i = 0; i < 16 && i < QColorDialog::customCount(); ++i) QColorDialog::setCustomColor(i, ToQColor(custom[i]));
    const QColor chosen = QColorDialog::getColor(ToQColor(color), parent);
    // An invalid colour means the user cancelled; color and custom are then left as the caller
    // passed them.
    if (!chosen.isValid()) return false;
    color = ToColorRef(chosen);
    for (int i = 0; i < 16 && i < QColorDialog::customCount(); ++i) custom[i] = ToColorRef(QColorDialog::customColor(i));
    return true;
}

} // namespace

COLORREF& CColorSettingDialog::ColorOf(CMarivaneCtrl& c, int kind)
{
    switch (kind) {
    case 0: return c.m_uiFrameColor;
    case 1: return c.m_uiLandColor;
    case 2: return c.m_uiSeaColor;
    case 3: return c.m_uiBorderColor;
    case 4: return c.m_uiPrefectureColor;
    case 5: return c.m_uiStateColor;
    case 6: return c.m_uiGridColor;
    // The clamp keeps the index inside the nine contour stops: kind 15 gives 8, and so does kind
    // 20. A negative kind also lands here and gives stop 0.
    default: return c.m_auiContour[size_t(std::clamp(kind - 7, 0, 8))];
    }
}

COLORREF CColorSettingDialog::DefaultColor(int kind)
{
    const platform::SettingKey* key = KeyOf(kind);
    // An unknown kind yields black instead of dereferencing a null key.
    return key ? COLORREF(key->defaultInt) : 0;
}

CColorSettingDialog::Colors CColorSettingDialog::ColorsOf(CMarivaneCtrl& ctrl)
{
    Colors colors{};
    for (int kind = 0; kind < kKinds; ++kind) colors[size_t(kind)] = ColorOf(ctrl, kind);
    return colors;
}

// Needs a non-null doc, since the working copy is read from its control at once. The document
// pointer is kept and used again by Apply.
CColorSettingDialog::CColorSettingDialog(QWidget* parent, CMarivaneDoc* doc, int kind)
    : QDialog(parent), m_doc(doc), m_colors(ColorsOf(doc->m_ctrl))
{
    setWindowTitle(Text(IDS_COLOR_TITLE));
    dialogfocus::Install(this);
    // Held in a public std::function, so a caller can substitute another chooser after
    // construction.
    m_chooseColor = [this](COLORREF& color, COLORREF custom[16]) { return ChooseWithQt(this, color, custom); };
    m_kinds = new QComboBox(this);
    // The names are consecutive string ids in kind order. Filling the box before its signal is
    // connected matters: the first item changes the current index, and Refresh would then use
    // m_apply before it is set.
    for (int i = 0; i < kKinds; ++i) m_kinds->addItem(Text(IDS_COLOR_KIND_FIRST + unsigned(i)));
    m_kinds->setToolTip(Text(IDC_COLOR_KIND));
    m_placeholder = new QWidget(this);
    m_placeholder->setFixedSize(280, 160);
    auto* change = new QPushButton(Text(IDS_COLOR_CHANGE_TEXT), this);
    auto* reset = new QPushButton(Text(IDS_COLOR_DEFAULT_TEXT), this);
    auto* resetAll = new QPushButton(Text(IDS_COLOR_ALL_DEFAULT_TEXT), this);
    change->setToolTip(Text(IDC_COLOR_CHANGE));
    reset->setToolTip(Text(IDC_COLOR_DEFAULT));
    resetAll->setToolTip(Text(IDC_COLOR_ALL_DEFAULT));
    change->setObjectName(QStringLiteral("change"));
    reset->setObjectName(QStringLiteral("default"));
    resetAll->setObjectName(QStringLiteral("allDefault"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_apply = buttons->addButton(Text(IDS_APPLY_TEXT), QDialogButtonBox::ApplyRole);
    m_apply->setToolTip(Text(IDC_COLOR_APPLY));
    auto* side = new QVBoxLayout;
    side->addWidget(change);
    side->addWidget(reset);
    side->addWidget(resetAll);
    side->addStretch();
    auto* middle = new QHBoxLayout;
    middle->addWidget(m_placeholder);
    middle->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_kinds);
    layout->addLayout(middle);
    layout->addWidget(buttons);
    connect(m_kinds, &QComboBox::currentIndexChanged, this, [this] { Refresh(); });
    connect(change, &QPushButton::clicked, this, &CColorSettingDialog::ChangeColor);
    connect(reset, &QPushButton::clicked, this, &CColorSettingDialog::ResetKind);
    connect(resetAll, &QPushButton::clicked, this, &CColorSettingDialog::ResetAll);
    connect(m_apply, &QPushButton::clicked, this, &CColorSettingDialog::Apply);
    // QDialog::accept is virtual, so OK reaches the override below and applies the colours before
    // closing.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    SetKind(kind);
    // Called explicitly because selecting kind 0 leaves the index unchanged and sends no signal,
    // and the Apply button must still start disabled.
    Refresh();
}

QRect CColorSettingDialog::PreviewRect() const { return m_placeholder->geometry(); }

int CColorSettingDialog::Kind() const { return m_kinds->currentIndex(); }

void CColorSettingDialog::SetKind(int kind) { m_kinds->setCurrentIndex(std::clamp(kind, 0, kKinds - 1)); }

void CColorSettingDialog::Refresh()
{
    update();
    m_apply->setEnabled(m_bModified);
}

void CColorSettingDialog::ChangeColor()
{
    COLORREF custom[16];
    CCmnLib().LoadCustomColorFromRegistory(platform::ProgramSettingsName(), custom);
    // The chooser works on a local copy, so cancelling leaves the working colour, the saved custom
    // colours and the modified flag alone.
    COLORREF color = m_colors[size_t(Kind())];
    if (!m_chooseColor || !m_chooseColor(color, custom)) return;
    m_colors[size_t(Kind())] = color & 0xFFFFFF;
    // Custom colours are stored as soon as a colour is chosen, independently of Apply, so Cancel
    // on this dialog does not take them back.
    CCmnLib().SaveCustomColorToRegistory(platform::ProgramSettingsName(), custom);
    m_bModified = true;
    Refresh();
}

void CColorSettingDialog::ResetKind()
{
    m_colors[size_t(Kind())] = DefaultColor(Kind());
    // Set even if the colour already equalled its default; no comparison is made.
    m_bModified = true;
    Refresh();
}

void CColorSettingDialog::ResetAll()
{
    for (int kind = 0; kind < kKinds; ++kind) m_colors[size_t(kind)] = DefaultColor(kind);
    m_bModified = true;
    Refresh();
}

void CColorSettingDialog::Apply()
{
    for (int kind = 0; kind < kKinds; ++kind) ColorOf(m_doc->m_ctrl, kind) = m_colors[size_t(kind)];
    m_bModified = false;
    // Sent after the copy loop, so a handler that reads the control finds the new colours.
    Q_EMIT m_doc->notice(CMarivaneDoc::kRedrawMap, -1);
    Refresh();
}

void CColorSettingDialog::accept()
{
    // Runs even when nothing was modified, so OK always writes the colours and sends the redraw
    // notice.
    Apply();
    QDialog::accept();
}

void CColorSettingDialog::PaintPreview(QPainter& painter, const QRect& rect, const Colors& colors, int kind)
{
    // Right and bottom edges exclusive, as the preview's arithmetic counts them.
    const int left = rect.left(), top = rect.top(), right = rect.left() + rect.width(), bottom = rect.top() + rect.height();
    painter.fillRect(rect, ToQColor(colors[2]));
    if (kind >= 7) {
        const int stripeLeft = left + 20, stripeTop = top + 20, stripeBottom = bottom - 20;
        // Integer division leaves any remainder as sea colour on the right: a 280-pixel preview
        // has 240 pixels between its margins, giving nine stripes of 26 and 6 pixels over.
        const int width = (right - 20 - stripeLeft) / 9;
        for (int i = 0; i < 9; ++i)
            painter.fillRect(QRect(stripeLeft + i * width, stripeTop, width, stripeBottom - stripeTop),
                             ToQColor(colors[size_t(7 + i)]));
        return;
    }
    // QRect built from two points includes both corners, hence the extra -1. At 280 by 160 from
    // the origin the corners are (20, 15) and (259, 144), a 240 by 130 area.
    const QRect ellipse(QPoint(left + 20, top + 15), QPoint(right - 20 - 1, bottom - 15 - 1));
    painter.save();
    painter.setPen(ToQColor(colors[1]));
    painter.setBrush(ToQColor(colors[1]));
    painter.drawEllipse(ellipse);
    // Brings back the caller's brush, so the frame rectangle below is not filled with the land
    // colour.
    painter.restore();
    painter.setPen(QPen(ToQColor(colors[size_t(kind)]), 1));
    const int middleX = left + (right - left) / 2;
    const int middleY = top + (bottom - top) / 2;
    // Kinds 1 and 2 match no branch, as the ellipse and the background already show them.
    if (kind == 0)
        painter.drawRect(ellipse.adjusted(5, 5, -5, -5));
    else if (kind >= 3 && kind <= 5)
        painter.drawLine(left, middleY, right - 1, middleY);
    else if (kind == 6)
        painter.drawLine(middleX, top, middleX, bottom - 1);
}

void CColorSettingDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The placeholder is a bare widget that only reserves space in the layout, so what the dialog
    // paints beneath it stays visible. Unapplied colours are used, which makes edits show at once.
    PaintPreview(painter, PreviewRect(), m_colors, Kind());
}

bool CColorSettingDialog::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // The placeholder has no tooltip of its own, so Qt passes the event up to the dialog with
        // the position in dialog coordinates, the same ones PreviewRect uses.
        if (PreviewRect().contains(help->pos())) {
            // The rectangle makes the tip vanish once the cursor leaves the preview; otherwise it
            // stays for 12 seconds.
            QToolTip::showText(help->globalPos(), Text(IDC_COLOR_PREVIEW), this, PreviewRect(), 12000);
            return true;
        }
    }
    return QDialog::event(event);
}
