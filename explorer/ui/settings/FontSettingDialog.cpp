/*
 * Edits the font and colour of the three kinds of map label. The constructor copies them from the
 * document's m_ctrl into m_entries, and the combo box picks the entry that the preview and the
 * buttons work on. ChangeFont, ResetKind and ResetAll alter entries and set m_bModified, then
 * Refresh brings preview, note and Apply button into line. Apply writes the entries back through
 * FontOf and ColorOf and asks for a map redraw. Cancel drops the entries, but leaves in place what
 * an earlier Apply wrote.
 */
#include "explorer/ui/settings/FontSettingDialog.h"

#include "explorer/ui/DialogFocus.h"

#include "explorer/core/MarivaneDoc.h"
#include "explorer/core/SettingKeys.h"
#include "explorer/resources/ResourceMap.h"
#include "explorer/ui/map/MapFonts.h"
#include "explorer/ui/settings/ColorButton.h"
#include "platform/CodePage.h"
#include "platform/Strings.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace k = explorer::keys;

namespace {

QString Text(unsigned id) { return QString::fromStdString(platform::LoadString(id)); }

// Cancelling the font chooser leaves both arguments untouched and returns false. Cancelling the
// colour chooser after it gives an invalid colour: the new font is still taken, the old colour
// stays, and the result is true.
bool ChooseWithQt(QWidget* parent, QFont& font, QColor& color)
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font, parent);
    if (!ok) return false;
    // The desktop's font chooser has no colour: the colour chooser follows it.
    const QColor colour = QColorDialog::getColor(color, parent);
    font = chosen;
    if (colour.isValid()) color = colour;
    return true;
}

} // namespace

// ---- CFontPreviewWnd ----

void CFontPreviewWnd::SetPreview(const QFont& font, const QColor& color, const QColor& background)
{
    m_font = font;
    m_color = color;
    m_background = background;
    update();
}

void CFontPreviewWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
    painter.setFont(m_font);
    const QString text = Text(IDS_FONT_PREVIEW_TEXT);
    const QFontMetrics metrics(m_font);
    const QSize size(metrics.horizontalAdvance(text), metrics.height());
    // Centred: the client rectangle shrunk on each side by half the difference.
    const int x = (width() - size.width()) / 2;
    // drawText takes the baseline, not the top, so the ascent is added: height 80, text height 20
    // and ascent 16 give y = 30 + 16 = 46.
    const int y = (height() - size.height()) / 2 + metrics.ascent();
    // The black copy, one pixel right and down, must be drawn first so that the coloured text lies
    // over its own shadow.
    painter.setPen(Qt::black);
    painter.drawText(x + 1, y + 1, text);
    painter.setPen(m_color);
    painter.drawText(x, y, text);
}

// ---- CFontSettingDialog ----

LOGFONT& CFontSettingDialog::FontOf(CMarivaneCtrl& c, int kind)
{
    // Returns a reference into the control, which serves reading in the constructor and writing in
    // Apply. A kind other than 1 or 2 falls to the plain label font; ColorOf and DefaultEntry must
    // keep the same numbering.
    return kind == 1 ? c.m_fontPositionLabel : kind == 2 ? c.m_fontFolderLabel : c.m_fontLabel;
}

COLORREF& CFontSettingDialog::ColorOf(CMarivaneCtrl& c, int kind)
{
    return kind == 1 ? c.m_uiPositionLabelColor : kind == 2 ? c.m_uiFolderLabelColor : c.m_uiLabelColor;
}

CFontSettingDialog::Entry CFontSettingDialog::DefaultEntry(int kind)
{
    const platform::SettingKey& font = kind == 1 ? k::kMapPositionLabelFont : kind == 2 ? k::kMapFolderLabelFont : k::kMapLabelFont;
    const platform::SettingKey& color = kind == 1 ? k::kMapPositionLabelColor : kind == 2 ? k::kMapFolderLabelColor : k::kMapLabelColor;
    Entry entry;
    std::string text;
    // The default is held as UTF-8 and is turned into code page 932 before StringToLogfont parses
    // it.
    platform::Utf8ToCp932(font.defaultString, text);
    CCmnLib().StringToLogfont(text, entry.font);
    entry.color = COLORREF(color.defaultInt);
    return entry;
}

CFontSettingDialog::CFontSettingDialog(QWidget* parent, CMarivaneDoc* doc, int kind) : QDialog(parent), m_doc(doc)
{
    // Filled before the first Refresh, which reads the entry of the current kind.
    for (int i = 0; i < kKinds; ++i) m_entries[size_t(i)] = {FontOf(doc->m_ctrl, i), ColorOf(doc->m_ctrl, i)};
    setWindowTitle(Text(IDS_FONT_TITLE));
    dialogfocus::Install(this);
    // A public hook: ChangeFont calls whatever is stored here, so it can be replaced after
    // construction to run without the Qt choosers.
    m_chooseFont = [this](QFont& font, QColor& color) { return ChooseWithQt(this, font, color); };
    m_kinds = new QComboBox(this);
    for (int i = 0; i < kKinds; ++i) m_kinds->addItem(Text(IDS_FONT_KIND_FIRST + unsigned(i)));
    m_kinds->setToolTip(Text(IDC_FONT_KIND));
    m_preview = new CFontPreviewWnd(this);
    m_preview->setFixedSize(320, 80);
    m_preview->setToolTip(Text(IDC_FONT_PREVIEW));
    m_note = new QLabel(this);
    m_note->setWordWrap(true);
    auto* change = new QPushButton(Text(IDS_FONT_CHANGE_TEXT), this);
    auto* reset = new QPushButton(Text(IDS_COLOR_DEFAULT_TEXT), this);
    auto* resetAll = new QPushButton(Text(IDS_COLOR_ALL_DEFAULT_TEXT), this);
    change->setToolTip(Text(IDC_FONT_CHANGE));
    reset->setToolTip(Text(IDC_FONT_DEFAULT));
    resetAll->setToolTip(Text(IDC_FONT_ALL_DEFAULT));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_apply = buttons->addButton(Text(IDS_APPLY_TEXT), QDialogButtonBox::ApplyRole);
    m_apply->setToolTip(Text(IDC_FONT_APPLY));
    auto* side = new QVBoxLayout;
    side->addWidget(change);
    side->addWidget(reset);
    side->addWidget(resetAll);
    side->addStretch();
    auto* middle = new QHBoxLayout;
    auto* previewColumn = new QVBoxLayout;
    previewColumn->addWidget(m_preview);
    previewColumn->addWidget(m_note);
    middle->addLayout(previewColumn);
    middle->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_kinds);
    layout->addLayout(middle);
    layout->addWidget(buttons);
    connect(m_kinds, &QComboBox::currentIndexChanged, this, [this] { Refresh(); });
    connect(change, &QPushButton::clicked, this, &CFontSettingDialog::ChangeFont);
    connect(reset, &QPushButton::clicked, this, &CFontSettingDialog::ResetKind);
    connect(resetAll, &QPushButton::clicked, this, &CFontSettingDialog::ResetAll);
    connect(m_apply, &QPushButton::clicked, this, &CFontSettingDialog::Apply);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    SetKind(kind);
    // Adding the first item already made index 0 current, so SetKind(0) sends no change signal;
    // this call fills the preview in that case.
    Refresh();
}

int CFontSettingDialog::Kind() const { return m_kinds->currentIndex(); }

// Clamped to the list: 7 becomes 2 and -1 becomes 0, so Kind() stays a valid index into m_entries.
void CFontSettingDialog::SetKind(int kind) { m_kinds->setCurrentIndex(std::clamp(kind, 0, kKinds - 1)); }

QString CFontSettingDialog::SubstituteNote() const
{
    const QString face = mapfonts::FaceName(m_entries[size_t(Kind())].font);
    const QString used = mapfonts::InstalledFamily(face);
    // The face is installed under its own name, so nothing stands in for it and the note is empty.
    if (used == face) return {};
    return Text(IDS_FONT_SUBSTITUTED).arg(face, used);
}

void CFontSettingDialog::Refresh()
{
    const Entry& entry = m_entries[size_t(Kind())];
    // The background is the land colour as the settings hold it, not a colour still being edited elsewhere.
    m_preview->SetPreview(mapfonts::FontFromLogfont(entry.font), ToQColor(entry.color), ToQColor(m_doc->m_ctrl.m_uiLandColor));
    m_note->setText(SubstituteNote());
    m_apply->setEnabled(m_bModified);
}

void CFontSettingDialog::ChangeFont()
{
    Entry& entry = m_entries[size_t(Kind())];
    QFont font = mapfonts::FontFromLogfont(entry.font);
    QColor color = ToQColor(entry.color);
    // Leaves before the entry and the flag are touched, so a cancelled choice does not enable
    // Apply.
    if (!m_chooseFont || !m_chooseFont(font, color)) return;
    entry.font = mapfonts::LogfontFromFont(font, entry.font);
    entry.color = ToColorRef(color);
    m_bModified = true;
    Refresh();
}

void CFontSettingDialog::ResetKind()
{
    m_entries[size_t(Kind())] = DefaultEntry(Kind());
    m_bModified = true;
    Refresh();
}

void CFontSettingDialog::ResetAll()
{
    for (int i = 0; i < kKinds; ++i) m_entries[size_t(i)] = DefaultEntry(i);
    m_bModified = true;
    Refresh();
}

// Stores all three kinds, not just the one on show, since the user may have edited several before
// applying. The flag is cleared before Refresh, which then disables the Apply button.
void CFontSettingDialog::Apply()
{
    for (int i = 0; i < kKinds; ++i) {
        FontOf(m_doc->m_ctrl, i) = m_entries[size_t(i)].font;
        ColorOf(m_doc->m_ctrl, i) = m_entries[size_t(i)].color;
    }
    m_bModified = false;
    Q_EMIT m_doc->notice(CMarivaneDoc::kRedrawMap, -1);
    Refresh();
}

void CFontSettingDialog::accept()
{
    // OK applies even when nothing was modified; the values are stored before the dialog closes.
    Apply();
    QDialog::accept();
}
