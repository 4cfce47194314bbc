// Sending and GPS in the window, the way the user goes: the settings sheet's
// send page with its buttons, the property bar's send button and its menu, and
// Edit > New Site from GPS, against a real indiserver with the simulators and
// gpsd fed by gpsfake, started by the tests on loopback ports.
#include "explorer/core/MarivaneDoc.h"
#include "explorer/resources/ResourceFrame.h"
#include "explorer/resources/ResourceSend.h"
#include "explorer/ui/frame/ExplorerViews.h"
#include "explorer/ui/frame/LeftView.h"
#include "explorer/ui/frame/MainFrame.h"
#include "explorer/ui/frame/SendMenu.h"
#include "explorer/ui/frame/tests/StartedExplorer.h"
#include "explorer/ui/settings/PropertySheetSetting.h"
#include "explorer/ui/settings/SendTargetsPage.h"
#include "explorer/ui/settings/SettingsCommands.h"
#include "explorer/ui/views/PropertyBar.h"
#include "platform/CodePage.h"
#include "platform/Prompt.h"
#include "platform/Strings.h"
#include "send/tests/TestPeers.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

using explorertest::Sjis;

constexpr const char* kMount = "Telescope Simulator";
constexpr const char* kGps = "GPS Simulator";

// Runs step on the next modal dialog of type T once it shows (the dialog's
// exec() is running then); the step clicks and types as the user would.
template <typename T>
void WhenShown(std::function<void(T*)> step)
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, step] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        step(dialog);
    });
    timer->start();
}

void Type(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    // Key presses with their text (QTest's own spelling knows ASCII only).
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
        QApplication::sendEvent(edit, &release);
    }
}

// Nobeyama: 35°56.4' N 138°28.6' E, 1350 m.
std::string NobeyamaLog()
{
    std::string log;
    for (int i = 0; i < 20; ++i) {
        char t[16];
        std::snprintf(t, sizeof t, "1200%02d.00", i);
        log += sendtest::Nmea(std::string("GPRMC,") + t + ",A,3556.4000,N,13828.6000,E,0.0,0.0,150125,,,A");
        log += sendtest::Nmea(std::string("GPGGA,") + t + ",3556.4000,N,13828.6000,E,1,08,0.9,1350.0,M,36.0,M,,");
    }
    return log;
}

class SendWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        explorer_ = std::make_unique<explorertest::StartedExplorer>("send-window");
        ASSERT_TRUE(explorer_->Started());
        // The program's own language (the peers' helpers chose English).
        platform::SetLanguage(platform::kLanguageJapanese);
        doc_ = explorer_->Doc();
        folder_ = doc_->AddItem(1, CMarivaneDoc::kFavoriteRoot, -1, -1);
        doc_->GetItem(folder_)->m_Data.m_strName1 = Sjis("Chile");
        ASSERT_EQ(doc_->UpdateItem(folder_), 1);
        site_ = doc_->AddItem(0, folder_, -1, -1);
        CLocationData& d = doc_->GetItem(site_)->m_Data;
        d.m_strName1 = Sjis("Paranal");
        // 24°37'38" S 70°24'15" W, 2635 m, UTC-4 without daylight-saving time.
        d.m_Position.Set(0, 70, 24, 15, 0, 24, 37, 38, 2635);
        d.m_iTimeDifferencePlus = 0;
        d.m_iTimeDifferenceH = 4;
        d.m_iDstCode = 0;
        ASSERT_EQ(doc_->UpdateItem(site_), 1);
        frame_ = std::make_unique<CMainFrame>(doc_, nullptr, false);
        AttachViews(*frame_, doc_);
        AttachSettings(*frame_, doc_, nullptr);
        send_ = AttachSendMenu(*frame_, doc_);
        frame_->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        frame_.reset();
        explorer_.reset();
        platform::SetLanguage(platform::kLanguageEnglish);
    }
    void Select(int item)
    {
        frame_->LeftView()->SelectItem(item);
        QCoreApplication::processEvents();
    }
    CPropertyBar* Bar() const { return frame_->findChild<CPropertyBar*>(); }

    platform::ScriptedPrompt prompt_;
    platform::ScopedPrompt scope_{prompt_};
    std::unique_ptr<explorertest::StartedExplorer> explorer_;
    CMarivaneDoc* doc_ = nullptr;
    std::unique_ptr<CMainFrame> frame_;
    CSendController* send_ = nullptr;
    int folder_ = -1, site_ = -1;
};

TEST_F(SendWindow, TheSettingsPageAddsTestsChangesAndRemovesTargetsWhereTheCommandLineFindsThem)
{
    sendtest::IndiServer server;
    ASSERT_TRUE(server.Start({"indi_simulator_telescope"})) << server.Log();
    const QString mount = QStringLiteral("127.0.0.1:%1/%2").arg(server.Port()).arg(QString::fromLatin1(kMount));
    bool done = false;
    QString testMessage;
    // Settings (Ctrl+E), the send page, then its buttons; each dialog runs
    // while its button's click lasts.
    WhenShown<CPropertySheetSetting>([&](CPropertySheetSetting* sheet) {
        CPropertyPageSendTargets* page = sheet->SendPage();
        sheet->Tabs()->setCurrentWidget(page);
        EXPECT_EQ(page->List()->topLevelItemCount(), 0);
        EXPECT_FALSE(page->TestButton()->isEnabled());
        // A bad address is refused with its reason and the dialog stays; then a good one.
        WhenShown<CSendTargetDialog>([&](CSendTargetDialog* dialog) {
            dialog->KindList()->setCurrentIndex(0);
            Type(dialog->AddressField(), QStringLiteral("127.0.0.1:99999/Mount"));
            Type(dialog->NameField(), QStringLiteral("望遠鏡"));
            QTest::keyClick(dialog->NameField(), Qt::Key_Return);
            EXPECT_TRUE(dialog->isVisible());
            Type(dialog->AddressField(), mount);
            QTest::keyClick(dialog->NameField(), Qt::Key_Return);
            EXPECT_FALSE(dialog->isVisible());
        });
        QTest::mouseClick(page->AddButton(), Qt::LeftButton);
        EXPECT_EQ(page->List()->topLevelItemCount(), 1);
        // Stellarium under the same name is refused; a name of its own is taken.
        WhenShown<CSendTargetDialog>([&](CSendTargetDialog* second) {
            second->KindList()->setCurrentIndex(2);
            Type(second->AddressField(), QStringLiteral("http://192.0.2.7:8090"));
            EXPECT_TRUE(second->NoteLabel()->isVisible()); // it leaves this computer
            Type(second->NameField(), QStringLiteral("望遠鏡"));
            QTest::keyClick(second->NameField(), Qt::Key_Return);
            EXPECT_TRUE(second->isVisible());
            Type(second->NameField(), QStringLiteral("planetarium"));
            QTest::keyClick(second->NameField(), Qt::Key_Return);
        });
        QTest::mouseClick(page->AddButton(), Qt::LeftButton);
        ASSERT_EQ(page->List()->topLevelItemCount(), 2);
        // Test the mount: it is found and nothing is written.
        page->List()->setCurrentItem(page->List()->topLevelItem(0));
        QSignalSpy tested(page, &CPropertyPageSendTargets::testFinished);
        QTest::mouseClick(page->TestButton(), Qt::LeftButton);
        EXPECT_TRUE(tested.wait(15000));
        testMessage = page->LastTestMessage();
        // Apply stores both; then delete the second (Yes) and OK.
        EXPECT_TRUE(sheet->ApplyButton()->isEnabled());
        QTest::mouseClick(sheet->ApplyButton(), Qt::LeftButton);
        EXPECT_EQ(sitesend::LoadTargets().size(), 2u);
        page->List()->setCurrentItem(page->List()->topLevelItem(1));
        prompt_.answers.push_back(platform::Answer::Yes);
        QTest::mouseClick(page->RemoveButton(), Qt::LeftButton);
        sheet->accept();
        done = true;
    });
    frame_->activateWindow();
    frame_->LeftView()->setFocus();
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : frame_->LeftView(), Qt::Key_E,
                    Qt::ControlModifier);
    ASSERT_TRUE(done);

    const auto targets = sitesend::LoadTargets();
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0].name, "望遠鏡");
    EXPECT_EQ(sitesend::FormatTarget(targets[0]), "indi://" + mount.toStdString());
    EXPECT_TRUE(testMessage.contains(QString::fromLatin1(kMount))) << testMessage.toStdString();
    // The refusals said why, in the program's language.
    ASSERT_GE(prompt_.messages.size(), 3u);
    EXPECT_NE(prompt_.messages[0].text.find("ポート番号"), std::string::npos) << prompt_.messages[0].text;
    EXPECT_NE(prompt_.messages[1].text.find("すでにあります"), std::string::npos) << prompt_.messages[1].text;
}

TEST_F(SendWindow, ThePropertyBarsSendButtonPutsTheShownSiteIntoTheMountAndSaysWhatItHolds)
{
    auto owned = std::make_unique<sendtest::IndiServer>();
    sendtest::IndiServer& server = *owned;
    ASSERT_TRUE(server.Start({"indi_simulator_telescope"})) << server.Log();
    auto target = sitesend::ParseTarget("indi://127.0.0.1:" + std::to_string(server.Port()) + "/" + kMount);
    ASSERT_TRUE(target);
    target->name = "mount";
    ASSERT_TRUE(sitesend::SaveTargets({*target}));

    // A folder shows no send.
    Select(folder_);
    EXPECT_FALSE(Bar()->SendButton()->isEnabled());
    Select(site_);
    QToolButton* button = Bar()->SendButton();
    ASSERT_TRUE(button->isVisible());
    ASSERT_TRUE(button->isEnabled());
    QSignalSpy finished(send_, &CSendController::sendFinished);
    // The button's menu: the target, then the settings item; Enter on the first.
    QTimer::singleShot(100, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(finished.wait(20000));
    const QString status = frame_->statusBar()->currentMessage();
    EXPECT_TRUE(status.contains(QStringLiteral("mount に送りました。現在 24°37'38\"S 70°24'15\"W, 2635 m、時差 -4.00 h を保持")))
        << status.toStdString();
    EXPECT_TRUE(prompt_.messages.empty()); // done: no box
    // What another client reads from the mount.
    EXPECT_NEAR(std::stod(sendtest::GetProp(server.Port(), std::string(kMount) + ".GEOGRAPHIC_COORD.LONG")),
                360 - (70 + 24 / 60.0 + 15 / 3600.0), 1.0 / 3600);
    EXPECT_NEAR(std::stod(sendtest::GetProp(server.Port(), std::string(kMount) + ".GEOGRAPHIC_COORD.LAT")),
                -(24 + 37 / 60.0 + 38 / 3600.0), 1.0 / 3600);
    EXPECT_DOUBLE_EQ(std::stod(sendtest::GetProp(server.Port(), std::string(kMount) + ".TIME_UTC.OFFSET")), -4.0);

    // A server that has gone: the box says so and the site stays as it was.
    owned.reset();
    send_->Send(*target);
    ASSERT_TRUE(finished.wait(20000));
    ASSERT_EQ(prompt_.messages.size(), 1u);
    EXPECT_NE(prompt_.messages[0].text.find("INDI サーバーに届きません"), std::string::npos) << prompt_.messages[0].text;
}

TEST_F(SendWindow, NewSiteFromGpsPutsTheReceiversPositionWithItsZoneIntoTheSelectedFolderAndShowsIt)
{
    sendtest::IndiServer server;
    ASSERT_TRUE(server.Start({"indi_simulator_gps"})) << server.Log();
    sendtest::FakeGps gpsd;
    ASSERT_TRUE(gpsd.Start(NobeyamaLog()));
    struct Case {
        bool indi;
        QString address;
        QString name;
        double latitude, longitude;
        int zoneSeconds; // -1: the simulator's own, checked against the position
    };
    const Case cases[] = {
        {false, QStringLiteral("127.0.0.1:%1").arg(gpsd.Port()), QStringLiteral("野辺山 GPS"), 35.94,
         138 + 28.6 / 60, 9 * 3600},
        {true, QStringLiteral("127.0.0.1:%1/%2").arg(server.Port()).arg(QString::fromLatin1(kGps)),
         QStringLiteral("Field"), NAN, NAN, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        Select(folder_);
        QSignalSpy finished(send_, &CSendController::gpsFinished);
        WhenShown<CGpsSiteDialog>([&c](CGpsSiteDialog* dialog) {
            (c.indi ? dialog->IndiChoice() : dialog->GpsdChoice())->click();
            Type(c.indi ? dialog->IndiField() : dialog->GpsdField(), c.address);
            Type(dialog->NameField(), c.name);
            QTest::keyClick(dialog->NameField(), Qt::Key_Return);
        });
        // Edit > New Site from GPS.
        QAction* command = frame_->Action(ID_NEW_SITE_FROM_GPS);
        frame_->UpdateActions();
        ASSERT_TRUE(command->isEnabled());
        command->trigger();
        ASSERT_TRUE(finished.wait(20000));
        const int item = finished.takeFirst().at(0).toInt();
        ASSERT_GE(item, 0) << (prompt_.messages.empty() ? std::string() : prompt_.messages.back().text);
        const CLocationData& d = doc_->GetItem(item)->m_Data;
        EXPECT_EQ(platform::Cp932ToUtf8Lossy(d.m_strName1), c.name.toStdString());
        EXPECT_EQ(doc_->ParentItem(item), folder_);
        if (std::isfinite(c.latitude)) {
            EXPECT_NEAR(d.m_Position.GetLatitude(), c.latitude, 1.0 / 3600);
            EXPECT_NEAR(d.m_Position.GetLongitude(), c.longitude, 1.0 / 3600);
            EXPECT_EQ(d.m_Position.m_iLandHeight, 1350);
        }
        const int zone = (d.m_iTimeDifferencePlus ? 1 : -1) * (d.m_iTimeDifferenceH * 3600 + d.m_iTimeDifferenceM * 60);
        if (c.zoneSeconds >= 0) {
            EXPECT_EQ(zone, c.zoneSeconds); // Asia/Tokyo, whatever the computer's zone
        }
        // Selected, so the property bar and the map show it.
        EXPECT_EQ(frame_->PropertyBarRecord(), item);
        EXPECT_EQ(frame_->RightPaneMode(), 5);
        EXPECT_TRUE(frame_->statusBar()->currentMessage().contains(c.name)) << frame_->statusBar()->currentMessage().toStdString();
    }
    EXPECT_TRUE(prompt_.messages.empty());

    // Nothing answers: the reason in a box, no site made.
    const int before = int(doc_->ChildItems(folder_).size());
    Select(folder_);
    QSignalSpy finished(send_, &CSendController::gpsFinished);
    send_->m_gpsTimeoutMs = 2000;
    WhenShown<CGpsSiteDialog>([](CGpsSiteDialog* dialog) {
        dialog->GpsdChoice()->click();
        Type(dialog->GpsdField(), QStringLiteral("127.0.0.1:%1").arg(sendtest::FreeLoopbackPort()));
        QTest::keyClick(dialog->NameField(), Qt::Key_Return);
    });
    frame_->Action(ID_NEW_SITE_FROM_GPS)->trigger();
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(finished.takeFirst().at(0).toInt(), -1);
    EXPECT_EQ(int(doc_->ChildItems(folder_).size()), before);
    ASSERT_EQ(prompt_.messages.size(), 1u);
    EXPECT_NE(prompt_.messages[0].text.find("GPS から位置を得られませんでした"), std::string::npos);
}

} // namespace
