// marivane-cli pick: lets the user choose a site in an explorer window and
// prints it. The explorer is started for this program through the manager;
// the user sends the site from the window's Notify menu. Exit 0 with the site
// as JSON on standard output, 1 when the user closed the explorer without
// sending one, 2 on a time-out or an error.
#include "tools/cli/Cli.h"
#include "tools/cli/CliStrings.h"
#include "components/converters/json/JsonText.h"

#include "components/manager/MarivaneManager.h"
#include "platform/Strings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

const char* Bool(long v) { return v ? "true" : "false"; }

// The site as the command-line tool writes sites (see "export --format json").
std::string SiteJson(CMarivaneExplorer& e, bool& ok)
{
    std::string out = "{\"kind\":\"site\",\"name1\":";
    sitejson::AppendString(out, e.GetObsName1());
    out += ",\"name2\":";
    sitejson::AppendString(out, e.GetObsName2());
    out += ",\"longitude\":{\"east\":" + std::string(Bool(e.GetLongitudeE())) +
           ",\"d\":" + std::to_string(e.GetLongitudeD()) + ",\"m\":" + std::to_string(e.GetLongitudeM()) +
           ",\"s\":" + std::to_string(e.GetLongitudeS()) + "}";
    out += ",\"latitude\":{\"north\":" + std::string(Bool(e.GetLatitudeN())) +
           ",\"d\":" + std::to_string(e.GetLatitudeD()) + ",\"m\":" + std::to_string(e.GetLatitudeM()) +
           ",\"s\":" + std::to_string(e.GetLatitudeS()) + "}";
    out += ",\"elevation\":" + std::to_string(e.GetLandHeight());
    out += ",\"timeDifference\":{\"plus\":" + std::string(Bool(e.GetTimeDifferencePlus())) +
           ",\"h\":" + std::to_string(e.GetTimeDifferenceH()) + ",\"m\":" + std::to_string(e.GetTimeDifferenceM()) +
           "}";
    out += ",\"dstCode\":" + std::to_string(e.GetDstCode());
    out += ",\"url\":";
    sitejson::AppendString(out, e.GetUrl());
    static const char* digits = "0123456789abcdef";
    std::string notes;
    for (long i = 0; i < 20; ++i) {
        const long b = e.GetNotes(i);
        notes += digits[(b >> 4) & 15];
        notes += digits[b & 15];
    }
    out += ",\"notes\":";
    sitejson::AppendString(out, notes);
    out += "}";
    // A read that failed (the explorer went away meanwhile) spoils the site.
    ok = e.LastError().empty();
    return out;
}

class PickClient : public IMarivaneManagerNotify {
public:
    MarivaneManager* manager = nullptr;
    std::string name = "marivane-cli";
    int result = -1;
    std::string site;
    std::string error;

    std::string GetClientName() override { return name; }
    void OnSiteSent(CMarivaneExplorer& explorer) override
    {
        if (result >= 0) return;
        bool ok = false;
        site = SiteJson(explorer, ok);
        if (!ok) {
            error = cli::Msg(cli::IDS_PICK_SITE_UNREADABLE, {explorer.LastError()});
            Finish(2);
            return;
        }
        manager->GetDataComplete(explorer);
        Finish(0);
    }
    void OnExplorerGone() override { Finish(1); }
    void OnExplorerClosed() override { Finish(1); }
    void Finish(int code)
    {
        if (result >= 0) return;
        result = code;
        // After the manager has done what follows the event (closing the
        // explorer when asked).
        QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::quit(); });
    }
};

// Ctrl-C and SIGTERM end the wait: the handler only writes a byte, which the
// event loop reads.
int g_signalPipe[2] = {-1, -1};

void OnSignal(int)
{
    const char byte = 1;
    const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
    (void)written;
}

// The explorer pick started is closed when pick ends without a site, unless
// the user has edited there: then it stays, and pick says so.
void CloseStartedExplorer(MarivaneManager& manager)
{
    CMarivaneExplorer explorer = manager.Explorer();
    if (!explorer.IsValid()) return;
    long modified = 0;
    if (explorer.GetProperty("Modified", modified) && modified) {
        std::fprintf(stderr, "marivane-cli: %s\n", cli::Msg(cli::IDS_PICK_EXPLORER_STAYS).c_str());
        return;
    }
    if (manager.Destroy() == 0) {
        QElapsedTimer clock;
        clock.start();
        while (manager.Explorer().IsValid() && clock.elapsed() < 5000) MarivaneManager::ProcessEvents(50);
    }
}

int RunPick(const cli::Args& argsIn)
{
    cli::Args args = argsIn;
    const bool broadcast = cli::TakeFlag(args, "--broadcast");
    const bool close = cli::TakeFlag(args, "--close");
    std::string timeoutText, name;
    const bool hasTimeout = cli::TakeOption(args, "--timeout", timeoutText);
    cli::TakeOption(args, "--name", name);
    std::string standardFile, favoriteFile;
    cli::TakeOption(args, "--standard", standardFile);
    cli::TakeOption(args, "--favorites", favoriteFile);
    if (!args.empty()) return cli::Usage("pick");
    double seconds = 0;
    if (hasTimeout && (!cli::ParseDouble(timeoutText, seconds) || !(seconds > 0) || seconds > 86400))
        return cli::Fail(cli::Msg(cli::IDS_PICK_TIMEOUT_RANGE));

    static int argc = 1;
    static char program[] = "marivane-cli";
    static char* argv[] = {program, nullptr};
    QCoreApplication app(argc, argv);
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return cli::Fail(cli::Msg(cli::IDS_PICK_CANNOT_WATCH));
    struct sigaction action {};
    action.sa_handler = &OnSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    bool interrupted = false;
    QSocketNotifier signalled(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalled, &QSocketNotifier::activated, &app, [&] {
        interrupted = true;
        QCoreApplication::quit();
    });

    // The time-out counts from here, the explorer's start included; the
    // clock is monotonic, so an explorer that is stopped cannot stretch it.
    QElapsedTimer clock;
    clock.start();
    const qint64 limitMs = hasTimeout ? qint64(seconds * 1000) : 0;
    PickClient client;
    if (!name.empty()) client.name = name;
    MarivaneManager manager;
    client.manager = &manager;
    manager.Create(&client, broadcast ? 1 : 0, close ? 1 : 0);
    // Only the explorer started here, checked through the bus daemon, may send the site.
    manager.SetStartedOnly(1);
    if (hasTimeout) manager.SetStartTimeout(int(std::min<qint64>(limitMs, 30000)));
    if (!manager.CreateMarivane(client.name, standardFile, favoriteFile)) {
        CloseStartedExplorer(manager);
        // The client library's message is its message box's (Japanese, over
        // several lines); this tool says it in one line of the user's language.
        std::string error = manager.LastError();
        const std::string boxText = MarivaneManager::kStartFailedMessage;
        if (error.rfind(boxText, 0) == 0) error = cli::Msg(cli::IDS_PICK_START_FAILED) + error.substr(boxText.size());
        return cli::Fail(error);
    }
    bool timedOut = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &app, [&] {
        timedOut = true;
        QCoreApplication::quit();
    });
    if (hasTimeout) deadline.start(int(std::max<qint64>(0, limitMs - clock.elapsed())));
    // A signal that came during the start is seen by the loop at once.
    if (client.result < 0 && !(hasTimeout && clock.elapsed() >= limitMs)) app.exec();
    else if (client.result < 0) timedOut = true;
    deadline.stop();
    if (client.result == 0) {
        std::printf("%s\n", client.site.c_str());
        std::fflush(stdout);
        return 0;
    }
    if (client.result == 1) {
        std::fprintf(stderr, "marivane-cli: %s\n", cli::Msg(cli::IDS_PICK_CLOSED_WITHOUT_SITE).c_str());
        return 1;
    }
    ::signal(SIGINT, SIG_DFL);
    if (interrupted) {
        std::fprintf(stderr, "marivane-cli: %s\n", cli::Msg(cli::IDS_PICK_INTERRUPTED).c_str());
        CloseStartedExplorer(manager);
        return 130;
    }
    CloseStartedExplorer(manager);
    if (timedOut) return cli::Fail(cli::Msg(cli::IDS_PICK_NOT_IN_TIME));
    return cli::Fail(client.error.empty() ? cli::Msg(cli::IDS_PICK_UNREACHABLE) : client.error);
}

} // namespace

MV_CLI_COMMAND("pick", "pick [--broadcast] [--close] [--timeout SECONDS] [--name CLIENT] [--standard FILE] [--favorites FILE]", RunPick);
