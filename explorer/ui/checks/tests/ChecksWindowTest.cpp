// The site checks as the user meets them in the window: the Edit menu's
// check on the view with the focus, the zone question after a marker moves
// on the map, the import wizard's zone box and the notice of newer
// time-zone data, on the offscreen platform with the program's own rules
// file and zone lookup.
#include "astro/DstFromZones.h"
#include "astro/DstRecord.h"
#include "astro/TimeEx.h"
#include "astro/ZoneMap.h"
#include "explorer/core/MarivaneDoc.h"
#include "explorer/core/SettingKeys.h"
#include "explorer/resources/ResourceChecks.h"
#include "explorer/resources/ResourceFrame.h"
#include "explorer/resources/ResourceWizard.h"
#include "explorer/resources/StringTableWizard.h"
#include "explorer/ui/checks/AttachChecks.h"
#include "explorer/ui/checks/SiteCheckDialog.h"
#include "explorer/ui/checks/SiteWorld.h"
#include "explorer/ui/frame/ExplorerViews.h"
#include "explorer/ui/frame/LeftView.h"
#include "explorer/ui/frame/MainFrame.h"
#include "explorer/ui/frame/tests/StartedExplorer.h"
#include "explorer/ui/map/MapView.h"
#include "explorer/ui/map/MapWnd.h"
#include "explorer/ui/views/MarivaneView.h"
#include "explorer/ui/views/SiteListModel.h"
#include "explorer/ui/wizard/FileConvartManager.h"
#include "explorer/ui/wizard/WizardFileConvart.h"
#include "platform/CodePage.h"
#include "platform/Paths.h"
#include "platform/Prompt.h"
#include "platform/SettingKeys.h"
#include "platform/Strings.h"
#include "sitefile/LocationFile.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using explorertest::Sjis;
using Kinds = std::multiset<sitecheck::Kind>;

struct Place {
    const char* name;
    double lon, lat;
    int elevation;
    int timeDifference; // seconds east
};

// Tokyo is right; Havana keeps UTC and no rule; Kitt Peak lost its
// longitude's sign on the way in; the last one is in the middle of the Atlantic.
const Place kPlaces[] = {
    {"Tokyo", 139.7594, 35.6833, 40, 9 * 3600},
    {"Havana", -82.38, 23.13, 50, 0},
    {"Kitt Peak", 111.5967, 31.9583, 300, -7 * 3600},
    {"Atlantic", -30.0, 0.5, 0, -2 * 3600},
};

class ChecksWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        explorer_ = std::make_unique<explorertest::StartedExplorer>("checks-window");
        ASSERT_TRUE(explorer_->Started());
        CSiteWorld::Shared().Reset();
        if (!CSiteWorld::Shared().OpenZones())
            GTEST_SKIP() << "no zone lookup: " << CSiteWorld::Shared().ZoneError();
        doc_ = explorer_->Doc();
        const int folder = Add(CMarivaneDoc::kFavoriteRoot, true, "A", {});
        for (const Place& p : kPlaces) Add(folder, false, p.name, p);
        doc_->OnFileSaveAll();
        doc_->OpenFiles(CMarivaneDoc::kOpenAfterOpen);
        frame_ = std::make_unique<CMainFrame>(doc_, nullptr, false);
        AttachViews(*frame_, doc_);
        map_ = AttachMap(*frame_, doc_);
        AttachChecks(*frame_, doc_);
        list_ = frame_->findChild<CMarivaneView*>();
        frame_->resize(1000, 700);
        frame_->show();
        QApplication::setActiveWindow(frame_.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame_.get()));
    }
    void TearDown() override
    {
        frame_.reset();
        explorer_.reset();
        CSiteWorld::Shared().Reset();
    }

    int Add(int folder, bool isFolder, const std::string& name, const Place& p)
    {
        const int item = doc_->InsertNewItem(isFolder, folder);
        CLocationData data = doc_->GetItem(item)->m_Data;
        data.m_strName1 = Sjis(name);
        if (!isFolder) {
            data.m_Position.Set(p.lon, p.lat, p.elevation);
            sitecheck::SetSiteTimeDifference(data, p.timeDifference);
            data.m_iDstCode = 0;
        }
        EXPECT_TRUE(doc_->SetItemData(item, data));
        return item;
    }
    int ItemAt(const std::string& path)
    {
        int item = CMarivaneDoc::kFavoriteRoot;
        size_t from = 0;
        for (;;) {
            const size_t slash = path.find('/', from);
            const std::string name = path.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
            int next = -1;
            for (int c : doc_->ChildItems(item))
                if (platform::Cp932ToUtf8Lossy(doc_->GetItem(c)->m_Data.m_strName1) == name) next = c;
            item = next;
            if (item < 0 || slash == std::string::npos) return item;
            from = slash + 1;
        }
    }
    // The site as the favourites file holds it after a save.
    CLocationData Saved(const std::string& path)
    {
        doc_->OnFileSaveAll();
        CLocationData data(CLocationFile::GetNoteSize());
        const int item = ItemAt(path);
        CLocationFile file;
        std::string name = doc_->Path(CLocationFile::typeFavorite);
        CLocationDataPtr ptr;
        if (item < 0 ||
            !(file.Open(name, CLocationFile::typeFavorite, CLocationFile::modeReadCopy) & CLocationFile::resultOpen) ||
            !file.ReadData(doc_->GetItem(item)->m_Ptr.m_iRecord, &data, &ptr))
            ADD_FAILURE() << "cannot read " << path;
        file.Close(0, 0);
        return data;
    }
    void Menu(unsigned id)
    {
        frame_->UpdateActions();
        QAction* action = frame_->Action(id);
        ASSERT_TRUE(action->isEnabled()) << id;
        action->trigger();
        QCoreApplication::processEvents();
    }
    CSiteCheckDialog* Dialog() { return frame_->findChild<CSiteCheckDialog*>(); }
    // The findings of the open dialog by site name (elevations left out: the
    // program's tiles may or may not be installed).
    std::map<std::string, Kinds> Findings()
    {
        std::map<std::string, Kinds> found;
        for (const auto& row : Dialog()->Rows()) {
            if (row.finding.kind == sitecheck::Kind::Elevation) continue;
            found[platform::Cp932ToUtf8Lossy(doc_->GetItem(row.item)->m_Data.m_strName1)].insert(row.finding.kind);
        }
        return found;
    }
    QTreeWidgetItem* Line(const std::string& site, sitecheck::Kind kind)
    {
        CSiteCheckDialog* d = Dialog();
        for (int i = 0; i < d->List()->topLevelItemCount(); ++i) {
            QTreeWidgetItem* line = d->List()->topLevelItem(i);
            const auto& row = d->Rows()[size_t(line->data(0, Qt::UserRole).toInt())];
            if (row.finding.kind == kind &&
                platform::Cp932ToUtf8Lossy(doc_->GetItem(row.item)->m_Data.m_strName1) == site)
                return line;
        }
        ADD_FAILURE() << "no finding " << sitecheck::KindName(kind) << " for " << site;
        return nullptr;
    }
    int ZoneCode(double lon, double lat)
    {
        const auto zone = CSiteWorld::Shared().Find(lon, lat);
        return zone ? zone->code : -1;
    }

    platform::ScriptedPrompt prompt_;
    platform::ScopedPrompt scope_{prompt_};
    std::unique_ptr<explorertest::StartedExplorer> explorer_;
    CMarivaneDoc* doc_ = nullptr;
    std::unique_ptr<CMainFrame> frame_;
    CMapView* map_ = nullptr;
    CMarivaneView* list_ = nullptr;
};

// The command checks the folder the tree has, lists what is wrong with what
// the check expected, and writes only the fixes the user ticks.
TEST_F(ChecksWindow, TheEditMenuChecksTheTreesFolderAndWritesOnlyTheTickedFixes)
{
    frame_->LeftView()->SelectItem(ItemAt("A"));
    frame_->LeftView()->setFocus();
    QCoreApplication::processEvents();
    Menu(ID_EDIT_CHECK_SITES);
    CSiteCheckDialog* dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->SitesChecked(), 4);
    const std::map<std::string, Kinds> expected = {
        {"Havana", {sitecheck::Kind::TimeDifference, sitecheck::Kind::Rule}},
        {"Kitt Peak", {sitecheck::Kind::LongitudeSign}},
        {"Atlantic", {sitecheck::Kind::Sea}},
    };
    EXPECT_EQ(Findings(), expected);
    // Each line names the zone and the expected value.
    QTreeWidgetItem* time = Line("Havana", sitecheck::Kind::TimeDifference);
    ASSERT_NE(time, nullptr);
    EXPECT_TRUE(time->text(2).contains(QStringLiteral("America/Havana"))) << time->text(2).toStdString();
    EXPECT_TRUE(time->text(3).contains(QStringLiteral("UTC-05:00"))) << time->text(3).toStdString();
    EXPECT_FALSE(dialog->ApplyButton()->isEnabled()) << "nothing is ticked at first";

    // Tick the Havana offset (Space on the line) and the Kitt Peak sign, leave Havana's rule.
    dialog->List()->setCurrentItem(time);
    dialog->List()->setFocus();
    QTest::keyClick(dialog->List(), Qt::Key_Space);
    EXPECT_EQ(time->checkState(0), Qt::Checked);
    Line("Kitt Peak", sitecheck::Kind::LongitudeSign)->setCheckState(0, Qt::Checked);
    ASSERT_TRUE(dialog->ApplyButton()->isEnabled());
    QTest::mouseClick(dialog->ApplyButton(), Qt::LeftButton);
    const CLocationData havana = Saved("A/Havana");
    EXPECT_EQ(sitecheck::SiteTimeDifference(havana), -5 * 3600);
    EXPECT_EQ(havana.m_iDstCode, 0) << "the rule was not ticked";
    EXPECT_NEAR(Saved("A/Kitt Peak").m_Position.GetLongitude(), -111.5967, 1e-3);
    const CLocationData tokyo = Saved("A/Tokyo");
    EXPECT_NEAR(tokyo.m_Position.GetLongitude(), 139.7594, 1e-3);
    EXPECT_EQ(sitecheck::SiteTimeDifference(tokyo), 9 * 3600);
    EXPECT_FALSE(dialog->ApplyButton()->isEnabled());

    // The rule afterwards: the same dialog, the same document.
    Line("Havana", sitecheck::Kind::Rule)->setCheckState(0, Qt::Checked);
    QTest::mouseClick(dialog->ApplyButton(), Qt::LeftButton);
    EXPECT_EQ(Saved("A/Havana").m_iDstCode, ZoneCode(-82.38, 23.13));
    EXPECT_GE(ZoneCode(-82.38, 23.13), 3);

    // Return on a finding selects its site in the tree.
    dialog->List()->setCurrentItem(Line("Atlantic", sitecheck::Kind::Sea));
    dialog->List()->setFocus();
    QTest::keyClick(dialog->List(), Qt::Key_Return);
    EXPECT_EQ(frame_->LeftView()->CurrentItem(), ItemAt("A/Atlantic"));

    // A second run finds only what was left.
    frame_->LeftView()->SelectItem(ItemAt("A"));
    frame_->LeftView()->setFocus();
    Menu(ID_EDIT_CHECK_SITES);
    ASSERT_NE(Dialog(), nullptr);
    EXPECT_EQ(Findings(), (std::map<std::string, Kinds>{{"Atlantic", {sitecheck::Kind::Sea}}}));
}

// With the focus in the list, the command checks the entries selected there.
TEST_F(ChecksWindow, WithTheFocusInTheListItsSelectionIsChecked)
{
    frame_->LeftView()->SelectItem(ItemAt("A"));
    QCoreApplication::processEvents();
    frame_->SetRightPane(3);
    list_->SelectItem(ItemAt("A/Tokyo"));
    list_->SelectionModel()->select(list_->Model()->index(3, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    list_->ActiveView()->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(list_->SelectedItems().size(), 2u);
    Menu(ID_EDIT_CHECK_SITES);
    ASSERT_NE(Dialog(), nullptr);
    EXPECT_EQ(Dialog()->SitesChecked(), 2);
    EXPECT_EQ(Findings(), (std::map<std::string, Kinds>{{"Atlantic", {sitecheck::Kind::Sea}}}));
}

// Files opened again behind the dialog: its findings named entries that are
// gone, so it goes rather than fix whatever now has their numbers.
TEST_F(ChecksWindow, TheDialogGoesWhenTheFilesAreOpenedAgain)
{
    frame_->LeftView()->SelectItem(ItemAt("A"));
    frame_->LeftView()->setFocus();
    Menu(ID_EDIT_CHECK_SITES);
    QPointer<CSiteCheckDialog> dialog = Dialog();
    ASSERT_FALSE(dialog.isNull());
    ASSERT_FALSE(dialog->Rows().empty());
    doc_->OpenFiles(CMarivaneDoc::kOpenAfterOpen);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog.isNull() || (!dialog->isVisible() && dialog->Rows().empty()));
    EXPECT_EQ(sitecheck::SiteTimeDifference(Saved("A/Havana")), 0);
}

// A marker dropped where the zone keeps another clock brings a second
// question naming the zone; its answer decides the offset and rule, the
// position is written either way. Where the clock is the same, one question.
TEST_F(ChecksWindow, AMarkerMovedIntoAnotherZoneAsksWhetherToTakeItsClock)
{
    struct Row {
        const char* what;
        double lon, lat;
        std::vector<platform::Answer> answers;
        size_t questions;
        int timeDifference;
    } rows[] = {
        {"to Seoul: the same clock", 126.98, 37.57, {platform::Answer::Yes}, 1, 9 * 3600},
        {"to Beijing, taken", 116.40, 39.90, {platform::Answer::Yes, platform::Answer::Yes}, 2, 8 * 3600},
        {"to Beijing, declined", 116.40, 39.90, {platform::Answer::Yes, platform::Answer::No}, 2, 9 * 3600},
    };
    doc_->m_ctrl.m_dMagnify = 1;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Tokyo back where it was, selected in the tree: the map shows it.
        const int tokyo = ItemAt("A/Tokyo");
        CLocationData reset = doc_->GetItem(tokyo)->m_Data;
        reset.m_Position.Set(kPlaces[0].lon, kPlaces[0].lat, kPlaces[0].elevation);
        sitecheck::SetSiteTimeDifference(reset, 9 * 3600);
        ASSERT_TRUE(doc_->SetItemData(tokyo, reset));
        frame_->LeftView()->SelectItem(tokyo);
        QCoreApplication::processEvents();
        ASSERT_EQ(frame_->RightPaneMode(), 5);
        CMainMapWnd& wnd = *map_->MapWnd();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                if (wnd.RedrawNeeded()) wnd.repaint();
                return !wnd.RedrawNeeded() && wnd.Thread().IsIdle();
            },
            60000));
        int mx = 0, my = 0, tx = 0, ty = 0;
        ASSERT_TRUE(wnd.SelectedMarkerPixel(&mx, &my));
        ASSERT_TRUE(wnd.Projection().LonLatToPixel(row.lon, row.lat, &tx, &ty));
        // The drop lands within a pixel or two: how many degrees that is
        // depends on the pane's size at x1.
        double lon0 = 0, lat0 = 0, lon1 = 0, lat1 = 0;
        ASSERT_TRUE(wnd.Projection().PixelToLonLat(tx, ty, &lon0, &lat0));
        ASSERT_TRUE(wnd.Projection().PixelToLonLat(tx + 1, ty + 1, &lon1, &lat1));
        const double pixel = 2 * std::max(std::abs(lon1 - lon0), std::abs(lat1 - lat0)) + 0.05;
        prompt_.messages.clear();
        prompt_.answers.assign(row.answers.begin(), row.answers.end());
        // The user drags the marker there.
        QTest::mousePress(&wnd, Qt::LeftButton, {}, QPoint(mx, my));
        QMouseEvent move(QEvent::MouseMove, QPointF(tx, ty), wnd.mapToGlobal(QPointF(tx, ty)), Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(&wnd, &move);
        QTest::mouseRelease(&wnd, Qt::LeftButton, {}, QPoint(tx, ty));
        ASSERT_TRUE(QTest::qWaitFor([&] { return prompt_.messages.size() >= 1 && prompt_.answers.empty(); }, 5000));
        QTest::qWait(20);
        ASSERT_EQ(prompt_.messages.size(), row.questions);
        if (row.questions == 2) {
            EXPECT_NE(prompt_.messages[1].text.find("Asia/Shanghai"), std::string::npos) << prompt_.messages[1].text;
            EXPECT_EQ(prompt_.messages[1].buttons, platform::Buttons::YesNo);
        }
        const CLocationData saved = Saved("A/Tokyo");
        EXPECT_NEAR(saved.m_Position.GetLongitude(), row.lon, pixel);
        EXPECT_NEAR(saved.m_Position.GetLatitude(), row.lat, pixel);
        EXPECT_EQ(sitecheck::SiteTimeDifference(saved), row.timeDifference);
    }
}

// The notice of newer time-zone data comes once per release, and its button
// rebuilds the rules with marivane-cli in the background.
TEST_F(ChecksWindow, NewerTzdataIsOfferedOnceAndItsUpdateRebuildsTheRules)
{
    namespace fs = std::filesystem;
    // The machine's zoneinfo under a newer release's name.
    const fs::path tzdir = explorer_->Root() / "zoneinfo";
    fs::create_directories(tzdir);
    for (const auto& entry : fs::directory_iterator("/usr/share/zoneinfo")) {
        if (entry.path().filename() == "tzdata.zi" || entry.path().filename() == "+VERSION") continue;
        fs::create_symlink(entry.path(), tzdir / entry.path().filename());
    }
    std::ofstream(tzdir / "tzdata.zi") << "# version 2999z\n";
    const std::string rules = CTimeEx::GetDefaultDstFileName();
    ASSERT_EQ(rules, dstrecord::ShippedRulesFile());

    // A missing tool: the user hears why, the button stays.
    QWidget* notice = OfferTzdataUpdate(*frame_, doc_, rules, tzdir.string(), "/nonexistent/marivane-cli");
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->parentWidget(), frame_->statusBar());
    EXPECT_EQ(OfferTzdataUpdate(*frame_, doc_, rules, tzdir.string(), "/nonexistent/marivane-cli"), nullptr)
        << "offered once per release";
    auto* update = notice->findChild<QPushButton*>(QStringLiteral("TzdataUpdate"));
    ASSERT_NE(update, nullptr);
    ASSERT_TRUE(notice->findChild<QLabel*>(QStringLiteral("TzdataText"))->text().contains(QStringLiteral("2999z")));
    QTest::mouseClick(update, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !prompt_.messages.empty(); }, 10000));
    EXPECT_EQ(prompt_.messages[0].icon, platform::Icon::Exclamation);
    EXPECT_TRUE(update->isEnabled());
    delete notice;

    // The real tool, on a release not offered yet.
    std::ofstream(tzdir / "tzdata.zi") << "# version 3000a\n";
    setenv("TZDIR", tzdir.c_str(), 1);
    notice = OfferTzdataUpdate(*frame_, doc_, rules, tzdir.string(), MARIVANE_CLI_PATH);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(platform::ReadSettingString(explorer::keys::kStateTzdataOffered), "3000a");
    update = notice->findChild<QPushButton*>(QStringLiteral("TzdataUpdate"));
    const size_t codes = CTimeEx::GetDaylightSavingTimeDataList().size();
    prompt_.messages.clear();
    QTest::mouseClick(update, Qt::LeftButton);
    EXPECT_FALSE(update->isEnabled()) << "the window goes on while the rules are rebuilt";
    const bool done = QTest::qWaitFor([&] { return update->isHidden() || !prompt_.messages.empty(); }, 120000);
    unsetenv("TZDIR");
    ASSERT_TRUE(done);
    ASSERT_TRUE(prompt_.messages.empty()) << prompt_.messages[0].text;
    const std::string rebuilt = CTimeEx::GetDefaultDstFileName();
    EXPECT_EQ(rebuilt, platform::JoinPath(platform::UserDataFolder(), dstrecord::kFileName));
    dstzones::ZoneList list;
    ASSERT_TRUE(dstzones::ReadZoneList(dstzones::ZonesFileFor(rebuilt), list));
    EXPECT_EQ(list.tzdata, "3000a");
    EXPECT_EQ(dstzones::NewerTzdata(rebuilt, tzdir.string()), "");
    // The program converts with the rebuilt table, every code still there.
    EXPECT_GE(CTimeEx::GetDaylightSavingTimeDataList().size(), codes);
    EXPECT_TRUE(notice->findChild<QLabel*>(QStringLiteral("TzdataText"))->text().contains(QString::fromStdString(rebuilt)));
}

// The wizard's box: an import from a format without rules takes each site's
// zone; the box is there only for such formats.
TEST_F(ChecksWindow, TheWizardsZoneBoxGivesImportedSitesTheirZone)
{
    RegisterWizardStrings();
    const std::string csv = (explorer_->Root() / "in.csv").string();
    std::ofstream(csv) << "name1,latitude,longitude\r\nHavana,23.13,-82.38\r\n";
    for (const bool tick : {false, true}) {
        SCOPED_TRACE(tick);
        CFileConvartManager manager(1, doc_, frame_->LeftView(), nullptr, {MARVFCNV_PLUGIN_DIR});
        CWizardFileConvart w(1, doc_, &manager);
        w.show();
        w.page(0)->findChild<QRadioButton*>(QStringLiteral("IDC_WIZ_BASE_FAVORITE"))->setChecked(true);
        w.next();
        auto* formats = w.page(1)->findChild<QListWidget*>(QStringLiteral("IDC_WIZ_FORMAT_LIST"));
        // JSON carries its rules: no box.
        formats->setCurrentItem(formats->findItems(QStringLiteral("JSON 形式 (Marivane)"), Qt::MatchExactly).value(0));
        w.next();
        auto* box = w.page(2)->findChild<QCheckBox*>(QStringLiteral("IDC_WIZ_ZONES_FROM_POSITION"));
        ASSERT_NE(box, nullptr);
        EXPECT_FALSE(box->isEnabled());
        w.back();
        formats->setCurrentItem(formats->findItems(QStringLiteral("CSV 形式(テキスト)"), Qt::MatchExactly).value(0));
        w.next();
        ASSERT_TRUE(box->isEnabled());
        box->setChecked(tick);
        w.page(2)->findChild<QLineEdit*>(QStringLiteral("IDC_WIZ_FILE_NAME"))->setText(QString::fromStdString(csv));
        w.page(2)->findChild<QLineEdit*>(QStringLiteral("IDC_WIZ_FOLDER_NAME"))->setText(tick ? "zoned" : "plain");
        w.next();
        ASSERT_EQ(w.currentId(), 3);
        auto* last = static_cast<CWizardFileConvartPage4*>(w.page(3));
        ASSERT_TRUE(QTest::qWaitFor([&] { return last->IsFinished(); }, 30000));
        const CLocationData havana = Saved(std::string(tick ? "zoned" : "plain") + "/Havana");
        if (tick) {
            EXPECT_EQ(sitecheck::SiteTimeDifference(havana), -5 * 3600);
            EXPECT_EQ(havana.m_iDstCode, ZoneCode(-82.38, 23.13));
            EXPECT_EQ(manager.ZonesTaken(), 1);
        } else {
            EXPECT_EQ(manager.ZonesTaken(), -1);
            EXPECT_NE(sitecheck::SiteTimeDifference(havana), -5 * 3600);
        }
    }
}

} // namespace
