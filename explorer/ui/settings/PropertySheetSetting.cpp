/*
 * Builds the settings dialog: a sheet with four tabs, three of whose pages are implemented here,
 * and the clickable block map of elevation tiles. A page fills its widgets from the document or
 * the stored paths, marks itself through SetModified on a change, and stores the widgets' values
 * in OnApply. The modifiedChanged signal leads to the sheet's UpdateApply, which enables the Apply
 * button. Colours, fonts and tile files do not wait for this: their dialogs and the block clicks
 * act at once, so cancelling the sheet does not undo them.
 */
#include "explorer/ui/settings/PropertySheetSetting.h"

#include "explorer/ui/DialogFocus.h"

#include "common/AppCtrl.h"
#include "common/CmnLib.h"
#include "explorer/core/MarivaneDoc.h"
#include "explorer/map/ElevationTiles.h"
#include "explorer/map/MapDataFolder.h"
#include "explorer/map/WorldMap.h"
#include "explorer/resources/ResourceMap.h"
#include "explorer/ui/settings/ColorButton.h"
#include "explorer/ui/settings/ColorSettingDialog.h"
#include "explorer/ui/settings/FontSettingDialog.h"
#include "explorer/ui/settings/SendTargetsPage.h"
#include "explorer/resources/ResourceSend.h"
#include "platform/Paths.h"
#include "platform/Prompt.h"
#include "platform/Strings.h"
#include "sitefile/LocationFile.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QString Text(unsigned id) { return QString::fromStdString(platform::LoadString(id)); }
std::string Utf8(unsigned id) { return platform::LoadString(id); }

// The check boxes of the map page and the switches they edit.
struct SwitchBinding {
    // One number serves three purposes: the key in m_controls, the tooltip's string and, with
    // kMapCaptionOffset added, the caption's string.
    unsigned id;
    int CMarivaneCtrl::*member;
    // Drawn like a button that stays pressed, with the shared label text in place of a caption of
    // its own.
    bool pushLike;
};
// The constructor and OnApply of the map page both walk this table, so a row added here is loaded
// and stored without more code. It still has to be placed in the page's layout by hand.
const SwitchBinding kSwitches[] = {
    {IDC_MAP_GRID, &CMarivaneCtrl::m_iGrid, false},
    {IDC_MAP_BORDER, &CMarivaneCtrl::m_iBorder, false},
    {IDC_MAP_PREFECTURE, &CMarivaneCtrl::m_iPrefecture, false},
    {IDC_MAP_STATE, &CMarivaneCtrl::m_iState, false},
    {IDC_MAP_LABEL, &CMarivaneCtrl::m_iLabel, false},
    {IDC_MAP_POSITION, &CMarivaneCtrl::m_iPosition, false},
    {IDC_MAP_POSITION_LABEL, &CMarivaneCtrl::m_iPositionLabel, true},
    {IDC_MAP_FOLDER, &CMarivaneCtrl::m_iFolderMarks, false},
    {IDC_MAP_FOLDER_LABEL, &CMarivaneCtrl::m_iFolderLabels, true},
};
// Colour buttons and the colour dialog's kinds; font buttons and the font dialog's.
const std::pair<unsigned, int> kColorButtons[] = {
    {IDC_MAP_FRAME_COLOR, 0}, {IDC_MAP_LAND_COLOR, 1},       {IDC_MAP_SEA_COLOR, 2},  {IDC_MAP_BORDER_COLOR, 3},
    {IDC_MAP_PREFECTURE_COLOR, 4}, {IDC_MAP_STATE_COLOR, 5}, {IDC_MAP_GRID_COLOR, 6},
};
// The second number is the kind that CFontSettingDialog::FontOf and ColorOf take: 1 for positions,
// 2 for folders, 0 for the other labels.
const std::pair<unsigned, int> kFontButtons[] = {{IDC_MAP_LABEL_FONT, 0}, {IDC_MAP_POSITION_FONT, 1}, {IDC_MAP_FOLDER_FONT, 2}};

// The tab pictures: a switch, a globe and contour bands.
QIcon TabIcon(int page)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    if (page == 0) {
        p.setBrush(QColor(90, 90, 90));
        p.drawEllipse(QRectF(2, 2, 12, 12));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(6, 6, 4, 4));
    } else if (page == 1) {
        p.setBrush(QColor(36, 107, 255));
        p.drawEllipse(QRectF(1, 1, 14, 14));
        p.setBrush(QColor(0, 255, 64));
        p.drawEllipse(QRectF(4, 4, 6, 5));
    } else if (page == 3) {
        // An arrow leaving a dish.
        p.setPen(QPen(QColor(60, 60, 60), 1.5));
        // drawArc counts in sixteenths of a degree and anticlockwise: from the top (90) through
        // 180 degrees gives the left half of the circle.
        p.drawArc(QRectF(1, 5, 10, 10), 90 * 16, 180 * 16);
        p.setPen(QPen(QColor(200, 40, 40), 2));
        p.drawLine(QPointF(6, 10), QPointF(14, 2));
        p.drawLine(QPointF(14, 2), QPointF(9, 2));
        p.drawLine(QPointF(14, 2), QPointF(14, 7));
    } else {
        const QColor bands[4] = {QColor(0, 128, 0), QColor(190, 253, 104), QColor(216, 123, 39), Qt::white};
        for (int i = 0; i < 4; ++i) p.fillRect(QRect(1, 1 + i * 4, 14, 4), bands[i]);
    }
    return QIcon(pixmap);
}

} // namespace

// ---- CPropertyPageExt ----

CPropertyPageExt::CPropertyPageExt(CPropertySheetSetting* sheet, CMarivaneDoc* doc)
    : QWidget(nullptr), m_sheet(sheet), m_doc(doc)
{
}

void CPropertyPageExt::SetModified(bool modified)
{
    m_bModified = modified;
    // Sent on each call, even when the flag keeps its value; the sheet works out the button's
    // state from its pages again, so repeats do no harm.
    Q_EMIT modifiedChanged();
}

// Runs step while the sheet is out of sight. The earlier visibility is remembered, so a sheet that
// was not on show does not appear afterwards. The step has finished when this returns, which is
// why callers can pass lambdas that fill their local variables by reference.
void CPropertyPageExt::WithSheetHidden(const std::function<void()>& step)
{
    const bool shown = m_sheet->isVisible();
    if (shown) m_sheet->hide();
    step();
    if (shown) m_sheet->show();
}

// ---- the general page ----

CPropertyPageSetting1::CPropertyPageSetting1(CPropertySheetSetting* sheet, CMarivaneDoc* doc)
    : CPropertyPageExt(sheet, doc)
{
    auto* group = new QGroupBox(Text(IDS_GENERAL_GROUP), this);
    auto* grid = new QGridLayout(group);
    const unsigned labels[2] = {IDS_GENERAL_STANDARD_LABEL, IDS_GENERAL_FAVORITE_LABEL};
    const unsigned fields[2] = {IDC_GENERAL_STANDARD, IDC_GENERAL_FAVORITE};
    const unsigned browses[2] = {IDC_GENERAL_STANDARD_BROWSE, IDC_GENERAL_FAVORITE_BROWSE};
    const unsigned browseTexts[2] = {IDS_BROWSE_R, IDS_BROWSE_E};
    const std::string paths[2] = {CLocationFile::GetDefaultObsFileName(), CLocationFile::GetDefaultObsFileNameFavorite()};
    // The arrays run in parallel: index 0 is the standard file, 1 the favourites file, and OnApply
    // relies on that order. Each takes two grid rows, so for i = 1 the label is in row 2 and the
    // field with its button in row 3.
    for (int i = 0; i < 2; ++i) {
        auto* field = new QLineEdit(QString::fromStdString(paths[i]), group);
        // The text changes through Browse alone, so no edit signal is needed and Browse sets the
        // modified flag itself.
        field->setReadOnly(true);
        field->setToolTip(Text(fields[i]));
        auto* browse = new QPushButton(Text(browseTexts[i]), group);
        browse->setToolTip(Text(browses[i]));
        grid->addWidget(new QLabel(Text(labels[i]), group), i * 2, 0, 1, 2);
        grid->addWidget(field, i * 2 + 1, 0);
        grid->addWidget(browse, i * 2 + 1, 1);
        connect(browse, &QPushButton::clicked, this, [this, i] { Browse(i); });
        m_fields[size_t(i)] = field;
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addStretch();
}

std::string CPropertyPageSetting1::ProposedPath(int field) const
{
    const std::string path = m_fields[size_t(field)]->text().toStdString();
    if (!path.empty()) return path;
    // Both browse buttons propose the favourites file of the program folder.
    return platform::JoinPath(CAppCtrl::GetExePath(), "Favorite.obs");
}

void CPropertyPageSetting1::Browse(int field)
{
    platform::FileDialogRequest request;
    request.proposedPath = ProposedPath(field);
    request.defaultExtension = "obs";
    request.filter = Utf8(IDS_OBS_FILE_FILTER);
    request.pathMustExist = true;
    std::string chosen;
    bool ok = false;
    WithSheetHidden([&] { ok = platform::CurrentPrompt().OpenPath(request, chosen); });
    // A cancelled dialog leaves the field and the modified flag as they were.
    if (!ok || chosen.empty()) return;
    m_fields[size_t(field)]->setText(QString::fromStdString(chosen));
    SetModified();
}

void CPropertyPageSetting1::OnApply()
{
    // Both paths are stored at every apply; the files open at the next start.
    CCmnLib lib;
    std::string folder, name;
    // SplitPath fills folder and name anew for each field, so the first pair has to be stored
    // before the second call.
    lib.SplitPath(m_fields[0]->text().toStdString(), folder, name);
    CLocationFile::SetDefaultObsFileName(folder, name);
    lib.SplitPath(m_fields[1]->text().toStdString(), folder, name);
    CLocationFile::SetDefaultObsFileNameFavorite(folder, name);
    SetModified(false);
}

// ---- the map page ----

CPropertyPageSetting3::CPropertyPageSetting3(CPropertySheetSetting* sheet, CMarivaneDoc* doc)
    : CPropertyPageExt(sheet, doc)
{
    // Works in two stages: first the controls are made and entered in m_controls by id, then the
    // group boxes fetch them with Control and lay them out. A control begins as a child of the
    // page and passes to its group box when it is added to that box's layout.
    const CMarivaneCtrl& c = doc->m_ctrl;
    const QString colorFace = Text(IDS_MAPPAGE_COLOR_FACE);
    const QString fontFace = Text(IDS_MAPPAGE_FONT_FACE);
    for (const SwitchBinding& b : kSwitches) AddCheck(b.id, b.pushLike, c.*b.member != 0);
    for (const auto& [id, kind] : kColorButtons) AddColor(id, colorFace);
    for (const auto& [id, kind] : kFontButtons) AddColor(id, fontFace);
    auto* japanese = new QRadioButton(Text(IDC_MAP_JAPANESE + kMapCaptionOffset), this);
    auto* english = new QRadioButton(Text(IDC_MAP_ENGLISH + kMapCaptionOffset), this);
    japanese->setToolTip(Text(IDC_MAP_JAPANESE));
    english->setToolTip(Text(IDC_MAP_ENGLISH));
    auto* pair = new QButtonGroup(this);
    pair->addButton(japanese);
    pair->addButton(english);
    (c.m_iLabelJapanese ? japanese : english)->setChecked(true);
    m_controls[IDC_MAP_JAPANESE] = japanese;
    m_controls[IDC_MAP_ENGLISH] = english;
    // The two buttons exclude each other, so a change of language toggles this one in either
    // direction and one connection is enough. It is made after the initial setChecked, so that
    // loading does not count as a change.
    connect(japanese, &QRadioButton::toggled, this, [this] { SetModified(); });
    const struct {
        unsigned id;
        const std::vector<QImage>& images;
        int selected;
    } symbols[] = {{IDC_MAP_POSITION_IMAGE, CWorldMap::SelectedMarkerImages(), c.m_iPositionImage},
                   {IDC_MAP_FOLDER_IMAGE, CWorldMap::FolderMarkerImages(), c.m_iFolderImage}};
    for (const auto& s : symbols) {
        auto* list = new QComboBox(this);
        // The entries have icons but no text. Their position in the list is the image number that
        // OnApply stores.
        for (size_t i = 0; i < s.images.size(); ++i) list->addItem(QIcon(QPixmap::fromImage(s.images[i])), QString());
        // A stored number outside the list falls back to the first picture: 12 in a list of 8
        // selects 0. The signal is connected afterwards, so the fallback does not mark the page as
        // modified.
        list->setCurrentIndex(s.selected >= 0 && s.selected < list->count() ? s.selected : 0);
        list->setToolTip(Text(s.id));
        connect(list, &QComboBox::currentIndexChanged, this, [this] { SetModified(); });
        m_controls[s.id] = list;
    }
    // Has to come after the AddColor loops, because it fetches each colour and font button by id.
    UpdateFaces();

    auto label = [this](unsigned id) { return new QLabel(Text(id), this); };
    auto* guide = new QGroupBox(Text(IDS_MAPPAGE_GUIDE_GROUP), this);
    auto* guideRow = new QHBoxLayout(guide);
    guideRow->addWidget(label(IDS_MAPPAGE_FRAME_LABEL));
    guideRow->addWidget(Control(IDC_MAP_FRAME_COLOR));
    guideRow->addStretch();
    auto* window = new QGroupBox(Text(IDS_MAPPAGE_MAP_GROUP), this);
    auto* windowRow = new QHBoxLayout(window);
    windowRow->addWidget(label(IDS_MAPPAGE_LAND_LABEL));
    windowRow->addWidget(Control(IDC_MAP_LAND_COLOR));
    windowRow->addWidget(label(IDS_MAPPAGE_SEA_LABEL));
    windowRow->addWidget(Control(IDC_MAP_SEA_COLOR));
    windowRow->addStretch();
    auto* extra = new QGroupBox(Text(IDS_MAPPAGE_EXTRA_GROUP), this);
    auto* extraGrid = new QGridLayout(extra);
    // Pairs each line switch with its colour button, so that a switch and its colour share a grid
    // row.
    const std::pair<unsigned, unsigned> lines[] = {{IDC_MAP_GRID, IDC_MAP_GRID_COLOR},
                                                   {IDC_MAP_BORDER, IDC_MAP_BORDER_COLOR},
                                                   {IDC_MAP_PREFECTURE, IDC_MAP_PREFECTURE_COLOR},
                                                   {IDC_MAP_STATE, IDC_MAP_STATE_COLOR}};
    for (int row = 0; row < 4; ++row) {
        extraGrid->addWidget(Control(lines[row].first), row, 0);
        extraGrid->addWidget(Control(lines[row].second), row, 1);
    }
    auto* labels = new QGroupBox(Text(IDS_MAPPAGE_LABEL_GROUP), this);
    auto* labelGrid = new QGridLayout(labels);
    labelGrid->addWidget(Control(IDC_MAP_LABEL), 0, 0);
    labelGrid->addWidget(japanese, 0, 1);
    labelGrid->addWidget(english, 0, 2);
    labelGrid->addWidget(Control(IDC_MAP_LABEL_FONT), 0, 3);
    labelGrid->addWidget(Control(IDC_MAP_POSITION), 1, 0);
    labelGrid->addWidget(Control(IDC_MAP_POSITION_IMAGE), 1, 1);
    labelGrid->addWidget(Control(IDC_MAP_POSITION_LABEL), 1, 2);
    labelGrid->addWidget(Control(IDC_MAP_POSITION_FONT), 1, 3);
    labelGrid->addWidget(Control(IDC_MAP_FOLDER), 2, 0);
    labelGrid->addWidget(Control(IDC_MAP_FOLDER_IMAGE), 2, 1);
    labelGrid->addWidget(Control(IDC_MAP_FOLDER_LABEL), 2, 2);
    labelGrid->addWidget(Control(IDC_MAP_FOLDER_FONT), 2, 3);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(guide);
    top->addWidget(window);
    layout->addLayout(top);
    layout->addWidget(extra);
    layout->addWidget(labels);
    layout->addStretch();
}

QCheckBox* CPropertyPageSetting3::AddCheck(unsigned id, bool pushLike, bool checked)
{
    auto* box = new QCheckBox(pushLike ? Text(IDS_MAPPAGE_LABEL_TEXT) : Text(id + kMapCaptionOffset), this);
    // Set before the connection below, so that showing the stored state does not mark the page as
    // modified.
    box->setChecked(checked);
    box->setToolTip(Text(id));
    // Takes away the tick box and draws a raised border that turns inset while checked, so the box
    // looks like a toggle button.
    if (pushLike) box->setStyleSheet(QStringLiteral("QCheckBox::indicator { width: 0; height: 0; } QCheckBox { border: 1px outset gray; padding: 2px 6px; } QCheckBox:checked { border-style: inset; background: palette(mid); }"));
    connect(box, &QCheckBox::toggled, this, [this] { SetModified(); });
    m_controls[id] = box;
    return box;
}

CColorButtonCtrl* CPropertyPageSetting3::AddColor(unsigned id, const QString& text)
{
    auto* button = new CColorButtonCtrl(text, this);
    button->setToolTip(Text(id));
    button->setMinimumWidth(56);
    m_controls[id] = button;
    // The same function makes colour and font buttons. The table in which the id stands decides
    // which dialog a click opens; an id in neither table would give a button that does nothing.
    for (const auto& [colorId, kind] : kColorButtons)
        if (colorId == id) connect(button, &QPushButton::clicked, this, [this, kind] { OpenColorDialog(kind); });
    for (const auto& [fontId, kind] : kFontButtons)
        if (fontId == id) connect(button, &QPushButton::clicked, this, [this, kind] { OpenFontDialog(kind); });
    return button;
}

// Gives null for an unknown id. UpdateFaces and OnApply cast and use the result without a test, so
// each id they ask for must have been entered by the constructor.
QWidget* CPropertyPageSetting3::Control(unsigned id) const
{
    const auto found = m_controls.find(id);
    return found == m_controls.end() ? nullptr : found->second;
}

// Reads the document, not a copy held by the page, so it is called again whenever a colour or font
// dialog has closed. Font buttons show the colour of their label text.
void CPropertyPageSetting3::UpdateFaces()
{
    CMarivaneCtrl& c = m_doc->m_ctrl;
    for (const auto& [id, kind] : kColorButtons)
        static_cast<CColorButtonCtrl*>(Control(id))->SetColor(CColorSettingDialog::ColorOf(c, kind));
    for (const auto& [id, kind] : kFontButtons)
        static_cast<CColorButtonCtrl*>(Control(id))->SetColor(CFontSettingDialog::ColorOf(c, kind));
}

void CPropertyPageSetting3::OpenColorDialog(int kind)
{
    // The dialogs write the colours and fonts themselves.
    WithSheetHidden([&] {
        // The sheet is hidden at this point, so the dialog gets the sheet's own parent as its
        // parent.
        CColorSettingDialog dialog(m_sheet->parentWidget(), m_doc, kind);
        dialog.exec();
    });
    UpdateFaces();
    // The colour dialog's kinds cover both pages, 0 to 6 here and 7 to 15 on the contour page, so
    // the other page's buttons may have become stale too.
    if (m_sheet->ContourPage()) m_sheet->ContourPage()->UpdateFaces();
}

void CPropertyPageSetting3::OpenFontDialog(int kind)
{
    WithSheetHidden([&] {
        CFontSettingDialog dialog(m_sheet->parentWidget(), m_doc, kind);
        dialog.exec();
    });
    UpdateFaces();
}

// Stores switches, language and pictures. Colours and fonts are absent because their dialogs have
// already written them. The redraw notice goes out last, when all the values are in place.
void CPropertyPageSetting3::OnApply()
{
    CMarivaneCtrl& c = m_doc->m_ctrl;
    for (const SwitchBinding& b : kSwitches) c.*b.member = static_cast<QCheckBox*>(Control(b.id))->isChecked() ? 1 : 0;
    c.m_iLabelJapanese = static_cast<QRadioButton*>(Control(IDC_MAP_JAPANESE))->isChecked() ? 1 : 0;
    c.m_iPositionImage = static_cast<QComboBox*>(Control(IDC_MAP_POSITION_IMAGE))->currentIndex();
    c.m_iFolderImage = static_cast<QComboBox*>(Control(IDC_MAP_FOLDER_IMAGE))->currentIndex();
    SetModified(false);
    Q_EMIT m_doc->notice(CMarivaneDoc::kRedrawMap, -1);
}

// ---- the block map ----

CBlockMapWnd::CBlockMapWnd(QWidget* parent) : QWidget(parent)
{
    setFixedSize(sizeHint());
    setToolTip(Text(IDC_CONTOUR_BLOCK_MAP));
    setCursor(Qt::PointingHandCursor);
}

void CBlockMapWnd::SetInstalled(const std::array<bool, tilestore::kBlocks>& installed)
{
    m_installed = installed;
    update();
}

void CBlockMapWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QFont small = font();
    small.setPixelSize(9);
    painter.setFont(small);
    painter.fillRect(rect(), Qt::black);
    for (int t = 0; t < tilestore::kBlocks; ++t) {
        // One pixel less at the right and bottom lets the black background show through as lines
        // between the blocks.
        const QRect block = tilestore::BlockRect(size(), t).adjusted(0, 0, -1, -1);
        const bool on = m_installed[size_t(t)];
        painter.fillRect(block, on ? QColor(64, 200, 120) : QColor(24, 48, 96));
        // The tile's corner: longitude over latitude, as its file name has them.
        const std::string name = CElevationTiles::TileBaseName(t);
        painter.setPen(on ? Qt::black : QColor(150, 160, 190));
        // The name is split after its fourth character: "w180n90" is drawn as "w180" above "n90".
        painter.drawText(block, Qt::AlignCenter,
                         QString::fromStdString(name.substr(0, 4) + "\n" + name.substr(4)));
    }
}

void CBlockMapWnd::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    // Uses the widget's full rectangle, the same area that paintEvent divides, so a click finds
    // the block drawn there. The dark line at a block's right or bottom edge still belongs to that
    // block.
    const int block = tilestore::BlockAt(rect(), event->position().toPoint());
    if (block >= 0) Q_EMIT blockClicked(block);
}

// ---- the contour page ----

CPropertyPageSetting4::CPropertyPageSetting4(CPropertySheetSetting* sheet, CMarivaneDoc* doc)
    : CPropertyPageExt(sheet, doc)
{
    const CMarivaneCtrl& c = doc->m_ctrl;
    m_contour = new QCheckBox(Text(IDS_CONTOUR_SWITCH_TEXT), this);
    m_contour->setToolTip(Text(IDC_CONTOUR_SWITCH));
    m_contour->setChecked(c.m_iContour != 0);
    connect(m_contour, &QCheckBox::toggled, this, [this] { SetModified(); });
    auto* colors = new QGroupBox(Text(IDS_CONTOUR_COLOR_GROUP), this);
    auto* colorGrid = new QGridLayout(colors);
    // Three rows and three pairs of columns, filled downwards: for i = 5 the label goes to row 2,
    // column 2, and the button to row 2, column 3.
    for (int i = 0; i < 9; ++i) {
        auto* button = new CColorButtonCtrl(Text(IDS_MAPPAGE_COLOR_FACE), colors);
        button->setToolTip(Text(IDC_CONTOUR_COLOR_FIRST + unsigned(i)));
        colorGrid->addWidget(new QLabel(Text(IDS_CONTOUR_COLOR_LABEL_FIRST + unsigned(i)), colors), i % 3, (i / 3) * 2);
        colorGrid->addWidget(button, i % 3, (i / 3) * 2 + 1);
        connect(button, &QPushButton::clicked, this, [this, i] {
            WithSheetHidden([&] {
                // The contour colours follow the seven kinds of the map page in the colour
                // dialog's numbering, so i = 8 opens kind 15.
                CColorSettingDialog dialog(m_sheet->parentWidget(), m_doc, 7 + i);
                dialog.exec();
            });
            UpdateFaces();
            // The dialog may have changed map colours as well, so that page's buttons are brought
            // up to date too.
            if (m_sheet->MapPage()) m_sheet->MapPage()->UpdateFaces();
        });
        m_colors[size_t(i)] = button;
    }
    auto* tiles = new QGroupBox(Text(IDS_CONTOUR_TILE_GROUP), this);
    auto* tileLayout = new QVBoxLayout(tiles);
    auto* explanation = new QLabel(Text(IDS_CONTOUR_EXPLANATION), tiles);
    explanation->setWordWrap(true);
    m_blocks = new CBlockMapWnd(tiles);
    connect(m_blocks, &CBlockMapWnd::blockClicked, this, &CPropertyPageSetting4::ClickBlock);
    // Holds the folder as a working value: block clicks and RefreshBlocks use this text at once,
    // while the document gets it in OnApply.
    m_folder = new QLineEdit(QString::fromStdString(c.m_strHeightDataPath), tiles);
    m_folder->setReadOnly(true);
    m_folder->setToolTip(Text(IDC_CONTOUR_FOLDER));
    auto* browse = new QPushButton(Text(IDS_BROWSE_R), tiles);
    browse->setToolTip(Text(IDC_CONTOUR_BROWSE));
    connect(browse, &QPushButton::clicked, this, &CPropertyPageSetting4::BrowseFolder);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(new QLabel(Text(IDS_CONTOUR_FOLDER_LABEL), tiles));
    folderRow->addWidget(m_folder, 1);
    folderRow->addWidget(browse);
    tileLayout->addWidget(explanation);
    tileLayout->addWidget(m_blocks, 0, Qt::AlignHCenter);
    tileLayout->addLayout(folderRow);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_contour);
    layout->addWidget(colors);
    layout->addWidget(tiles);
    UpdateFaces();
    // Comes after m_blocks and m_folder have been made, since it uses both.
    RefreshBlocks();
}

void CPropertyPageSetting4::UpdateFaces()
{
    for (int i = 0; i < 9; ++i) m_colors[size_t(i)]->SetColor(m_doc->m_ctrl.m_auiContour[size_t(i)]);
}

// Looks at the disk again for the folder now in the field, which may not have been applied yet.
// Called after each copy, deletion or change of folder so the map shows what is really there.
void CPropertyPageSetting4::RefreshBlocks() { m_blocks->SetInstalled(tilestore::InstalledFlags(m_folder->text().toStdString())); }

void CPropertyPageSetting4::GoUpFromSite()
{
    // The map lets go of the tiles when the list takes its place.
    const CSiteItem* item = m_doc->GetItem(m_doc->m_iCurrentItem);
    // Applies only when a single site is current. With no item, a folder or the root item the view
    // stays as it is.
    if (item && !item->m_Data.IsFolder() && !m_doc->IsRootItem(m_doc->m_iCurrentItem))
        Q_EMIT m_doc->notice(CMarivaneDoc::kUpFolder, m_doc->m_iCurrentItem);
}

// Tries the disc, then the set-up's tiles, then asks the user. A place qualifies only when it has
// both files of this block, the same test as for an installed block. Returns false when the user
// gives up, and source is then left unset.
bool CPropertyPageSetting4::FindSource(int block, std::string& source)
{
    const std::string disc = CElevationTiles::FindCdRomDataFolder();
    if (!disc.empty() && tilestore::IsInstalled(disc, block)) {
        source = disc;
        return true;
    }
    if (!m_sheet->m_setupTiles.empty() && tilestore::IsInstalled(m_sheet->m_setupTiles, block)) {
        source = m_sheet->m_setupTiles;
        return true;
    }
    // No disc and no tiles of the set-up: the user shows where the files are.
    for (;;) {
        std::string chosen;
        WithSheetHidden([&] {
            // Without a chooser the path stays empty, and the test below ends the loop instead of
            // asking for ever.
            if (m_sheet->m_chooseFolder) chosen = m_sheet->m_chooseFolder(Text(IDS_CONTOUR_CHOOSE_SOURCE), {});
        });
        if (chosen.empty()) return false;
        if (tilestore::IsInstalled(chosen, block)) {
            source = chosen;
            return true;
        }
        // The chosen folder lacks this block. OK leads back to the folder chooser, any other
        // answer gives up.
        if (platform::MessageBox(Utf8(IDS_CONTOUR_CONFIRM_COPY), platform::Icon::Question, platform::Buttons::OkCancel) !=
            platform::Answer::Ok)
            return false;
    }
}

// Switches a block over: an installed one is deleted after a question, a missing one is copied in
// after a question. The files change right away, not at Apply. Each way out after the question
// refreshes the block map, because even a failed step may have changed what is on disk.
void CPropertyPageSetting4::ClickBlock(int block)
{
    if (block < 0 || block >= tilestore::kBlocks) return;
    GoUpFromSite();
    const std::string folder = m_folder->text().toStdString();
    std::string error;
    if (tilestore::IsInstalled(folder, block)) {
        if (platform::MessageBox(Utf8(IDS_CONTOUR_CONFIRM_DELETE), platform::Icon::Question, platform::Buttons::YesNo) ==
            platform::Answer::Yes) {
            // The tiles are let go after the user agrees and before the files are deleted;
            // answering No leaves them in use.
            if (m_sheet->m_releaseTiles) m_sheet->m_releaseTiles();
            // Remove makes the same check, but here it selects a message that names the folder
            // rather than the general failure text.
            if (!tilestore::IsUserFolder(folder))
                platform::MessageBox(QString::fromStdString(Utf8(IDS_CONTOUR_NOT_ELEVATION_FOLDER)).arg(m_folder->text()).toStdString(),
                                     platform::Icon::Error, platform::Buttons::Ok);
            else if (tilestore::Remove(folder, block, error) == tilestore::Result::Done)
                SetModified();
            else
                platform::MessageBox(QString::fromStdString(Utf8(IDS_CONTOUR_DELETE_FAILED)).arg(QString::fromStdString(error)).toStdString(),
                                     platform::Icon::Error, platform::Buttons::Ok);
        }
        RefreshBlocks();
        return;
    }
    if (platform::MessageBox(Utf8(IDS_CONTOUR_CONFIRM_COPY), platform::Icon::Question, platform::Buttons::OkCancel) !=
        platform::Answer::Ok) {
        RefreshBlocks();
        return;
    }
    // Checked before FindSource, so that nobody has to look for source files for a folder that
    // will be refused.
    if (!tilestore::IsUserFolder(folder)) {
        platform::MessageBox(QString::fromStdString(Utf8(IDS_CONTOUR_NOT_ELEVATION_FOLDER)).arg(m_folder->text()).toStdString(),
                             platform::Icon::Error, platform::Buttons::Ok);
        RefreshBlocks();
        return;
    }
    std::string source;
    if (!FindSource(block, source)) {
        RefreshBlocks();
        return;
    }
    // Placed after the last question: up to here the user can still back out without the tiles
    // being released.
    if (m_sheet->m_releaseTiles) m_sheet->m_releaseTiles();
    // A progress function set on the sheet takes the place of the progress dialog, and none is
    // created then.
    tilestore::Progress progress = m_sheet->m_progress;
    std::unique_ptr<QProgressDialog> dialog;
    if (!progress) {
        dialog = std::make_unique<QProgressDialog>(this);
        dialog->setLabelText(Text(IDS_CONTOUR_COPYING));
        dialog->setRange(0, 1000);
        dialog->setWindowModality(Qt::WindowModal);
        // Shows the dialog at once instead of after Qt's usual delay.
        dialog->setMinimumDuration(0);
        // Holds dialog by reference, so it may be called only until the reset below; Install has
        // returned by then.
        progress = [&dialog](int64_t done, int64_t total) {
            // Byte counts can exceed an int, so they are scaled to the range of 1000: 3,000,000 of
            // 12,000,000 bytes gives 250. A total of zero would divide by zero and is shown as 0.
            dialog->setValue(total > 0 ? int(done * 1000 / total) : 0);
            // The copy runs in this same thread, so a click on Cancel reaches the dialog only when
            // events are handled here, once for each chunk.
            QApplication::processEvents();
            return !dialog->wasCanceled();
        };
    }
    const tilestore::Result result = tilestore::Install(source, folder, block, progress, error);
    // Closes the progress dialog before a possible error message comes up.
    dialog.reset();
    // A cancelled copy falls through both branches: it is neither a change nor an error to report.
    if (result == tilestore::Result::Done)
        SetModified();
    else if (result == tilestore::Result::Failed)
        platform::MessageBox(QString::fromStdString(Utf8(IDS_CONTOUR_COPY_FAILED)).arg(QString::fromStdString(error)).toStdString(),
                             platform::Icon::Error, platform::Buttons::Ok);
    RefreshBlocks();
}

void CPropertyPageSetting4::BrowseFolder()
{
    GoUpFromSite();
    std::string chosen;
    WithSheetHidden([&] {
        if (m_sheet->m_chooseFolder) chosen = m_sheet->m_chooseFolder(Text(IDS_CONTOUR_CHOOSE_FOLDER), m_folder->text().toStdString());
    });
    // Cancelled: folder, flag and loaded tiles stay as they are, though the view may already have
    // gone up from the site.
    if (chosen.empty()) return;
    m_folder->setText(QString::fromStdString(chosen));
    SetModified();
    if (m_sheet->m_releaseTiles) m_sheet->m_releaseTiles();
    RefreshBlocks();
}

// Hands the switch and the folder to the document. The copied or deleted tiles need nothing here;
// the flag they set serves to make Apply available, and with it the redraw.
void CPropertyPageSetting4::OnApply()
{
    m_doc->m_ctrl.m_iContour = m_contour->isChecked() ? 1 : 0;
    m_doc->m_ctrl.m_strHeightDataPath = m_folder->text().toStdString();
    SetModified(false);
    Q_EMIT m_doc->notice(CMarivaneDoc::kRedrawMap, -1);
}

// ---- the sheet ----

CPropertySheetSetting::CPropertySheetSetting(int firstPage, CMarivaneDoc* doc, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(Text(IDS_SHEET_CAPTION));
    dialogfocus::Install(this);
    m_setupTiles = mapdata::DefaultDataFolder();
    // Like m_setupTiles and m_progress, a member the contour page reads at the time of use, so
    // another chooser can be put in after construction.
    m_chooseFolder = [this](const QString& caption, const std::string& start) {
        return QFileDialog::getExistingDirectory(this, caption, QString::fromStdString(start)).toStdString();
    };
    m_tabs = new QTabWidget(this);
    m_general = new CPropertyPageSetting1(this, doc);
    m_map = new CPropertyPageSetting3(this, doc);
    m_contour = new CPropertyPageSetting4(this, doc);
    m_send = new CPropertyPageSendTargets(this, doc);
    m_tabs->addTab(m_general, TabIcon(0), Text(IDS_PAGE_GENERAL));
    m_tabs->addTab(m_map, TabIcon(1), Text(IDS_PAGE_MAP));
    m_tabs->addTab(m_contour, TabIcon(2), Text(IDS_PAGE_CONTOUR));
    m_tabs->addTab(m_send, TabIcon(3), Text(IDS_PAGE_SEND));
    // Clamped to the four tabs: 9 opens the last page and -1 the first.
    m_tabs->setCurrentIndex(std::clamp(firstPage, 0, m_tabs->count() - 1));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this);
    m_apply = buttons->button(QDialogButtonBox::Apply);
    m_apply->setText(Text(IDS_APPLY_TEXT));
    connect(m_apply, &QPushButton::clicked, this, &CPropertySheetSetting::Apply);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The casts give the list one common element type, which the differing page classes would not
    // have by themselves.
    for (CPropertyPageExt* page : {static_cast<CPropertyPageExt*>(m_general), static_cast<CPropertyPageExt*>(m_map),
                                   static_cast<CPropertyPageExt*>(m_contour), static_cast<CPropertyPageExt*>(m_send)})
        connect(page, &CPropertyPageExt::modifiedChanged, this, &CPropertySheetSetting::UpdateApply);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(buttons);
    // The pages were built before their signals were connected, so the button's first state has to
    // be set explicitly.
    UpdateApply();
}

void CPropertySheetSetting::UpdateApply()
{
    // One modified page is enough to enable the button.
    m_apply->setEnabled(m_general->IsModified() || m_map->IsModified() || m_contour->IsModified() ||
                        m_send->IsModified());
}

// Applies all four pages whether modified or not. The map page and the contour page each send a
// redraw notice, so one Apply asks for the redraw twice. As the pages clear their flags,
// modifiedChanged brings the Apply button's state up to date.
void CPropertySheetSetting::Apply()
{
    m_general->OnApply();
    m_map->OnApply();
    m_contour->OnApply();
    m_send->OnApply();
}

void CPropertySheetSetting::accept()
{
    // OK stores first and closes afterwards. Cancel goes straight to reject, so values still held
    // in the widgets are dropped.
    Apply();
    QDialog::accept();
}
