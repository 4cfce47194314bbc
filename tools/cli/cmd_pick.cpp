// marivane-cli pick: lets the user choose a site in an explorer window and
// prints it. The explorer is started for this program through the manager;
// the user sends the site from the window's Notify menu. Exit 0 with the site
// as JSON on standard output, 1 when the user closed the explorer without
// sending one, 2 on a time-out or an error.
#include "tools/cli/Cli.h"
#include "components/converters/json/JsonText.h"

#include "components/manager/MarivaneManager.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <string>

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
            error = "the site could not be read: " + explorer.LastError();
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
    if (hasTimeout && (!cli::ParseDouble(timeoutText, seconds) || seconds <= 0 || seconds > 86400))
        return cli::Fail("--timeout wants seconds between 0 and 86400");

    static int argc = 1;
    static char program[] = "marivane-cli";
    static char* argv[] = {program, nullptr};
    QCoreApplication app(argc, argv);
    PickClient client;
    if (!name.empty()) client.name = name;
    MarivaneManager manager;
    client.manager = &manager;
    manager.Create(&client, broadcast ? 1 : 0, close ? 1 : 0);
    if (!manager.CreateMarivane(client.name, standardFile, favoriteFile))
        return cli::Fail(manager.LastError());
    bool timedOut = false;
    if (hasTimeout)
        QTimer::singleShot(int(seconds * 1000), &app, [&] {
            timedOut = true;
            QCoreApplication::quit();
        });
    if (client.result < 0) app.exec();
    if (client.result == 0) {
        std::printf("%s\n", client.site.c_str());
        std::fflush(stdout);
        return 0;
    }
    if (client.result == 1) {
        std::fprintf(stderr, "marivane-cli: the explorer was closed without sending a site\n");
        return 1;
    }
    if (timedOut) return cli::Fail("no site was sent in time");
    return cli::Fail(client.error.empty() ? "the explorer could not be reached" : client.error);
}

} // namespace

MV_CLI_COMMAND("pick", "pick [--broadcast] [--close] [--timeout SECONDS] [--name CLIENT] [--standard FILE] [--favorites FILE]", RunPick);
