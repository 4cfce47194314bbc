// The explorer and its client programs on a private session bus (each test
// runs under its own dbus-run-session). Two kinds of tests:
//  - the explorer in this process (document, offscreen window, automation
//    object) with client programs (bus_test_client) around it;
//  - real explorers started by client programs through the manager, driven
//    over the bus as the user would drive the window.
#include "components/eventsource/BusNames.h"
#include "components/eventsource/ObsEventSorce.h"
#include "components/manager/MarivaneManager.h"
#include "explorer/bus/BusAttach.h"
#include "explorer/bus/MarivaneAutomation.h"
#include "explorer/core/MarivaneApp.h"
#include "explorer/core/MarivaneDoc.h"
#include "explorer/core/testing/PrivateUser.h"
#include "explorer/resources/ResourceClients.h"
#include "explorer/resources/ResourceFrame.h"
#include "explorer/resources/StringTable.h"
#include "explorer/ui/frame/MainFrame.h"
#include "platform/Prompt.h"
#include "platform/Strings.h"

#include <QAction>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QTimer>
#include <QMenu>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>
#include <memory>
#include <string>

namespace {

using explorertest::Sjis;

std::string BuildDir() { return std::getenv("MARIVANE_BUILD_DIR"); }

// A client program: lines it printed, commands written to it.
class ClientProcess {
public:
    explicit ClientProcess(const QStringList& args)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QString::fromStdString(BuildDir() + "/tests/bus_test_client"), args);
        EXPECT_TRUE(m_process.waitForStarted(10000));
        EXPECT_FALSE(WaitLine("ready").empty());
    }
    ~ClientProcess()
    {
        if (m_process.state() == QProcess::NotRunning) return;
        ::kill(pid_t(m_process.processId()), SIGCONT);
        m_process.write("quit\n");
        if (!m_process.waitForFinished(5000)) m_process.kill();
        m_process.waitForFinished(2000);
    }
    void Send(const std::string& command) { m_process.write((command + "\n").c_str()); }
    // The next line that starts with prefix (earlier ones are kept); empty
    // after the time limit. The event loop runs meanwhile, so an explorer in
    // this process answers the client.
    std::string WaitLine(const std::string& prefix, int ms = 15000)
    {
        std::string found;
        (void)QTest::qWaitFor(
            [&] {
                m_buffer += m_process.readAllStandardOutput().toStdString();
                size_t start = 0, end;
                while ((end = m_buffer.find('\n', start)) != std::string::npos) {
                    const std::string line = m_buffer.substr(start, end - start);
                    if (line.rfind(prefix, 0) == 0) {
                        found = line;
                        m_buffer.erase(start, end - start + 1);
                        return true;
                    }
                    start = end + 1;
                }
                return false;
            },
            ms);
        return found;
    }
    qint64 Pid() const { return m_process.processId(); }

private:
    QProcess m_process;
    std::string m_buffer;
};

// ---- the explorer in this process ----

class ExplorerHere : public ::testing::Test {
protected:
    void Start(bool forClient)
    {
        static int argc = 1;
        static char name[] = "bus_test";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) new QApplication(argc, argv);
        user_ = std::make_unique<explorertest::PrivateUser>("bus");
        RegisterFrameStrings();
        ASSERT_TRUE(InstallProgramIdentity());
        app_ = std::make_unique<CMarivaneApp>();
        app_->m_postExit = [] {};
        QStringList args{QStringLiteral("marivane")};
        if (forClient) args << QStringLiteral("--automation");
        ASSERT_TRUE(app_->InitInstance(args));
        doc_ = app_->Document();
        frame_ = std::make_unique<CMainFrame>(doc_);
        std::string error;
        automation_ = AttachBus(*frame_, *app_, error);
        ASSERT_NE(automation_, nullptr) << error;
        automation_->SetAnswerWaitMs(300);
        automation_->m_postClose = [this] { ++closeRequests_; };
        if (forClient) automation_->Open(QStringLiteral("BusTest"), QString(), QString());
        ASSERT_TRUE(doc_->IsReady());
        site_ = AddSite();
        folder_ = doc_->AddItem(1, CMarivaneDoc::kFavoriteRoot, -1, -1);
        Show(site_);
    }
    void TearDown() override
    {
        frame_.reset();
        if (app_) app_->ExitInstance();
        user_.reset();
    }

    // A site whose every field differs from its neighbours' and from zero.
    int AddSite()
    {
        const int item = doc_->AddItem(0, CMarivaneDoc::kFavoriteRoot, -1, -1);
        CSiteItem* it = doc_->GetItem(item);
        it->m_Data.m_strName1 = Sjis("富士山頂");
        it->m_Data.m_strName2 = "Fuji";
        it->m_Data.m_Position.Set(0, 138, 43, 39, 1, 35, 21, 38, 3776);
        it->m_Data.m_iTimeDifferencePlus = 1;
        it->m_Data.m_iTimeDifferenceH = 9;
        it->m_Data.m_iTimeDifferenceM = 30;
        it->m_Data.m_iDstCode = 2;
        it->m_Data.m_strUrl = "http://example.org/fuji";
        for (size_t i = 0; i < it->m_Data.m_Notes.size(); ++i) it->m_Data.m_Notes[i] = (unsigned char)(i + 1);
        it->m_Data.m_Notes[19] = 200;
        EXPECT_EQ(doc_->UpdateItem(item), 1);
        return item;
    }
    void Show(int item)
    {
        doc_->m_iCurrentItem = item;
        frame_->ShowRecord(true, item);
    }
    // Items of a submenu as "<enabled><checked> text".
    QStringList MenuItems(int which)
    {
        automation_->BuildNotifyMenu(which, frame_->PropertyBarRecord());
        QStringList items;
        for (QAction* a : frame_->NotifyMenu(which)->actions())
            if (!a->isSeparator())
                items << QStringLiteral("%1%2 %3").arg(a->isEnabled()).arg(a->isChecked()).arg(a->text());
        return items;
    }
    bool WaitClients(int n)
    {
        return QTest::qWaitFor([&] { return automation_->GetClientNames().size() == n; }, 15000);
    }
    static QString Text(unsigned id) { return QString::fromStdString(platform::LoadString(id)); }

    std::unique_ptr<explorertest::PrivateUser> user_;
    std::unique_ptr<CMarivaneApp> app_;
    std::unique_ptr<CMainFrame> frame_;
    CMarivaneDoc* doc_ = nullptr;
    CMarivaneAutomation* automation_ = nullptr;
    platform::ScriptedPrompt prompt_;
    platform::ScopedPrompt scoped_{prompt_};
    int site_ = -1, folder_ = -1;
    int closeRequests_ = 0;
};

TEST_F(ExplorerHere, ClientReadsEveryPropertyDuringTheEventAndAnswers)
{
    Start(true);
    ClientProcess alpha({QStringLiteral("--name"), QStringLiteral("alpha")});
    alpha.Send("connect");
    EXPECT_EQ(alpha.WaitLine("connections"), "connections 1");
    ASSERT_TRUE(WaitClients(1));
    EXPECT_EQ(automation_->GetClientNames(), QStringList{QStringLiteral(" alpha")});

    ASSERT_EQ(automation_->NotifyClients(1), 1);
    EXPECT_EQ(automation_->AnswersOutstanding(), 1);
    EXPECT_TRUE(frame_->IsBusy());
    // name1, name2, N, D, M, S, E, D, M, S, plus, h, m, elevation, dst,
    // notes 0, 19, 20, -1, url, source name.
    EXPECT_EQ(alpha.WaitLine("site"), "site 富士山頂|Fuji|1|35|21|38|0|138|43|39|1|9|30|3776|2|1|200|0|0|"
                                      "http://example.org/fuji|" + automation_->SourceName().toStdString());
    EXPECT_TRUE(QTest::qWaitFor([&] { return automation_->AnswersOutstanding() == 0; }, 5000));
    EXPECT_FALSE(frame_->IsBusy());
    EXPECT_TRUE(prompt_.messages.empty());
}

TEST_F(ExplorerHere, SiteForOneClientReachesOnlyItOrBroadcastListeners)
{
    Start(true);
    ClientProcess alpha({QStringLiteral("--name"), QStringLiteral("alpha")});
    ClientProcess beta({QStringLiteral("--name"), QStringLiteral("beta"), QStringLiteral("--broadcast")});
    alpha.Send("connect");
    beta.Send("connect");
    ASSERT_TRUE(WaitClients(2));
    // Sent to beta by position: alpha hears nothing.
    const int betaPosition = int(automation_->GetClientNames().indexOf(QStringLiteral(" beta"))) + 1;
    ASSERT_EQ(automation_->NotifyClients(betaPosition), 1);
    EXPECT_FALSE(beta.WaitLine("site").empty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return automation_->AnswersOutstanding() == 0; }, 5000));
    // Sent to all: only the broadcast listener takes it, so one answer of
    // two comes and the question follows the wait.
    prompt_.answers = {platform::Answer::Yes};
    ASSERT_EQ(automation_->NotifyClients(0), 1);
    EXPECT_EQ(automation_->AnswersOutstanding(), 2);
    EXPECT_FALSE(beta.WaitLine("site").empty());
    EXPECT_TRUE(alpha.WaitLine("site", 1500).empty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !prompt_.messages.empty(); }, 5000));
    EXPECT_EQ(prompt_.messages.front().text, platform::LoadString(IDS_ANSWER_WAIT_QUESTION));
    EXPECT_EQ(automation_->AnswersOutstanding(), 0);
}

TEST_F(ExplorerHere, AnswerWaitAsksAgainUntilTheUserStopsItAndAPendingCloseFollows)
{
    Start(true);
    ClientProcess silent({QStringLiteral("--name"), QStringLiteral("silent"), QStringLiteral("--no-answer")});
    silent.Send("connect");
    ASSERT_TRUE(WaitClients(1));
    prompt_.answers = {platform::Answer::No, platform::Answer::Yes};
    automation_->SetAnswerWaitMs(2000);
    ASSERT_EQ(automation_->NotifyClients(1), 1);
    EXPECT_FALSE(silent.WaitLine("site").empty());
    // A close request while the answer is outstanding waits for the end.
    EXPECT_TRUE(automation_->Close());
    EXPECT_TRUE(automation_->ClosePending());
    EXPECT_EQ(closeRequests_, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return prompt_.messages.size() == 1; }, 5000));
    EXPECT_TRUE(frame_->IsBusy()); // No: another round
    EXPECT_EQ(automation_->AnswersOutstanding(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return prompt_.messages.size() == 2; }, 5000));
    EXPECT_FALSE(frame_->IsBusy()); // Yes: the wait ends and the close is carried out
    EXPECT_EQ(automation_->AnswersOutstanding(), 0);
    EXPECT_FALSE(automation_->ClosePending());
    EXPECT_EQ(closeRequests_, 1);
    // A late answer changes nothing.
    automation_->GotObsDataNotify(QStringLiteral("silent"));
    EXPECT_EQ(automation_->AnswersOutstanding(), 0);
}

TEST_F(ExplorerHere, NotifyMenusFollowTheShownEntryTheClientsAndTheWayOfStarting)
{
    Start(false); // started by the user
    const QString noClients = QStringLiteral("00 ") + Text(IDS_NOTIFY_NO_CLIENTS);
    EXPECT_EQ(MenuItems(0), QStringList{noClients});
    EXPECT_FALSE(automation_->MenuEnabled(0));
    EXPECT_FALSE(frame_->Action(ID_NOTIFY_ONLY)->isEnabled());

    ClientProcess alpha({QStringLiteral("--name"), QStringLiteral("alpha")});
    alpha.Send("connect");
    ASSERT_TRUE(WaitClients(1));
    const QStringList listed{QStringLiteral("10 ") + Text(IDS_NOTIFY_ALL_CLIENTS), QStringLiteral("10 alpha")};
    EXPECT_EQ(MenuItems(0), listed);
    EXPECT_EQ(MenuItems(1), QStringList{QStringLiteral("00 ") + Text(IDS_NOTIFY_STANDALONE)});
    frame_->UpdateActions();
    EXPECT_TRUE(frame_->Action(ID_NOTIFY_ONLY)->isEnabled());
    EXPECT_FALSE(frame_->Action(ID_NOTIFY_AND_EXIT)->isEnabled());
    EXPECT_FALSE(automation_->RunNotifyCommand(CMarivaneAutomation::kNotifyExitBase));

    const QStringList noSite{QStringLiteral("00 ") + Text(IDS_NOTIFY_NO_SITE)};
    for (int shown : {folder_, -1, -2}) {
        Show(shown);
        EXPECT_EQ(MenuItems(0), noSite) << shown;
        EXPECT_FALSE(automation_->RunNotifyCommand(CMarivaneAutomation::kNotifyBase)) << shown;
    }
    Show(site_);
    EXPECT_EQ(MenuItems(0), listed);
    // The items' prompts, and the item outside the list reaches nothing.
    const QList<QAction*> actions = frame_->NotifyMenu(0)->actions();
    EXPECT_EQ(actions.back()->statusTip(), Text(IDS_NOTIFY_ITEM_PROMPT).section(QLatin1Char('\n'), 0, 0));
    EXPECT_FALSE(automation_->RunNotifyCommand(CMarivaneAutomation::kNotifyBase + 2));
    EXPECT_TRUE(automation_->RunNotifyCommand(CMarivaneAutomation::kNotifyBase + 1));
    EXPECT_FALSE(alpha.WaitLine("site").empty());
}

TEST_F(ExplorerHere, ClientThatStopsAnsweringCannotHangTheExplorer)
{
    Start(true);
    ClientProcess alpha({QStringLiteral("--name"), QStringLiteral("alpha")});
    ClientProcess frozen({QStringLiteral("--name"), QStringLiteral("frozen")});
    alpha.Send("connect");
    frozen.Send("connect");
    ASSERT_TRUE(WaitClients(2));
    ::kill(pid_t(frozen.Pid()), SIGSTOP);
    // The window never waits for a client: asking again and building the
    // menus return at once, from the list at hand; the frozen client is
    // dropped when its time limit runs out.
    QElapsedTimer clock;
    clock.start();
    automation_->RefreshClientNames();
    automation_->BuildNotifyMenu(0, -1);
    EXPECT_LT(clock.elapsed(), marivanebus::kSinkCallTimeoutMs / 2);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return automation_->GetClientNames() == QStringList{QStringLiteral(" alpha")}; },
        marivanebus::kSinkCallTimeoutMs * 3));
    ::kill(pid_t(frozen.Pid()), SIGCONT);
}

TEST(EventSource, SlotsAreReusedAndGetSinkFollowsThem)
{
    static int argc = 1;
    static char name[] = "bus_test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
    ObsEventSorce source;
    EXPECT_TRUE(source.GetSink("x").empty());
    source.RevokeRunningObjectTable(); // nothing registered: nothing happens
    ASSERT_TRUE(source.RegisterRunningObjectTable("1aMarivane"));
    ObsEventSorce second;
    EXPECT_FALSE(second.RegisterRunningObjectTable("1aMarivane")); // the title is taken
    ASSERT_TRUE(second.RegisterRunningObjectTable("1bMarivane"));
    EXPECT_NE(source.RegisteredName(), second.RegisteredName());
    EXPECT_EQ(ObsEventSorce::Name(), MARVSRC_FILE_NAME); // the versioned name it is loaded by

    ClientProcess a({QStringLiteral("--name"), QStringLiteral("a")});
    ClientProcess b({QStringLiteral("--name"), QStringLiteral("b")});
    a.Send("connect");
    EXPECT_EQ(a.WaitLine("connections"), "connections 2");
    b.Send("connect");
    EXPECT_EQ(b.WaitLine("connections"), "connections 2");
    EXPECT_EQ(source.GetSink("x"), (std::vector<std::string>{" a", " b"}));
    // A client that goes leaves an empty slot, which the next one takes.
    a.Send("quit");
    EXPECT_TRUE(QTest::qWaitFor([&] { return source.SinkCount() == 1; }, 5000));
    EXPECT_EQ(source.GetSink("x"), (std::vector<std::string>{"", " b"}));
    ClientProcess c({QStringLiteral("--name"), QStringLiteral("c")});
    c.Send("connect");
    EXPECT_EQ(c.WaitLine("connections"), "connections 2");
    EXPECT_EQ(source.GetSink("x"), (std::vector<std::string>{" c", " b"}));
}

// ---- real explorers started by client programs ----

// Talks to explorers over the bus as the user's hand on the window would
// (the explorers run with MARIVANE_BUS_COMMANDS=1).
class RealExplorers : public ::testing::Test {
protected:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "bus_test";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) new QApplication(argc, argv);
        user_ = std::make_unique<explorertest::PrivateUser>("real");
        setenv("MARIVANE_BUS_COMMANDS", "1", 1);
        // The explorers speak the program's own language, as this test reads it.
        setenv("LANG", "ja_JP.UTF-8", 1);
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
    }
    void TearDown() override
    {
        // Explorers a failed case left behind go with it.
        for (const std::string& name : explorers_) {
            const QDBusReply<uint> pid =
                QDBusConnection::sessionBus().interface()->servicePid(QString::fromStdString(name));
            if (pid.isValid() && pid.value() > 0) ::kill(pid_t(pid.value()), SIGKILL);
        }
        user_.reset();
    }

    // A pair of site files: the favourites hold one site at record 1.
    std::string Files(const std::string& tag)
    {
        const std::string folder = user_->Root().string() + "/";
        const std::string standard = folder + tag + "-s.obs", favorite = folder + tag + "-f.obs";
        const std::string json = folder + tag + ".json";
        FILE* f = std::fopen(json.c_str(), "w");
        std::fputs("{\"root\":{\"kind\":\"folder\",\"name1\":\"x\",\"children\":[{\"kind\":\"site\",\"name1\":\"", f);
        std::fputs(tag.c_str(), f);
        std::fputs("\",\"name2\":\"\",\"longitude\":{\"east\":true,\"d\":138,\"m\":43,\"s\":39},"
                   "\"latitude\":{\"north\":true,\"d\":35,\"m\":21,\"s\":38},\"elevation\":3776,"
                   "\"timeDifference\":{\"plus\":true,\"h\":9,\"m\":0},\"dstCode\":0,\"url\":\"\","
                   "\"notes\":\"0102030405060708090a0b0c0d0e0f10111213c8\"}]}}", f);
        std::fclose(f);
        const QString cli = QString::fromStdString(BuildDir() + "/bin/marivane-cli");
        for (const QStringList& args :
             {QStringList{QStringLiteral("new"), QString::fromStdString(standard)},
              QStringList{QStringLiteral("new"), QStringLiteral("--favorites"), QString::fromStdString(favorite)},
              QStringList{QStringLiteral("import"), QStringLiteral("--format"), QStringLiteral("json"),
                          QString::fromStdString(json), QString::fromStdString(favorite)}})
            EXPECT_EQ(QProcess::execute(cli, args), 0);
        return standard + " " + favorite;
    }
    // Starts an explorer for client; its bus name.
    std::string StartFor(ClientProcess& client, const std::string& tag)
    {
        client.Send("start " + Files(tag));
        const std::string line = client.WaitLine("started", 30000);
        EXPECT_FALSE(line.empty());
        if (line.empty()) return {};
        explorers_.push_back(line.substr(8));
        return explorers_.back();
    }
    static QDBusMessage Command(const std::string& explorer, const char* method, const QVariantList& args = {})
    {
        QDBusMessage call = QDBusMessage::createMethodCall(QString::fromStdString(explorer), QStringLiteral("/Commands"),
                                                           QStringLiteral("org.quorvel.Marivane.Commands"),
                                                           QString::fromLatin1(method));
        call.setArguments(args);
        return QDBusConnection::sessionBus().call(call, QDBus::Block, 10000);
    }
    static QStringList MenuItems(const std::string& explorer, int which)
    {
        const QDBusMessage reply = Command(explorer, "NotifyMenuItems", {which});
        return reply.arguments().isEmpty() ? QStringList() : reply.arguments().front().toStringList();
    }
    static bool Running(const std::string& explorer)
    {
        return QDBusConnection::sessionBus().interface()->isServiceRegistered(QString::fromStdString(explorer));
    }
    static bool WaitEnded(const std::string& explorer)
    {
        return QTest::qWaitFor([&] { return !Running(explorer); }, 20000);
    }
    static QString Text(unsigned id) { return QString::fromStdString(platform::LoadString(id)); }

    std::unique_ptr<explorertest::PrivateUser> user_;
    std::vector<std::string> explorers_;
};

TEST_F(RealExplorers, TwoExplorersTwoClientsEachMarksItsStarter)
{
    RegisterClientStrings();
    ClientProcess a({QStringLiteral("--name"), QStringLiteral("A")});
    ClientProcess b({QStringLiteral("--name"), QStringLiteral("B")});
    const std::string x = StartFor(a, "x");
    const std::string y = StartFor(b, "y");
    ASSERT_FALSE(x.empty());
    ASSERT_FALSE(y.empty());
    EXPECT_NE(x, y);
    a.Send("connect");
    EXPECT_EQ(a.WaitLine("connections"), "connections 2");
    a.Send("connect"); // each running explorer is connected once
    EXPECT_EQ(a.WaitLine("connections"), "connections 2");
    b.Send("connect");
    EXPECT_EQ(b.WaitLine("connections"), "connections 2");

    ASSERT_TRUE(Command(x, "ShowRecord", {1, 1}).arguments().value(0).toBool());
    ASSERT_TRUE(Command(y, "ShowRecord", {1, 1}).arguments().value(0).toBool());
    const QString all = Text(IDS_NOTIFY_ALL_CLIENTS);
    EXPECT_EQ(MenuItems(x, 0), (QStringList{"10 " + all, QStringLiteral("11 A"), QStringLiteral("10 B")}));
    EXPECT_EQ(MenuItems(x, 1), (QStringList{"10 " + all, QStringLiteral("11 A"), QStringLiteral("00 B")}));
    EXPECT_EQ(MenuItems(y, 1), (QStringList{"10 " + all, QStringLiteral("11 B"), QStringLiteral("00 A")}));
    // Only the starter's item and "all" can be chosen in notify-and-exit.
    EXPECT_FALSE(Command(x, "RunCommand", {uint(33052)}).arguments().value(0).toBool());

    // B takes a site from X, which stays open: X was not started by B.
    ASSERT_TRUE(Command(x, "RunCommand", {uint(33002)}).arguments().value(0).toBool());
    EXPECT_EQ(b.WaitLine("site").substr(0, 7), "site x|");
    EXPECT_TRUE(QTest::qWaitFor([&] { return Command(x, "AnswersOutstanding").arguments().value(0).toInt() == 0; },
                                10000));
    // A takes a site from X with notify-and-exit: A's manager closes X.
    ASSERT_TRUE(Command(x, "RunCommand", {uint(33051)}).arguments().value(0).toBool());
    EXPECT_EQ(a.WaitLine("site").substr(0, 7), "site x|");
    EXPECT_EQ(a.WaitLine("gone"), "gone");
    EXPECT_TRUE(WaitEnded(x));
    EXPECT_TRUE(Running(y));
    EXPECT_TRUE(a.WaitLine("gone", 1000).empty());
}

TEST_F(RealExplorers, ExitAndCloseAreCoordinatedWithTheStartingClient)
{
    ClientProcess a({QStringLiteral("--name"), QStringLiteral("A")});
    // File > Exit: the clients hear Cancel, the starter closes the explorer.
    std::string x = StartFor(a, "x");
    ASSERT_TRUE(Command(x, "RunCommand", {uint(2)}).arguments().value(0).toBool());
    EXPECT_EQ(a.WaitLine("gone"), "gone");
    EXPECT_TRUE(WaitEnded(x));
    // Closing the window: Destroy, and the program ends once the starter let it go.
    x = StartFor(a, "x2");
    ASSERT_TRUE(Command(x, "RunCommand", {uint(1)}).arguments().value(0).toBool());
    EXPECT_EQ(a.WaitLine("gone"), "gone");
    EXPECT_TRUE(WaitEnded(x));
    // The client's Destroy: the explorer closes, then the manager shuts down.
    x = StartFor(a, "x3");
    a.Send("destroy");
    EXPECT_EQ(a.WaitLine("destroyed"), "destroyed 0");
    EXPECT_EQ(a.WaitLine("closed"), "closed");
    EXPECT_TRUE(WaitEnded(x));
    // A manager without an explorer shuts down at once and says nothing more.
    a.Send("destroy");
    EXPECT_EQ(a.WaitLine("destroyed"), "destroyed 1");
    EXPECT_TRUE(a.WaitLine("closed", 1000).empty());
}

TEST_F(RealExplorers, CloseFlagClosesTheStartedExplorerAfterItsSite)
{
    ClientProcess a({QStringLiteral("--name"), QStringLiteral("A"), QStringLiteral("--close")});
    const std::string x = StartFor(a, "x");
    ASSERT_TRUE(Command(x, "ShowRecord", {1, 1}).arguments().value(0).toBool());
    ASSERT_TRUE(Command(x, "RunCommand", {uint(33001)}).arguments().value(0).toBool());
    EXPECT_EQ(a.WaitLine("site").substr(0, 7), "site x|");
    EXPECT_TRUE(WaitEnded(x));
}

namespace hostile {

// The reply is awaited with the event loop running, so the callee may also
// live in this process.
QDBusMessage Call(const std::string& service, const char* path, const char* interface, const char* method,
                  const QVariantList& args)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromStdString(service), QString::fromLatin1(path),
                                                       QString::fromLatin1(interface), QString::fromLatin1(method));
    call.setArguments(args);
    QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(call, 10000);
    (void)QTest::qWaitFor([&] { return pending.isFinished(); }, 15000);
    return pending.reply();
}
QDBusMessage Explorer(const std::string& x, const char* method, const QVariantList& args)
{
    return Call(x, marivanebus::kExplorerPath, marivanebus::kExplorerInterface, method, args);
}
QDBusMessage Property(const std::string& x, const char* method, const QVariantList& args)
{
    return Call(x, marivanebus::kExplorerPath, "org.freedesktop.DBus.Properties", method, args);
}
QVariant Value(const QDBusMessage& reply)
{
    QVariant v = reply.arguments().value(0);
    return v.canConvert<QDBusVariant>() ? v.value<QDBusVariant>().variant() : v;
}
bool IsError(const QDBusMessage& reply) { return reply.type() == QDBusMessage::ErrorMessage; }

// Sinks of a hostile client: /Hostile/star names itself "*Poser", huge gives
// a 10 MB name, slow answers after 1.5 s, any other path "Flood".
class HostileSinks : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& m, const QDBusConnection& bus) override
    {
        if (m.member() != QLatin1String("GetSinkName")) {
            bus.send(m.createReply());
            return true;
        }
        const QString path = m.path();
        if (path.endsWith(QLatin1String("/slow"))) {
            QTimer::singleShot(1500, [m, bus] { bus.send(m.createReply(QStringLiteral(" Slow"))); });
            return true;
        }
        const QString name = path.endsWith(QLatin1String("/star"))   ? QStringLiteral("*Poser")
                             : path.endsWith(QLatin1String("/huge")) ? QString(10 * 1024 * 1024, QLatin1Char('h'))
                                                                     : QStringLiteral(" Flood");
        bus.send(m.createReply(name));
        return true;
    }
};

} // namespace hostile

TEST_F(RealExplorers, MalformedCallsGetErrorsAndChangeNothing)
{
    using namespace hostile;
    ClientProcess a({QStringLiteral("--name"), QStringLiteral("A")});
    const std::string x = StartFor(a, "x");
    ASSERT_TRUE(Command(x, "ShowRecord", {1, 1}).arguments().value(0).toBool());
    const QString iface = QString::fromLatin1(marivanebus::kExplorerInterface);
    const int width = Value(Property(x, "Get", {iface, QStringLiteral("Width")})).toInt();
    ASSERT_GT(width, 0);

    // Wrong types and unknown members: errors.
    EXPECT_TRUE(IsError(Explorer(x, "Notes", {QStringLiteral("19")})));
    EXPECT_TRUE(IsError(Explorer(x, "Open", {1, 2, 3})));
    EXPECT_TRUE(IsError(Explorer(x, "Open", {QString(100000, QLatin1Char('o')), QString(), QString()})));
    EXPECT_TRUE(IsError(Explorer(x, "NoSuchMethod", {})));
    EXPECT_TRUE(IsError(Property(x, "Get", {iface, QStringLiteral("NoSuchProperty")})));
    EXPECT_TRUE(IsError(Property(x, "Set", {iface, QStringLiteral("Name"), QVariant::fromValue(QDBusVariant(QStringLiteral("x")))})));
    EXPECT_TRUE(IsError(Property(x, "Set", {iface, QStringLiteral("Width"), QVariant::fromValue(QDBusVariant(QStringLiteral("wide")))})));
    // Values out of range: an error, and no effect.
    for (int bad : {-5, 0, 2147483647})
        EXPECT_TRUE(IsError(Property(x, "Set", {iface, QStringLiteral("Width"), QVariant::fromValue(QDBusVariant(bad))})))
            << bad;
    EXPECT_TRUE(IsError(
        Property(x, "Set", {iface, QStringLiteral("Left"), QVariant::fromValue(QDBusVariant(int(-2147483647 - 1)))})));
    EXPECT_EQ(Value(Property(x, "Get", {iface, QStringLiteral("Width")})).toInt(), width);
    // A value in range is taken, on either interface name; GetAll has it, the
    // interface's description names each interface once.
    const QDBusMessage narrower =
        Property(x, "Set", {QString(), QStringLiteral("Width"), QVariant::fromValue(QDBusVariant(width - 10))});
    EXPECT_FALSE(IsError(narrower)) << narrower.errorMessage().toStdString();
    EXPECT_EQ(Value(Property(x, "Get", {iface, QStringLiteral("Width")})).toInt(), width - 10);
    EXPECT_FALSE(IsError(Property(x, "Set", {iface, QStringLiteral("Width"), QVariant::fromValue(QDBusVariant(width))})));
    const QVariantMap all =
        qdbus_cast<QVariantMap>(Property(x, "GetAll", {iface}).arguments().value(0).value<QDBusArgument>());
    EXPECT_EQ(all.value(QStringLiteral("Width")).toInt(), width);
    EXPECT_TRUE(all.contains(QStringLiteral("OwnerName")));
    EXPECT_FALSE(all.contains(QStringLiteral("objectName")));
    EXPECT_TRUE(IsError(Property(x, "GetAll", {QStringLiteral("org.example.Other")})));
    EXPECT_TRUE(IsError(Property(x, "Get", {iface, QStringLiteral("objectName")})));
    const QString xml =
        Call(x, marivanebus::kExplorerPath, "org.freedesktop.DBus.Introspectable", "Introspect", {}).arguments().value(0).toString();
    EXPECT_EQ(xml.count(QStringLiteral("<interface name=\"org.freedesktop.DBus.Properties\"")), 1) << xml.toStdString();
    EXPECT_EQ(xml.count(QStringLiteral("<interface name=\"") + iface + QLatin1Char('"')), 1) << xml.toStdString();
    for (int index : {20, -1, 2147483647, -2147483647 - 1})
        EXPECT_EQ(Value(Explorer(x, "Notes", {index})).toInt(), 0) << index;
    EXPECT_EQ(Value(Explorer(x, "Notes", {19})).toInt(), 200);
    // An answer nobody waits for.
    EXPECT_FALSE(IsError(Explorer(x, "GotObsDataNotify", {QStringLiteral("nobody")})));
    EXPECT_EQ(Command(x, "AnswersOutstanding").arguments().value(0).toInt(), 0);

    // The event source: disconnecting what is not one's own, and a flood.
    const std::string source = Value(Property(x, "Get", {iface, QStringLiteral("Event")})).toString().toStdString();
    ASSERT_FALSE(source.empty());
    for (uint cookie : {0u, 1u, 99999u})
        EXPECT_TRUE(IsError(Call(source, marivanebus::kSourcePath, marivanebus::kSourceInterface, "Unadvise", {cookie})));
    EXPECT_TRUE(IsError(Call(source, marivanebus::kSourcePath, marivanebus::kSourceInterface, "Advise", {QStringLiteral("/x")})));
    // A flood of sinks that are not there: the table is bounded and the
    // dead ones go at the next query.
    for (int i = 0; i < 1100; ++i)
        Call(source, marivanebus::kSourcePath, marivanebus::kSourceInterface, "Advise",
             {QVariant::fromValue(QDBusObjectPath("/nowhere"))});
    // The real client is still listed and served.
    const QStringList items = MenuItems(x, 0);
    EXPECT_TRUE(items.contains(QStringLiteral("11 A"))) << items.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(Value(Property(x, "Get", {iface, QStringLiteral("Name")})).toString(), QStringLiteral("Marivane"));
    ASSERT_TRUE(Command(x, "RunCommand", {uint(33001)}).arguments().value(0).toBool());
    EXPECT_FALSE(a.WaitLine("site").empty());
}

// A hostile program on the user's session bus. A fake explorer sends forged
// sites to everyone; Open is called with paths that are no site files; owner
// names are built to mislead; property writes are out of range. pick takes
// its site only from the explorer it started; the explorer answers every bad
// call with an error, changes nothing, keeps its window and keeps serving
// its other clients.
TEST_F(RealExplorers, HostileBusClientChangesNothingAndPickTrustsOnlyItsExplorer)
{
    using namespace hostile;
    auto fake = std::make_unique<ClientProcess>(QStringList{QStringLiteral("--fake-explorer")});
    const std::string fakeLine = fake->WaitLine("fake");
    ASSERT_FALSE(fakeLine.empty());
    const std::string forged = fakeLine.substr(5);

    const std::string files = Files("p");
    const QString standard = QString::fromStdString(files.substr(0, files.find(' ')));
    const QString favorite = QString::fromStdString(files.substr(files.find(' ') + 1));
    QProcess pick;
    pick.start(QString::fromStdString(BuildDir() + "/bin/marivane-cli"),
               {QStringLiteral("pick"), QStringLiteral("--timeout"), QStringLiteral("60"), QStringLiteral("--standard"),
                standard, QStringLiteral("--favorites"), favorite});
    ASSERT_TRUE(pick.waitForStarted(10000));
    std::string x;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QStringList names = QDBusConnection::sessionBus().interface()->registeredServiceNames().value();
            for (const QString& n : names)
                if (n.startsWith(QString::fromLatin1(marivanebus::kExplorerServicePrefix)) && n.toStdString() != forged)
                    x = n.toStdString();
            return !x.empty();
        },
        30000));
    explorers_.push_back(x);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Command(x, "ShowRecord", {1, 1}).arguments().value(0).toBool(); }, 20000));
    // The fake has been firing every 100 ms all along.
    QTest::qWait(500);
    ASSERT_EQ(pick.state(), QProcess::Running) << "pick took a forged site: " << pick.readAllStandardOutput().toStdString();
    ASSERT_TRUE(Command(x, "RunCommand", {uint(33001)}).arguments().value(0).toBool());
    ASSERT_TRUE(QTest::qWaitFor([&] { return pick.state() == QProcess::NotRunning; }, 20000));
    const std::string site = pick.readAllStandardOutput().toStdString();
    EXPECT_EQ(pick.exitCode(), 0) << pick.readAllStandardError().toStdString();
    EXPECT_NE(site.find("\"name1\":\"p\""), std::string::npos) << site;
    EXPECT_EQ(site.find("Forged"), std::string::npos) << site;
    ASSERT_TRUE(Running(x));
    fake.reset();

    // Another client of the same explorer, served before and after the attack.
    ClientProcess a({QStringLiteral("--name"), QStringLiteral("A"), QStringLiteral("--broadcast")});
    a.Send("connect");
    ASSERT_FALSE(a.WaitLine("connections").empty());
    const QString iface = QString::fromLatin1(marivanebus::kExplorerInterface);
    const QString title = Command(x, "WindowTitle").arguments().value(0).toString();

    // Open of anything but a site file: an error, and nothing changes.
    const std::string dir = user_->Root().string() + "/";
    ASSERT_EQ(::mkfifo((dir + "fifo.obs").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir((dir + "folder.obs").c_str(), 0700), 0);
    ASSERT_EQ(::symlink("/dev/zero", (dir + "zero.obs").c_str()), 0);
    {
        FILE* f = std::fopen((dir + "text.obs").c_str(), "w");
        std::fputs("not a site file\n", f);
        std::fclose(f);
        std::fclose(std::fopen((dir + "empty.obs").c_str(), "w"));
    }
    for (const std::string& bad : {std::string("/etc/shadow"), std::string("/dev/zero"), dir + "fifo.obs",
                                   dir + "folder.obs", dir + "zero.obs", dir + "text.obs", dir + "empty.obs",
                                   dir + "missing.obs", std::string("relative-missing.obs")}) {
        SCOPED_TRACE(bad);
        const QString path = QString::fromStdString(bad);
        EXPECT_TRUE(IsError(Explorer(x, "Open", {QStringLiteral("Evil"), path, QString()})));
        EXPECT_TRUE(IsError(Explorer(x, "Open", {QStringLiteral("Evil"), QString(), path})));
        EXPECT_TRUE(IsError(
            Property(x, "Set", {iface, QStringLiteral("StandardFileName"), QVariant::fromValue(QDBusVariant(path))})));
        ASSERT_TRUE(Running(x));
    }
    struct stat st {};
    EXPECT_NE(::stat((dir + "missing.obs").c_str(), &st), 0) << "a bus call created a file";
    ASSERT_EQ(::stat((dir + "empty.obs").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 0);
    EXPECT_EQ(Value(Property(x, "Get", {iface, QStringLiteral("StandardFileName")})).toString(), standard);
    EXPECT_EQ(Command(x, "WindowTitle").arguments().value(0).toString(), title);

    // Property writes out of range change nothing.
    const int height = Value(Property(x, "Get", {iface, QStringLiteral("Height")})).toInt();
    for (const char* name : {"Width", "Height"})
        for (int bad : {-5, 0, 2147483647})
            EXPECT_TRUE(IsError(
                Property(x, "Set", {iface, QString::fromLatin1(name), QVariant::fromValue(QDBusVariant(bad))})));
    EXPECT_EQ(Value(Property(x, "Get", {iface, QStringLiteral("Height")})).toInt(), height);

    // An owner name shows without control characters, bidi marks or its tail.
    const QString owner = QStringLiteral("Ev\u202Eli\u200Bl\u2066\x01\t\nX") + QString(1000, QLatin1Char('o'));
    EXPECT_FALSE(IsError(Explorer(x, "Open", {owner, standard, favorite})));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Command(x, "ShowRecord", {1, 1}).arguments().value(0).toBool(); }, 20000));
    const QString shown = Command(x, "WindowTitle").arguments().value(0).toString();
    EXPECT_TRUE(shown.contains(QStringLiteral("EvlilX"))) << shown.toStdString();
    for (QChar c : shown)
        EXPECT_FALSE(c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) << int(c.unicode());
    // The title also names the files, whose paths grow with the checkout's
    // folder: only the owner's part is bounded.
    const QString shownOwner = shown.left(shown.indexOf(QLatin1Char('[')));
    EXPECT_FALSE(shownOwner.isEmpty()) << shown.toStdString();
    EXPECT_LT(shownOwner.size(), 100) << shown.toStdString();

    // Sinks that misbehave, all from this one connection: one whose name
    // poses as the program that started the explorer, one with a 10 MB name,
    // one that answers late, and a flood of Advise calls.
    HostileSinks sinks;
    ASSERT_TRUE(QDBusConnection::sessionBus().registerVirtualObject(QStringLiteral("/Hostile"), &sinks,
                                                                     QDBusConnection::SubPath));
    const std::string source = Value(Property(x, "Get", {iface, QStringLiteral("Event")})).toString().toStdString();
    auto advise = [&](const char* path) {
        return Call(source, marivanebus::kSourcePath, marivanebus::kSourceInterface, "Advise",
                    {QVariant::fromValue(QDBusObjectPath(QString::fromLatin1(path)))});
    };
    for (const char* path : {"/Hostile/star", "/Hostile/huge", "/Hostile/slow"}) EXPECT_FALSE(IsError(advise(path)));
    // The menu, asked without blocking this process (its sinks answer meanwhile).
    auto menu = [&] {
        return Call(x, "/Commands", marivanebus::kExplorerCommandsInterface, "NotifyMenuItems", {0})
            .arguments()
            .value(0)
            .toStringList();
    };
    // The poser shows under its own name, not as the program that started the explorer.
    QStringList items;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (items = menu()).contains(QStringLiteral("10 Poser")); }, 20000))
        << items.join(QLatin1Char(',')).left(2000).toStdString();
    int refused = 0;
    for (int i = 0; i < 100; ++i) refused += IsError(advise("/Hostile/flood")) ? 1 : 0;
    // (the late and the huge sink may be gone already: the window asked for the names meanwhile;
    // on a loaded machine the poser too may miss the name question's time limit during the flood)
    EXPECT_GE(refused, 100 - marivanebus::kMaxSinksPerClient);
    items = menu();
    const std::string joined = items.join(QLatin1Char(',')).left(2000).toStdString();
    EXPECT_TRUE(items.contains(QStringLiteral("10 A"))) << joined;
    for (const QString& item : items) {
        EXPECT_LT(item.size(), 200) << joined;
        EXPECT_FALSE(item.contains(QLatin1String("Slow"))) << joined;
    }
    // Another client still gets a sink.
    ClientProcess b({QStringLiteral("--name"), QStringLiteral("B")});
    b.Send("connect");
    EXPECT_EQ(b.WaitLine("connections"), "connections 1");

    // The window still serves its clients.
    ASSERT_TRUE(Command(x, "RunCommand", {uint(33000)}).arguments().value(0).toBool());
    EXPECT_EQ(a.WaitLine("site").substr(0, 7), "site p|");
    EXPECT_TRUE(Running(x));
}

// Events that do not come from a connected event source are ignored.
TEST_F(RealExplorers, ForgedEventsReachNoClient)
{
    struct Recorder : IMarivaneManagerNotify {
        int sites = 0, gone = 0;
        std::string GetClientName() override { return "rec"; }
        void OnSiteSent(CMarivaneExplorer&) override { ++sites; }
        void OnExplorerGone() override { ++gone; }
    } recorder;
    MarivaneManager manager;
    manager.Create(&recorder, 1, 1);
    const QString me = QDBusConnection(QStringLiteral("marvmng")).baseService();
    ASSERT_FALSE(me.isEmpty());
    for (const char* event : {"SelChenged", "Close", "Destroy", "Cancel"})
        hostile::Call(me.toStdString(), "/Sink0", marivanebus::kSinkInterface, event,
                      {QStringLiteral("org.quorvel.Marivane.Document.p1"), QString()});
    EXPECT_TRUE(hostile::IsError(hostile::Call(me.toStdString(), "/Sink0", marivanebus::kSinkInterface, "SelChenged", {1})));
    QTest::qWait(200);
    EXPECT_EQ(recorder.sites, 0);
    EXPECT_EQ(recorder.gone, 0);
}

} // namespace
