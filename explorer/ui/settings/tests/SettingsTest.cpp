// The settings sheet's pages, the colour and font dialogs, the elevation
// tile page, the tip of the day, the about box and the help shortcuts on
// the offscreen platform over a started document.
#include "common/AppCtrl.h"
#include "explorer/core/SettingKeys.h"
#include "explorer/map/ElevationTiles.h"
#include "explorer/map/tests/MapFixture.h"
#include "explorer/resources/ResourceMap.h"
#include "explorer/resources/StringTableMap.h"
#include "explorer/ui/settings/ColorButton.h"
#include "explorer/ui/settings/ColorSettingDialog.h"
#include "explorer/ui/settings/ElevationTileStore.h"
#include "explorer/ui/settings/FontSettingDialog.h"
#include "explorer/ui/settings/PropertySheetSetting.h"
#include "explorer/ui/settings/SmallDialogs.h"
#include "explorer/ui/views/tests/ViewsFixture.h"
#include "platform/Paths.h"
#include "platform/Strings.h"
#include "platform/SettingKeys.h"
#include "platform/Settings.h"
#include "sitefile/LocationFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using viewstest::Sjis;

namespace {

// Gives each test a sandbox of its own with a started document, and answers prompts from a script
// so that no message box waits for a user.
class Settings : public ::testing::Test {
protected:
    void SetUp() override
    {
        sandbox_ = std::make_unique<viewstest::Sandbox>("settings");
        // A fatal failure in SetUp keeps the test body from running, so the tests can use doc_
        // without checking it for null.
        ASSERT_TRUE(sandbox_->Started());
        doc_ = sandbox_->Doc();
        RegisterMapStrings();
    }
    // Ends the sandbox while prompt_ and scope_ still exist, so a prompt raised during shutdown
    // would still meet the script. doc_ must not be used after this.
    void TearDown() override { sandbox_.reset(); }

    // Counts just the notices whose first argument is kRedrawMap, so other notices sent by the
    // same action do not disturb the tests.
    int RedrawNotices(const QSignalSpy& spy) const
    {
        int n = 0;
        for (const auto& args : spy)
            if (args.at(0).toInt() == CMarivaneDoc::kRedrawMap) ++n;
        return n;
    }

    std::unique_ptr<viewstest::Sandbox> sandbox_;
    // Must be declared before scope_, which takes it by reference: members are built in this order
    // and destroyed in the reverse one.
    platform::ScriptedPrompt prompt_;
    platform::ScopedPrompt scope_{prompt_};
    CMarivaneDoc* doc_ = nullptr;
};

// Pictures of the dialogs, for looking at them, when MARIVANE_SCREENSHOT_DIR is set.
void SaveShot(QWidget& widget, const char* name)
{
    const char* dir = std::getenv("MARIVANE_SCREENSHOT_DIR");
    if (!dir || !*dir) return;
    // This resizes the widget, but only on runs that take pictures. A test that checks pixels has
    // to set its own size after the shot, as the font dialog's test does.
    widget.adjustSize();
    widget.grab().save(QString::fromStdString(std::string(dir) + "/" + name), "PNG");
}

// The cast is unchecked, so id has to belong to a check box of the map page.
QCheckBox* Check(CPropertyPageSetting3* page, unsigned id) { return static_cast<QCheckBox*>(page->Control(id)); }

} // namespace

// Each dialog opens with the keyboard in its first field, as the user types
// at once: not on the sheet's page tabs, not on a button.
TEST_F(Settings, EveryDialogOpensWithTheFocusInItsFirstField)
{
    // make is a function so that each dialog is built in its own turn and gone before the next
    // one; two open windows would compete for the focus.
    struct Case {
        const char* name;
        std::function<std::unique_ptr<QDialog>()> make;
        const char* fieldClass;
    };
    const Case cases[] = {
        {"settings sheet", [&] { return std::make_unique<CPropertySheetSetting>(0, doc_); }, "QLineEdit"},
        {"colours", [&] { return std::make_unique<CColorSettingDialog>(nullptr, doc_, 1); }, "QComboBox"},
        {"fonts", [&] { return std::make_unique<CFontSettingDialog>(nullptr, doc_, 1); }, "QComboBox"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QDialog> dialog = c.make();
        dialog->show();
        QApplication::setActiveWindow(dialog.get());
        // The application has no focus widget until one of its windows is active, so the test
        // waits here before it asks.
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_TRUE(dialog->isAncestorOf(focus));
        EXPECT_TRUE(focus->inherits(c.fieldClass)) << focus->metaObject()->className();
        // The first of its kind in the order Tab goes.
        QWidget* first = dialog.get();
        // The focus chain is a ring that contains the dialog, so coming back to it ends the walk
        // when no field fits, and the comparison below then fails. The visibility test passes over
        // fields on the sheet's hidden pages.
        do first = first->nextInFocusChain();
        while (first != dialog.get() && !(first->inherits(c.fieldClass) && first->isVisible()));
        EXPECT_EQ(focus, first);
    }
}

TEST_F(Settings, MapPageShowsAppliesAndCancelsEverySwitchAndChoice)
{
    // Pairs a control with the setting it edits, so that one loop can toggle all nine switches and
    // another can check them.
    struct Binding {
        unsigned id;
        int CMarivaneCtrl::*member;
    };
    const Binding switches[] = {
        {IDC_MAP_GRID, &CMarivaneCtrl::m_iGrid},          {IDC_MAP_BORDER, &CMarivaneCtrl::m_iBorder},
        {IDC_MAP_PREFECTURE, &CMarivaneCtrl::m_iPrefecture}, {IDC_MAP_STATE, &CMarivaneCtrl::m_iState},
        {IDC_MAP_LABEL, &CMarivaneCtrl::m_iLabel},        {IDC_MAP_POSITION, &CMarivaneCtrl::m_iPosition},
        {IDC_MAP_POSITION_LABEL, &CMarivaneCtrl::m_iPositionLabel}, {IDC_MAP_FOLDER, &CMarivaneCtrl::m_iFolderMarks},
        {IDC_MAP_FOLDER_LABEL, &CMarivaneCtrl::m_iFolderLabels},
    };
    CMarivaneCtrl& c = doc_->m_ctrl;
    // A copy, not a reference: the settings as they were before either round.
    const CMarivaneCtrl before = c;
    // Cancel goes first because it must leave the settings untouched. The apply round therefore
    // starts from the same values, and before serves for both.
    for (bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancel" : "apply");
        CPropertySheetSetting sheet(1, doc_);
        EXPECT_EQ(sheet.Tabs()->currentIndex(), 1);
        CPropertyPageSetting3* page = sheet.MapPage();
        EXPECT_FALSE(sheet.ApplyButton()->isEnabled());
        SaveShot(sheet, "settings-map.png");
        for (const Binding& b : switches) {
            EXPECT_EQ(Check(page, b.id)->isChecked(), c.*b.member != 0) << b.id;
            // Toggling works from whatever state the setting had, so each of the nine differs from
            // its stored value and none can pass unnoticed.
            Check(page, b.id)->toggle();
        }
        EXPECT_TRUE(sheet.ApplyButton()->isEnabled());
        // "和名" is 1, "英名" 0.
        EXPECT_EQ(static_cast<QRadioButton*>(page->Control(IDC_MAP_JAPANESE))->isChecked(), c.m_iLabelJapanese == 1);
        static_cast<QRadioButton*>(page->Control(IDC_MAP_ENGLISH))->setChecked(true);
        auto* position = static_cast<QComboBox*>(page->Control(IDC_MAP_POSITION_IMAGE));
        auto* folder = static_cast<QComboBox*>(page->Control(IDC_MAP_FOLDER_IMAGE));
        EXPECT_EQ(position->currentIndex(), c.m_iPositionImage);
        EXPECT_EQ(folder->currentIndex(), c.m_iFolderImage);
        // Makes sure the index 5 chosen below exists; QComboBox would clear its selection for an
        // index out of range.
        EXPECT_GE(position->count(), 8);
        position->setCurrentIndex(5);
        folder->setCurrentIndex(1);
        // Attached after the edits, so it records only what reject or accept sends.
        QSignalSpy notices(doc_, &CMarivaneDoc::notice);
        if (cancel) {
            sheet.reject();
            for (const Binding& b : switches) EXPECT_EQ(c.*b.member, before.*b.member) << b.id;
            EXPECT_EQ(c.m_iLabelJapanese, before.m_iLabelJapanese);
            EXPECT_EQ(c.m_iPositionImage, before.m_iPositionImage);
            EXPECT_EQ(RedrawNotices(notices), 0);
        } else {
            sheet.accept();
            // Each switch is stored flipped: 1 becomes 0, and 0 becomes 1.
            for (const Binding& b : switches) EXPECT_EQ(c.*b.member, before.*b.member ? 0 : 1) << b.id;
            EXPECT_EQ(c.m_iLabelJapanese, 0);
            EXPECT_EQ(c.m_iPositionImage, 5);
            EXPECT_EQ(c.m_iFolderImage, 1);
            // At least one, since the sheet may send more than one redraw for a single accept.
            EXPECT_GE(RedrawNotices(notices), 1);
        }
    }
}

TEST_F(Settings, MapPageApplyRedrawsEvenForASymbolAlone)
{
    CPropertySheetSetting sheet(1, doc_);
    // 6 has to differ from the stored symbol, as a combo box reports no change when it is given
    // the index it already has.
    static_cast<QComboBox*>(sheet.MapPage()->Control(IDC_MAP_FOLDER_IMAGE))->setCurrentIndex(6);
    EXPECT_TRUE(sheet.ApplyButton()->isEnabled());
    QSignalSpy notices(doc_, &CMarivaneDoc::notice);
    sheet.ApplyButton()->click();
    EXPECT_EQ(doc_->m_ctrl.m_iFolderImage, 6);
    EXPECT_GE(RedrawNotices(notices), 1);
    // Applying clears the modified state while the sheet stays open.
    EXPECT_FALSE(sheet.ApplyButton()->isEnabled());
}

TEST_F(Settings, ContourPageAppliesTheSwitchAndFolderAndShowsTheColours)
{
    // Set before a sheet exists, as the colour buttons are checked right after construction. Six
    // different hex digits would show bytes that were swapped on the way.
    doc_->m_ctrl.m_auiContour[4] = 0x123456;
    const std::string folder = maptest::NewFolder("contour-folder");
    for (bool cancel : {true, false}) {
        CPropertySheetSetting sheet(2, doc_);
        // Answers the folder question at once, in place of a window that would wait for a user.
        sheet.m_chooseFolder = [&](const QString&, const std::string&) { return folder; };
        CPropertyPageSetting4* page = sheet.ContourPage();
        EXPECT_EQ(page->ColorButton(4)->Color(), 0x123456u);
        EXPECT_EQ(page->ContourSwitch()->isChecked(), doc_->m_ctrl.m_iContour != 0);
        // Read anew in each round, so the checks compare with the state just before this sheet's
        // edits.
        const int contour = doc_->m_ctrl.m_iContour;
        const std::string path = doc_->m_ctrl.m_strHeightDataPath;
        page->ContourSwitch()->toggle();
        // Fills the field alone. The setting follows on accept, which the cancel round proves by
        // finding the old path still there.
        page->BrowseFolder();
        EXPECT_EQ(page->FolderField()->text().toStdString(), folder);
        EXPECT_TRUE(sheet.ApplyButton()->isEnabled());
        if (cancel) {
            sheet.reject();
            EXPECT_EQ(doc_->m_ctrl.m_iContour, contour);
            EXPECT_EQ(doc_->m_ctrl.m_strHeightDataPath, path);
        } else {
            sheet.accept();
            EXPECT_EQ(doc_->m_ctrl.m_iContour, contour ? 0 : 1);
            EXPECT_EQ(doc_->m_ctrl.m_strHeightDataPath, folder);
        }
    }
}

TEST_F(Settings, GeneralPageProposesFavoriteObsAndStoresBothPathsAtEveryApply)
{
    CPropertySheetSetting sheet(0, doc_);
    CPropertyPageSetting1* page = sheet.GeneralPage();
    // Both fields are emptied because the test looks at the proposal made when there is no path to
    // start from.
    page->StandardField()->clear();
    page->FavoriteField()->clear();
    const std::string proposed = platform::JoinPath(CAppCtrl::GetExePath(), "Favorite.obs");
    EXPECT_EQ(page->ProposedPath(0), proposed);
    EXPECT_EQ(page->ProposedPath(1), proposed);
    // Cancelled: nothing changes; chosen: the field takes it.
    prompt_.paths = {"", "/data/sites/Mine.obs", "/data/sites/Often.obs"};
    page->Browse(0);
    EXPECT_TRUE(page->StandardField()->text().isEmpty());
    EXPECT_FALSE(sheet.ApplyButton()->isEnabled());
    // The scripted paths are used in order: the empty one went to the cancelled call above,
    // Mine.obs goes to the standard field and Often.obs to the favourite one.
    page->Browse(0);
    page->Browse(1);
    // Fatal, because the checks below index into the list. The cancelled call counts as a dialog
    // too.
    ASSERT_EQ(prompt_.dialogs.size(), 3u);
    EXPECT_EQ(prompt_.dialogs[0].proposedPath, proposed);
    EXPECT_EQ(prompt_.dialogs[0].defaultExtension, "obs");
    EXPECT_TRUE(prompt_.dialogs[0].pathMustExist);
    EXPECT_EQ(page->StandardField()->text(), QStringLiteral("/data/sites/Mine.obs"));
    EXPECT_TRUE(sheet.ApplyButton()->isEnabled());
    sheet.Apply();
    EXPECT_EQ(CLocationFile::GetDefaultObsFileName(), "/data/sites/Mine.obs");
    EXPECT_EQ(CLocationFile::GetDefaultObsFileNameFavorite(), "/data/sites/Often.obs");
    // A later apply with nothing browsed stores the same two again.
    CLocationFile::SetDefaultObsFileName("/elsewhere/", "x.obs");
    // The setting was changed behind the sheet's back. The apply puts Mine.obs back, so it writes
    // from the page's fields and does not skip fields left unedited.
    sheet.Apply();
    EXPECT_EQ(CLocationFile::GetDefaultObsFileName(), "/data/sites/Mine.obs");
}

TEST_F(Settings, ColourPreviewDrawsTheKindsAsTheirPicturesSay)
{
    CColorSettingDialog::Colors colors{};
    // Gives each kind its own grey, from 10 for kind 0 to 190 for kind 15, so a wrong index shows
    // as a wrong colour. The factor stays below 256, so no byte carries into the next.
    for (int k = 0; k < 16; ++k) colors[size_t(k)] = 0x010101u * COLORREF(10 + k * 12);
    colors[2] = 0xFF0000; // sea: blue
    colors[1] = 0x00FF00; // land: green
    // Paints one kind on a black ground. Black is not among the colours, so a spot the preview
    // leaves unpainted cannot pass for a painted one.
    auto draw = [&](int kind) {
        QImage image(200, 120, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        CColorSettingDialog::PaintPreview(painter, image.rect(), colors, kind);
        return image;
    };
    // 200 wide: stripes of (200 - 40) / 9 = 17 pixels, 7 pixels of sea after them.
    const QImage stripes = draw(12);
    // Stripe i takes colour 7 + i and is checked at both its edges: stripe 0 covers x 20 to 36,
    // stripe 8 covers 156 to 172.
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(QColor(stripes.pixel(20 + i * 17, 60)), ToQColor(colors[size_t(7 + i)])) << i;
        EXPECT_EQ(QColor(stripes.pixel(20 + i * 17 + 16, 60)), ToQColor(colors[size_t(7 + i)])) << i;
    }
    // The nine stripes fill 153 of the 160 pixels between the margins, so 173 to 179 remain, and
    // the right margin begins at 180.
    for (int x = 173; x < 180; ++x) EXPECT_EQ(QColor(stripes.pixel(x, 60)), ToQColor(colors[2])) << x;
    EXPECT_EQ(QColor(stripes.pixel(5, 5)), ToQColor(colors[2]));
    EXPECT_EQ(draw(7), stripes) << "every contour kind shows the same stripes";
    // Lines through the middle for borders and the grid, the land ellipse for all but contours.
    const QImage border = draw(3);
    // Row 60 is the middle of 120, and x = 2 is far enough left to meet the border line outside
    // the land. The next point lies 30 rows higher, on the land and off the line.
    EXPECT_EQ(QColor(border.pixel(2, 60)), ToQColor(colors[3]));
    EXPECT_EQ(QColor(border.pixel(100, 30)), ToQColor(colors[1]));
    const QImage grid = draw(6);
    // Column 100 is the middle of 200; near the top edge it meets the grid line with no land below
    // it.
    EXPECT_EQ(QColor(grid.pixel(100, 2)), ToQColor(colors[6]));
    const QImage land = draw(1);
    EXPECT_EQ(QColor(land.pixel(100, 60)), ToQColor(colors[1]));
    EXPECT_EQ(QColor(land.pixel(2, 2)), ToQColor(colors[2]));
}

TEST_F(Settings, ColourDialogChangesAppliesResetsAndCancelsAsTold)
{
    CMarivaneCtrl& c = doc_->m_ctrl;
    c.m_uiLandColor = 0x111111;
    COLORREF stored[16];
    // Sixteen different values, so that the chooser further down can tell that the stored colours
    // really reach it, each in its own place.
    for (int i = 0; i < 16; ++i) stored[i] = COLORREF(i);
    CCmnLib().SaveCustomColorToRegistory(platform::ProgramSettingsName(), stored);
    QSignalSpy notices(doc_, &CMarivaneDoc::notice);
    {
        CColorSettingDialog dialog(nullptr, doc_, 1);
        EXPECT_EQ(dialog.Kind(), 1);
        SaveShot(dialog, "color-dialog.png");
        EXPECT_FALSE(dialog.ApplyButton()->isEnabled());
        // The chooser cancelled: colour, mark and custom colours stay.
        dialog.m_chooseColor = [](COLORREF& color, COLORREF custom[16]) {
            // Writes to both arguments and still returns false: the dialog has to throw the
            // changes away, not just find them untouched.
            color = 0x999999;
            custom[0] = 0xABCDEF;
            return false;
        };
        dialog.ChangeColor();
        EXPECT_EQ(dialog.Color(1), 0x111111u);
        EXPECT_FALSE(dialog.IsModified());
        COLORREF now[16];
        // Reads the custom colours back from the settings store, not from the dialog. Slot 0 still
        // holds the 0 stored at the start.
        CCmnLib().LoadCustomColorFromRegistory(platform::ProgramSettingsName(), now);
        EXPECT_EQ(now[0], 0u);
        // Chosen: the kind's colour and the custom colours are taken.
        dialog.m_chooseColor = [](COLORREF& color, COLORREF custom[16]) {
            // Slot 3 still holds 3, so the dialog loaded the stored colours before it called the
            // chooser.
            EXPECT_EQ(custom[3], 3u);
            color = 0x224466;
            custom[0] = 0xABCDEF;
            return true;
        };
        dialog.ChangeColor();
        EXPECT_EQ(dialog.Color(1), 0x224466u);
        EXPECT_TRUE(dialog.ApplyButton()->isEnabled());
        // The custom colours are stored as soon as the chooser is confirmed. The kind's own colour
        // waits for Apply, as the next check shows.
        CCmnLib().LoadCustomColorFromRegistory(platform::ProgramSettingsName(), now);
        EXPECT_EQ(now[0], 0xABCDEFu);
        EXPECT_EQ(c.m_uiLandColor, 0x111111u) << "nothing reaches the settings before apply";
        dialog.Apply();
        EXPECT_EQ(c.m_uiLandColor, 0x224466u);
        EXPECT_EQ(RedrawNotices(notices), 1);
        EXPECT_FALSE(dialog.ApplyButton()->isEnabled());
        // Defaults: one kind, then all.
        dialog.SetKind(12);
        dialog.ResetKind();
        // The contour kinds start at 7, so kind 12 is entry 5 of the contour defaults.
        EXPECT_EQ(dialog.Color(12), COLORREF(explorer::keys::kMapContourColors[5].defaultInt));
        dialog.ResetAll();
        EXPECT_EQ(dialog.Color(1), 0x40FF00u);
        EXPECT_EQ(dialog.Color(0), 0x0000FFu);
        // The resets were never applied, so rejecting drops them and the land colour keeps its
        // last applied value.
        dialog.reject();
        EXPECT_EQ(c.m_uiLandColor, 0x224466u) << "cancel keeps what was applied";
    }
    // OK without a change copies the same colours and still redraws.
    notices.clear();
    // A second dialog, opened on the colours the first one applied. The notices were cleared, so
    // the single redraw counted below is its own.
    CColorSettingDialog dialog(nullptr, doc_, 0);
    dialog.accept();
    EXPECT_EQ(c.m_uiLandColor, 0x224466u);
    EXPECT_EQ(RedrawNotices(notices), 1);
}

TEST_F(Settings, FontDialogPreviewsOnTheStoredLandColourAndWritesFontsAndColours)
{
    CMarivaneCtrl& c = doc_->m_ctrl;
    // COLORREF keeps red in the lowest byte and blue in the third, so 0x00FF00 is plain green, the
    // colour expected in the preview's corner.
    c.m_uiLandColor = 0x00FF00;
    CFontSettingDialog dialog(nullptr, doc_, 2);
    EXPECT_EQ(dialog.Kind(), 2);
    SaveShot(dialog, "font-dialog.png");
    // The preview gets the same size as the image, so the corner pixel checked is the preview's
    // own and not an area that render left alone.
    dialog.Preview()->resize(320, 80);
    QImage image(320, 80, QImage::Format_RGB32);
    dialog.Preview()->render(&image);
    EXPECT_EQ(QColor(image.pixel(1, 1)), QColor(0, 255, 0));
    // A face this machine lacks is named, with the face used instead.
    if (!QFontDatabase::families().contains(QStringLiteral("ＭＳ Ｐ明朝"))) {
        EXPECT_TRUE(dialog.SubstituteNote().contains(QStringLiteral("ＭＳ Ｐ明朝"))) << dialog.SubstituteNote().toStdString();
    }
    // Changes size, weight and colour together, so that one Apply shows each of them arriving in
    // its own field.
    dialog.m_chooseFont = [](QFont& font, QColor& color) {
        font.setPixelSize(21);
        font.setBold(false);
        color = QColor(1, 2, 3);
        return true;
    };
    dialog.ChangeFont();
    EXPECT_TRUE(dialog.IsModified());
    // The choice is still held by the dialog alone; the stored colour is the old white.
    EXPECT_EQ(c.m_uiFolderLabelColor, 0xFFFFFFu);
    QSignalSpy notices(doc_, &CMarivaneDoc::notice);
    dialog.Apply();
    // Red 1, green 2 and blue 3 become 0x030201, with red in the lowest byte.
    EXPECT_EQ(c.m_uiFolderLabelColor, 0x030201u);
    // A negative lfHeight gives the height of the characters in pixels, so a pixel size of 21 is
    // stored as -21. The weight 400 below is the normal one, as the chooser turned bold off.
    EXPECT_EQ(c.m_fontFolderLabel.lfHeight, -21);
    EXPECT_EQ(c.m_fontFolderLabel.lfWeight, 400);
    EXPECT_EQ(RedrawNotices(notices), 1);
    // Defaults come from the declared font texts.
    dialog.ResetAll();
    dialog.accept();
    // The dialog stands on kind 2, yet the position label's font is checked too: ResetAll is not
    // limited to the kind shown.
    EXPECT_EQ(c.m_fontPositionLabel.lfHeight, -16);
    EXPECT_EQ(c.m_fontFolderLabel.lfWeight, 700);
    // The face name is stored in the Japanese code page, not in UTF-8, so the expected text is
    // converted before the comparison.
    EXPECT_EQ(c.m_fontFolderLabel.lfFaceName, Sjis("ＭＳ Ｐ明朝"));
    EXPECT_EQ(c.m_uiLabelColor, 0xFFFF00u);
}

// ---- the elevation tile page ----

TEST(TileStore, BlockGeometryFollowsTheTilesRowsAndColumns)
{
    // 309 x 180: blocks 34 wide, rows of 50, 50, 50 and 30 pixels.
    const QSize area(309, 180);
    // Nine blocks make a row, and 309 / 9 gives a width of 34. Block 10 is thus row 1, column 1,
    // and block 35 is row 3, column 8, with its left edge at 8 * 34 = 272.
    EXPECT_EQ(tilestore::BlockRect(area, 0), QRect(0, 0, 34, 50));
    EXPECT_EQ(tilestore::BlockRect(area, 10), QRect(34, 50, 34, 50));
    EXPECT_EQ(tilestore::BlockRect(area, 35), QRect(272, 150, 34, 30));
    // Shifted by (10, 20) to show that BlockAt subtracts the map's own position, while BlockRect
    // above works from zero.
    const QRect map(10, 20, 309, 180);
    struct Case {
        QPoint point;
        int block;
    };
    // Less the offset, (43, 69) is (33, 49), the last pixel of block 0, and (44, 70) is (34, 50),
    // the first of block 10. Nine widths end at 306, so the last three columns of the 309 belong
    // to no block and give -1. Row 200 is just below the map.
    for (const Case& c : {Case{{10, 20}, 0}, Case{{43, 69}, 0}, Case{{44, 70}, 10}, Case{{10 + 305, 199}, 35},
                          Case{{10 + 306, 100}, -1}, Case{{9, 100}, -1}, Case{{100, 200}, -1}})
        EXPECT_EQ(tilestore::BlockAt(map, c.point), c.block) << c.point.x() << "," << c.point.y();
}

namespace {

// Adds two temporary folders to the settings fixture: one plays the set-up's tiles, the other is
// the user's folder that blocks are installed into.
class TilePage : public Settings {
protected:
    void SetUp() override
    {
        Settings::SetUp();
        source_ = maptest::NewFolder("tile-source");
        target_ = maptest::NewFolder("tile-target");
        // Just these three blocks exist in the source. Tests that need a missing one use another
        // number, such as 0 or 5.
        for (int t : {3, 16, 20}) maptest::WriteTile(source_, t, 30);
        doc_->m_ctrl.m_strHeightDataPath = target_;
    }
    // Builds the sheet on the contour page with its outside calls replaced. The chooser returns an
    // empty path, as a cancelled one does, so a test that needs a folder sets its own. The counter
    // is reached through the fixture, which outlives the sheet.
    std::unique_ptr<CPropertySheetSetting> Sheet()
    {
        auto sheet = std::make_unique<CPropertySheetSetting>(2, doc_);
        sheet->m_setupTiles = source_;
        sheet->m_releaseTiles = [this] { ++released_; };
        sheet->m_chooseFolder = [](const QString&, const std::string&) { return std::string(); };
        return sheet;
    }
    std::vector<std::string> Files(const std::string& folder)
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        // directory_iterator gives no fixed order, so the names are sorted to compare with a
        // written list.
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string source_, target_;
    // How often the sheet asked the map to let go of its tiles.
    int released_ = 0;
};

} // namespace

TEST_F(TilePage, InstallCopiesBothFilesAfterAskingAndDeleteRemovesThem)
{
    auto sheet = Sheet();
    CPropertyPageSetting4* page = sheet->ContourPage();
    EXPECT_FALSE(page->BlockMap()->Installed()[16]);
    // Cancel ends it; OK copies from the set-up's tiles.
    prompt_.answers = {platform::Answer::Cancel};
    page->ClickBlock(16);
    // The cancelled question leaves the folder empty, without even a partly written file.
    EXPECT_TRUE(Files(target_).empty());
    prompt_.answers = {platform::Answer::Ok};
    page->ClickBlock(16);
    // Block 16 is the tile e100n40. It needs its data and its index file, and after sorting .dat
    // comes before .idx.
    EXPECT_EQ(Files(target_), (std::vector<std::string>{"e100n40.dat", "e100n40.idx"}));
    EXPECT_TRUE(page->BlockMap()->Installed()[16]);
    SaveShot(*sheet, "settings-contour.png");
    EXPECT_TRUE(page->IsModified());
    EXPECT_EQ(released_, 1) << "the map lets go of the tiles before they change";
    CElevationTiles tiles;
    // Reads the copy back through the program's own tile reader, so the files are shown to be
    // usable and not merely present.
    tiles.OpenTiles(target_, "");
    EXPECT_EQ(tiles.Elevation(120, 20), 800);
    tiles.CloseTiles();
    // No keeps them; Yes deletes both.
    page->SetModified(false);
    prompt_.answers = {platform::Answer::No};
    page->ClickBlock(16);
    EXPECT_EQ(Files(target_).size(), 2u);
    // The mark was cleared just before, so this shows that a refused deletion does not set it
    // again.
    EXPECT_FALSE(page->IsModified());
    prompt_.answers = {platform::Answer::Yes};
    page->ClickBlock(16);
    // Both files go. An index left without its data file would not be seen by a check of the block
    // map alone.
    EXPECT_TRUE(Files(target_).empty());
    EXPECT_FALSE(page->BlockMap()->Installed()[16]);
    EXPECT_TRUE(page->IsModified());
    EXPECT_EQ(prompt_.messages.back().icon, platform::Icon::Question);
}

TEST_F(TilePage, CancellingACopyMidwayLeavesNothingOfTheBlock)
{
    auto sheet = Sheet();
    // Counts the progress calls. The first returns true and lets the copy go on, the second
    // returns false and stops it, by which time part of the block has been written.
    int calls = 0;
    sheet->m_progress = [&](int64_t done, int64_t total) {
        EXPECT_LE(done, total);
        return ++calls < 2;
    };
    // A block larger than one chunk of the copy.
    maptest::WriteTile(source_, 20, 30, {}, {});
    // Appends 3 << 20 = 3145728 zero bytes to the data file of block 20, so that the copy is long
    // enough to report progress again before it ends.
    std::ofstream(source_ + "/w020s10.dat", std::ios::app | std::ios::binary) << std::string(3 << 20, '\0');
    prompt_.answers = {platform::Answer::Ok};
    sheet->ContourPage()->ClickBlock(20);
    // Without this the test could pass on a copy that never started and so left nothing either.
    EXPECT_GE(calls, 2);
    EXPECT_TRUE(Files(target_).empty());
    EXPECT_FALSE(sheet->ContourPage()->IsModified());
}

TEST_F(TilePage, AHalfInstalledBlockIsOfferedForCopyAndTheSourceIsAskedWhenMissing)
{
    // The data file alone is not an installed block.
    fs::copy_file(source_ + "/e100n40.dat", target_ + "/e100n40.dat");
    auto sheet = Sheet();
    CPropertyPageSetting4* page = sheet->ContourPage();
    EXPECT_FALSE(page->BlockMap()->Installed()[16]);
    prompt_.answers = {platform::Answer::Ok};
    page->ClickBlock(16);
    // An installed block gets the yes or no question about deletion, so OK and Cancel show that
    // the page took the half block for one still to be copied.
    EXPECT_EQ(prompt_.messages.back().buttons, platform::Buttons::OkCancel) << "offered for copy";
    EXPECT_TRUE(page->BlockMap()->Installed()[16]);
    // A block the set-up did not build: the user picks a folder; a wrong one asks again.
    const std::string other = maptest::NewFolder("tile-other");
    maptest::WriteTile(other, 0, 12);
    // The chooser hands these out in order. target_ has no files for block 0 and must be turned
    // down; other holds them.
    std::vector<std::string> choices = {target_, other};
    sheet->m_chooseFolder = [&](const QString&, const std::string&) {
        std::string next = choices.front();
        choices.erase(choices.begin());
        return next;
    };
    prompt_.answers = {platform::Answer::Ok, platform::Answer::Ok};
    page->ClickBlock(0);
    EXPECT_TRUE(page->BlockMap()->Installed()[0]);
    // Both folders were used up, so the wrong one led to a second question and not to a failure.
    EXPECT_TRUE(choices.empty());
}

TEST_F(TilePage, NeverWritesTheProgramsOwnDataNorDeletesAFolder)
{
    // A directory where a tile's data file would be is left alone.
    fs::create_directories(target_ + "/e100n40.dat/keep");
    std::string error;
    // The folder bears the name of the block's data file. Remove has to report failure rather than
    // clear away a folder and what lies in it.
    EXPECT_EQ(tilestore::Remove(target_, 16, error), tilestore::Result::Failed);
    EXPECT_TRUE(fs::exists(target_ + "/e100n40.dat/keep"));
    // The program's data folder is never an install target.
    const std::string program = platform::ProgramDataFolder();
    EXPECT_FALSE(tilestore::IsUserFolder(program));
    EXPECT_FALSE(tilestore::IsUserFolder(program + "/map"));
    // The way back through ".." leads to the same folder, so a plain comparison of the texts would
    // not be enough to recognise it.
    EXPECT_FALSE(tilestore::IsUserFolder(program + "/map/../map/"));
    EXPECT_TRUE(tilestore::IsUserFolder(target_));
    // Install makes the same check itself, so calling it without the page is no way around it.
    // Block 16 exists in the source, so the target is the reason for the failure.
    EXPECT_EQ(tilestore::Install(source_, program + "/map-test", 16, {}, error), tilestore::Result::Failed);
    EXPECT_FALSE(fs::exists(program + "/map-test"));
    // A missing source fails without leaving anything.
    EXPECT_EQ(tilestore::Install(source_, target_, 5, {}, error), tilestore::Result::Failed);
    // Block 5 was never written to the source. What is left in the target is the folder made at
    // the top of this test, with no new file beside it.
    EXPECT_EQ(Files(target_), (std::vector<std::string>{"e100n40.dat"}));
}

TEST_F(TilePage, ClickingWhileASiteIsShownGoesUpToItsFolderFirst)
{
    const int site = sandbox_->Add(CMarivaneDoc::kFavoriteRoot, {"Site", "", 1, 10, 0, 0, 1, 10, 0, 0, 0, 1, 0, 0, 0});
    // Makes the site the current item, the state in which the click has to leave the site first.
    doc_->m_iCurrentItem = site;
    auto sheet = Sheet();
    QSignalSpy notices(doc_, &CMarivaneDoc::notice);
    // The copy itself is declined, as the test is about the notice sent when the block is clicked.
    prompt_.answers = {platform::Answer::Cancel};
    sheet->ContourPage()->ClickBlock(3);
    ASSERT_GE(notices.count(), 1);
    // The first notice must be the move up, with the site as its second argument; later ones are
    // not looked at.
    EXPECT_EQ(notices.at(0).at(0).toInt(), int(CMarivaneDoc::kUpFolder));
    EXPECT_EQ(notices.at(0).at(1).toInt(), site);
}

// ---- tip of the day, about box, help shortcuts ----

TEST_F(Settings, TipOfTheDayReadsTipsAndStoresTheStartOptionOnlyOnClose)
{
    const std::string folder = maptest::NewFolder("tips");
    const std::string path = folder + "/tips.txt";
    std::ofstream(path) << Sjis("; comment\n最初のヒント\n\n 飛ばす\n二番目のヒント\n");
    // Starts from 1, so that a stored 0 can only come from the dialog.
    platform::WriteSetting(platform::keys::kTipStartUp, 1);
    {
        CStartupTipDialog dialog(nullptr, path);
        EXPECT_EQ(dialog.TipText(), QStringLiteral("最初のヒント"));
        SaveShot(dialog, "tip-dialog.png");
        EXPECT_TRUE(dialog.StartupBox()->isChecked());
        // The constructor already took the first tip. The comment line, the blank line and the
        // line starting with a space are skipped, which leaves two tips in the file.
        dialog.ShowNextTip();
        EXPECT_EQ(dialog.TipText(), QStringLiteral("二番目のヒント"));
        dialog.ShowNextTip();
        EXPECT_EQ(dialog.TipText(), QStringLiteral("最初のヒント")) << "round again";
        dialog.StartupBox()->setChecked(false);
        // Escape ends in reject as well, so this stands for the key.
        dialog.reject();
    }
    EXPECT_EQ(platform::ReadSettingInt(platform::keys::kTipStartUp), 1) << "Escape stores nothing";
    {
        CStartupTipDialog dialog(nullptr, path);
        // The same unchecking as above; accept instead of reject is the whole difference between
        // the two blocks.
        dialog.StartupBox()->setChecked(false);
        dialog.accept();
    }
    EXPECT_EQ(platform::ReadSettingInt(platform::keys::kTipStartUp), 0);
    CStartupTipDialog missing(nullptr, folder + "/none.txt");
    EXPECT_EQ(missing.TipText().toStdString(), platform::LoadString(IDS_TIP_MISSING_FILE));
    EXPECT_FALSE(missing.NextButton()->isEnabled());
    // Damaged files: a directory, /dev/zero.
    CStartupTipDialog directory(nullptr, folder);
    // Here it matters that the constructor returns and leaves a text to show; which text it is
    // stays open.
    EXPECT_FALSE(directory.TipText().isEmpty());
    CStartupTipDialog zero(nullptr, "/dev/zero");
    EXPECT_FALSE(zero.TipText().isEmpty());
}

TEST_F(Settings, AboutBoxListsTheSectionsInOrderAndEachConverterModuleOnce)
{
    const QString text = CVersionDialog::BuildSystemText();
    // indexOf gives -1 for a missing heading, which is not greater than -1, so an absent heading
    // fails as well as one out of order. A first heading at position 0 passes.
    int last = -1;
    for (unsigned id : {IDS_ABOUT_SYSTEM_HEADING, IDS_ABOUT_LIBRARIES_HEADING, IDS_ABOUT_COMMON_HEADING,
                        IDS_ABOUT_COMPONENTS_HEADING, IDS_ABOUT_IMPORT_HEADING, IDS_ABOUT_EXPORT_HEADING}) {
        const int at = text.indexOf(QString::fromStdString(platform::LoadString(id)));
        EXPECT_GT(at, last) << id;
        last = at;
    }
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));
    // The event source and the manager are built beside the program, named by
    // the versioned files the program loads (an installation without the
    // development package has no plain .so links).
    const int components = text.indexOf(QString::fromStdString(platform::LoadString(IDS_ABOUT_COMPONENTS_HEADING)));
    // The search starts at the heading, so a mention further up does not count. The closing "\r\n"
    // makes the name end its line, with nothing after the version.
    EXPECT_GT(text.indexOf(QStringLiteral("/libmarvsrc.so." MARIVANE_SOVERSION "\r\n"), components), components);
    EXPECT_GT(text.indexOf(QStringLiteral("/libmarvmng.so." MARIVANE_SOVERSION "\r\n"), components), components);
    EXPECT_GT(text.indexOf(QStringLiteral("/libqvofile.so." MARIVANE_SOVERSION "\r\n")), 0);
    const std::vector<std::string> modules = CVersionDialog::ConverterModules(1);
    // Fatal, because front is called on the list below.
    ASSERT_FALSE(modules.empty()) << "the converter plug-in is built beside the tests";
    // Holds for each path, so two classes in one module must have been merged into a single entry.
    for (const std::string& m : modules) EXPECT_EQ(std::count(modules.begin(), modules.end(), m), 1);
    // The same module has to offer both directions for this count to hold.
    EXPECT_EQ(text.count(QString::fromStdString(modules.front())), 2) << "once for import, once for export";
    EXPECT_TRUE(CVersionDialog::FreeMemoryText().endsWith(QStringLiteral(" KB")));
    EXPECT_EQ(CVersionDialog::FreeDiskText("/no/such/folder").toStdString(), platform::LoadString(IDS_ABOUT_UNAVAILABLE));
    CVersionDialog dialog;
    SaveShot(dialog, "about-dialog.png");
    EXPECT_TRUE(dialog.VersionText().startsWith(QStringLiteral("Version ")));
}

TEST_F(Settings, HelpShortcutsOpenWebMailAndCallAddressesOnly)
{
    const std::string folder = maptest::NewFolder("shortcuts");
    struct Case {
        const char* content;
        bool valid;
    };
    // Covers both kinds of line end, two allowed schemes, two refused ones and a file without an
    // address line.
    const Case cases[] = {
        {"[InternetShortcut]\nURL=https://example.org/x\n", true},
        {"[InternetShortcut]\r\nURL=mailto:someone@example.org\r\n", true},
        {"[InternetShortcut]\nURL=file:///etc/passwd\n", false},
        {"[InternetShortcut]\nURL=javascript:alert(1)\n", false},
        {"[InternetShortcut]\n", false},
    };
    for (const Case& c : cases) {
        // The unnamed stream closes at the end of this statement, so the text is on disk before it
        // is read. Truncating removes the previous case's content.
        std::ofstream(folder + "/x.URL", std::ios::trunc) << c.content;
        EXPECT_EQ(helpshortcuts::ReadShortcut(folder + "/x.URL").isValid(), c.valid) << c.content;
    }
    // A folder cannot be opened as a file and gives an invalid address, not an error the caller
    // must handle.
    EXPECT_FALSE(helpshortcuts::ReadShortcut(folder).isValid());
    EXPECT_FALSE(helpshortcuts::ReadShortcut("/dev/zero").isValid());
    // The program's own shortcuts; an opener that fails gives the stop message.
    QUrl opened;
    // The opener keeps the address and returns true through the comma expression, so no mail
    // program starts.
    EXPECT_TRUE(helpshortcuts::Open(helpshortcuts::kMail, [&](const QUrl& url) { return opened = url, true; }));
    EXPECT_EQ(opened.scheme(), QStringLiteral("mailto"));
    EXPECT_FALSE(helpshortcuts::Open(helpshortcuts::kHomePage, [](const QUrl&) { return false; }));
    // Exactly one message: the mail shortcut that opened raised none, and the failed home page
    // raised a single one.
    ASSERT_EQ(prompt_.messages.size(), 1u);
    EXPECT_EQ(prompt_.messages[0].icon, platform::Icon::Error);
    EXPECT_EQ(prompt_.messages[0].text, platform::LoadString(IDS_HELP_HOME_PAGE_FAILED));
}
