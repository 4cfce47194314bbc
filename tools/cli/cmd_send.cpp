// Sending a site to the programs astronomers run beside Marivane, and taking a
// new site from a GPS receiver:
//   send --to TARGET SITEFILE PATH     TARGET: indi://HOST:PORT/DEVICE, kstars,
//                                      stellarium[=URL] or a configured name
//   targets list | add NAME TARGET | remove NAME | devices HOST:PORT
//   gps --indi HOST:PORT/DEVICE | --gpsd HOST:PORT [--add SITEFILE FOLDER]
// Exit codes of send: 0 the target holds the site (read back), 1 it was
// reached but holds something else (refused, ignored, follows a GPS), 2 it
// was not reached or the command was wrong.
#include "tools/cli/Cli.h"
#include "tools/cli/CliStrings.h"

#include "astro/DstRecord.h"
#include "astro/TimeEx.h"
#include "components/converters/json/SiteJson.h"
#include "platform/CodePage.h"
#include "platform/SettingKeys.h"
#include "send/SiteSender.h"
#include "sitefile/LocationFile.h"

#include <QCoreApplication>

#include <cstdio>
#include <ctime>
#include <memory>

namespace {

constexpr const char* kSendUsage =
    "send --to TARGET SITEFILE PATH [--timeout SECONDS] [--country NAME] [--rules FILE] "
    "(TARGET: indi://HOST:PORT/DEVICE, kstars, stellarium[=URL] or a name from 'targets')";
constexpr const char* kTargetsUsage = "targets list | targets add NAME TARGET | targets remove NAME | targets devices HOST:PORT";
constexpr const char* kGpsUsage =
    "gps --indi HOST:PORT/DEVICE | --gpsd HOST:PORT [--add SITEFILE FOLDER] [--name NAME] [--timeout SECONDS]";

// Qt's network and bus classes want an application object; the command line has none.
std::unique_ptr<QCoreApplication> MakeApplication()
{
    // A process may hold only one QCoreApplication, so null here means one already exists and the
    // caller has nothing to own.
    if (QCoreApplication::instance()) return nullptr;
    // QCoreApplication keeps a reference to argc and the argv pointer for as long as it lives, so
    // these are static; locals would be gone once this function returned.
    static int argc = 1;
    static char program[] = "marivane-cli";
    static char* argv[] = {program, nullptr};
    return std::make_unique<QCoreApplication>(argc, argv);
}

// Leaves ms at the caller's default when the option is absent. False means the range message has
// already been given, so callers just return 2.
bool TakeTimeout(cli::Args& args, int& ms)
{
    std::string text;
    if (!cli::TakeOption(args, "--timeout", text)) return true;
    double seconds = 0;
    // Written as !(seconds > 0) so that NaN is refused along with zero and negatives. The cap of
    // 600 keeps the product at 600000 ms, well inside an int; 0.5 becomes 500.
    if (!cli::ParseDouble(text, seconds) || !(seconds > 0) || seconds > 600) {
        cli::Fail(cli::Msg(cli::IDS_SEND_TIMEOUT_RANGE));
        return false;
    }
    ms = int(seconds * 1000);
    return true;
}

// Handed to SendSite and ReadPosition as their callback. It writes to stderr so that stdout
// carries the result alone.
void Progress(const std::string& text) { std::fprintf(stderr, "marivane-cli: %s\n", text.c_str()); }

// The daylight-saving rules decide the offset a site's clock shows now.
bool LoadRules(const std::string& given, std::string& error)
{
    // The first non-empty name wins: the --rules option, then the stored setting, then the shipped
    // file.
    std::string file = given;
    if (file.empty()) file = platform::ReadSettingString(platform::keys::kDstDataFile);
    if (file.empty()) file = dstrecord::ShippedRulesFile();
    std::string bytes;
    std::string why = dstrecord::ReadRulesFile(file, bytes);
    if (why.empty()) why = dstrecord::CheckRecords(bytes);
    // Create runs only when the text has passed both checks. An empty why inside this branch
    // therefore means that Create itself refused the file, which selects the message without a
    // reason. On success CTimeEx stays loaded until RunSend destroys it.
    if (!why.empty() || !CTimeEx::Create(file, 0, 0, 0, 0, 0)) {
        error = why.empty() ? cli::Msg(cli::IDS_RULES_FILE_UNREADABLE, {file}) : cli::Msg(cli::IDS_RULES_UNREADABLE, {file, why});
        return false;
    }
    return true;
}

int RunSend(const cli::Args& original)
{
    // The options are cut out of this copy as they are read, so what is left at the end must be
    // exactly the site file and the path.
    cli::Args args = original;
    std::string to, country, rules;
    int timeoutMs = 10000;
    if (!cli::TakeOption(args, "--to", to)) return cli::Usage("send");
    cli::TakeOption(args, "--country", country);
    cli::TakeOption(args, "--rules", rules);
    if (!TakeTimeout(args, timeoutMs)) return 2;
    std::string unknown;
    if (!toolargs::OnlyPositional(args, unknown) || args.size() != 2) return cli::Usage("send");

    std::string why;
    // Text that parses as a target wins over a configured name spelled the same. The parser's
    // reason is kept in why, because it belongs in the message if the name lookup fails as well.
    auto target = sitesend::ParseTarget(to, &why);
    if (!target) target = sitesend::FindTarget(to);
    if (!target) return cli::Fail(cli::Msg(cli::IDS_NO_TARGET_NAMED_EITHER, {why}));

    CLocationFile file;
    std::string error;
    int record = 0;
    if (!cli::OpenForRead(file, args[0], error)) return cli::Fail(error);
    if (!cli::FindPath(file, args[1], false, record, error)) {
        file.Close(0, 0);
        return cli::Fail(error);
    }
    CLocationData data(CLocationFile::GetNoteSize());
    CLocationDataPtr ptr;
    // The outcome is kept in a variable so that one Close serves both success and failure; from
    // here on the command works on data alone.
    const bool read = file.ReadData(record, &data, &ptr);
    file.Close(0, 0);
    if (!read) return cli::Fail(cli::Msg(cli::IDS_ENTRY_UNREADABLE, {args[0]}));
    if (data.IsFolder()) return cli::Fail(cli::Msg(cli::IDS_IS_FOLDER_NOT_SITE, {args[1]}));
    // A site with code 0 needs no rules, so an unreadable rules file cannot stop it from being
    // sent. The rules must be loaded before FromLocationData, which comes before the Destroy
    // below.
    if (data.m_iDstCode != 0 && !LoadRules(rules, error)) return cli::Fail(error);

    // The same instant goes into the conversion and into options.utcNow, so the site's clock
    // offset and the time sent belong together even if the transfer is slow.
    const std::time_t now = std::time(nullptr);
    sitesend::SitePosition site = sitesend::FromLocationData(data, now);
    site.country = country;
    CTimeEx::Destroy();
    // Not used by name, but it has to stay in scope until SendSite has returned.
    auto app = MakeApplication();
    sitesend::SendOptions options;
    options.timeoutMs = timeoutMs;
    options.utcNow = now;
    const sitesend::SendResult result = sitesend::SendSite(*target, site, options, Progress);
    std::printf("%s\n", result.message.c_str());
    // Puts the result line out before the application object is torn down on return.
    std::fflush(stdout);
    switch (result.status) {
    case sitesend::SendStatus::Done: return 0;
    case sitesend::SendStatus::Failed: return 2;
    default: return 1;
    }
}

int RunTargets(const cli::Args& original)
{
    cli::Args args = original;
    if (args.empty()) return cli::Usage("targets");
    const std::string sub = args[0];
    // With the sub-command removed, args holds only its operands. A wrong number of them matches
    // no branch, so "targets list extra" falls through to the usage text at the end.
    args.erase(args.begin());
    if (sub == "list" && args.empty()) {
        for (const auto& t : sitesend::LoadTargets())
            std::printf("%s\t%s\n", t.name.c_str(), sitesend::FormatTarget(t).c_str());
        return 0;
    }
    if (sub == "add" && args.size() == 2) {
        std::string why;
        auto t = sitesend::ParseTarget(args[1], &why);
        if (!t) return cli::Fail(why);
        // The list output is one line per target with a tab after the name; a tab or line break
        // inside a name would split it.
        if (args[0].empty() || args[0].find_first_of("\t\r\n") != std::string::npos)
            return cli::Fail(cli::Msg(cli::IDS_TARGET_NAME_INVALID));
        t->name = args[0];
        auto targets = sitesend::LoadTargets();
        bool replaced = false;
        // A known name is overwritten in place and so keeps its position in the list; a new one
        // goes to the end.
        for (auto& existing : targets)
            if (existing.name == t->name) {
                existing = *t;
                replaced = true;
            }
        if (!replaced) targets.push_back(*t);
        if (!sitesend::SaveTargets(targets)) return cli::Fail(cli::Msg(cli::IDS_TARGETS_NOT_SAVED));
        // Only a notice: the target is already saved and the exit code stays 0.
        if (!sitesend::IsLoopback(*t))
            std::fprintf(stderr, "marivane-cli: %s\n", cli::Msg(cli::IDS_TARGET_OVER_NETWORK, {sitesend::FormatTarget(*t)}).c_str());
        return 0;
    }
    if (sub == "remove" && args.size() == 1) {
        auto targets = sitesend::LoadTargets();
        const size_t before = targets.size();
        // Removes every entry with that name; an unchanged size afterwards is how an unknown name
        // is noticed.
        std::erase_if(targets, [&](const sitesend::Target& t) { return t.name == args[0]; });
        if (targets.size() == before) return cli::Fail(cli::Msg(cli::IDS_NO_TARGET_NAMED, {args[0]}));
        if (!sitesend::SaveTargets(targets)) return cli::Fail(cli::Msg(cli::IDS_TARGETS_NOT_SAVED));
        return 0;
    }
    // Three words are the address plus "--timeout SECONDS". TakeTimeout removes two of them, so
    // any other three words still count three below and get the usage text.
    if (sub == "devices" && (args.size() == 1 || args.size() == 3)) {
        int timeoutMs = 5000;
        if (!TakeTimeout(args, timeoutMs)) return 2;
        if (args.size() != 1) return cli::Usage("targets");
        std::string host, why;
        int port = 0;
        std::string address = args[0].rfind("indi://", 0) == 0 ? args[0].substr(7) : args[0];
        if (!address.empty() && address.back() == '/') address.pop_back();
        if (!sitesend::ParseHostPort(address, sitesend::kIndiDefaultPort, host, port, nullptr, &why))
            return cli::Fail(why);
        std::vector<sitesend::IndiDevice> devices;
        std::string error;
        if (!sitesend::ListIndiDevices(host, port, timeoutMs, devices, error)) return cli::Fail(error);
        for (const auto& d : devices)
            std::printf("%s\t%s\t%s%s\n", sitesend::PeerText(d.name, 80).c_str(), d.connected ? "connected" : "not connected",
                        d.gps ? "gps" : "mount", d.hasLocation ? "" : "\t(GEOGRAPHIC_COORD once connected)");
        return 0;
    }
    return cli::Usage("targets");
}

// The false asks for the compact form, the same argument exportJson fills from --pretty, so the
// site fits on one output line.
std::string SiteJsonLine(const CLocationData& d)
{
    sitejson::JsonWriter w(false);
    w.Open('{');
    w.Text("kind", "site");
    w.Text("name1", d.m_strName1);
    w.Text("name2", d.m_strName2);
    sitejson::WriteSiteFields(w, d);
    w.Close('}');
    return w.out;
}

int RunGps(const cli::Args& original)
{
    cli::Args args = original;
    std::string indi, gpsd, name;
    // Presence is recorded apart from the text, so that the test further down can demand exactly
    // one of the two sources: equal flags mean both or neither.
    const bool hasIndi = cli::TakeOption(args, "--indi", indi);
    const bool hasGpsd = cli::TakeOption(args, "--gpsd", gpsd);
    cli::TakeOption(args, "--name", name);
    int timeoutMs = 10000;
    if (!TakeTimeout(args, timeoutMs)) return 2;
    std::vector<std::string> add = cli::TakeOptions(args, "--add");
    // --add takes two words: the site file and the folder.
    std::string siteFile, folder;
    // The option parser takes one word per option, so the folder is left behind as the first
    // positional word: "--add my.obs Home" gives add = {my.obs} and args = {Home}. The other
    // options have to be taken before this, or args[0] could be one of them.
    if (add.size() == 1) {
        if (args.empty()) return cli::Usage("gps");
        siteFile = add[0];
        folder = args[0];
        args.erase(args.begin());
    } else if (!add.empty()) {
        return cli::Usage("gps");
    }
    std::string unknown;
    if (hasIndi == hasGpsd || !toolargs::OnlyPositional(args, unknown) || !args.empty()) return cli::Usage("gps");

    sitesend::Receiver receiver;
    std::string why;
    if (hasIndi) {
        receiver.kind = sitesend::Receiver::Kind::IndiGps;
        std::string text = indi.rfind("indi://", 0) == 0 ? indi.substr(7) : indi;
        if (!sitesend::ParseHostPort(text, sitesend::kIndiDefaultPort, receiver.host, receiver.port, &receiver.device,
                                     &why))
            return cli::Fail(why);
    } else {
        receiver.kind = sitesend::Receiver::Kind::Gpsd;
        if (!sitesend::ParseHostPort(gpsd, 2947, receiver.host, receiver.port, nullptr, &why)) return cli::Fail(why);
    }
    auto app = MakeApplication();
    const sitesend::ReadResult fix = sitesend::ReadPosition(receiver, timeoutMs, Progress);
    // The site file has not been touched yet, so a receiver that gives no position leaves it as it
    // was, and it is not held open during the wait.
    if (!fix.ok) return cli::Fail(fix.message);
    std::fprintf(stderr, "marivane-cli: %s\n", fix.message.c_str());

    sitesend::SitePosition position = fix.position;
    if (name.empty()) {
        // The default name is 20 characters with a four-digit year, so 64 bytes leave ample room.
        // It uses the computer's local time, whatever zone the site gets later.
        char text[64];
        const std::time_t now = std::time(nullptr);
        std::tm tm{};
        localtime_r(&now, &tm);
        std::strftime(text, sizeof text, "GPS %Y-%m-%d %H:%M", &tm);
        name = text;
    }
    position.name = name;
    CLocationData site(CLocationFile::GetNoteSize());
    sitesend::ToLocationData(position, site);
    // The clock of the place, not of the computer, where the zone is known.
    if (std::string why; !cli::TakeZoneOfPosition(site, why))
        std::fprintf(stderr, "marivane-cli: %s\n", cli::Msg(cli::IDS_COMPUTER_TIME_KEPT, {why}).c_str());
    // Only the return value matters here: it tells whether the name fits code page 932. The
    // converted text is dropped, and a failure warns without stopping the command.
    std::string sjis;
    if (!platform::Utf8ToCp932(name, sjis))
        std::fprintf(stderr, "marivane-cli: %s\n", cli::Msg(cli::IDS_NAME_CHARACTERS_REPLACED).c_str());
    if (!siteFile.empty()) {
        CLocationFile file;
        std::string error;
        int target = 0, record = -1;
        if (!cli::OpenForEdit(file, siteFile, error)) return cli::Fail(error);
        if (!cli::FindFolder(file, folder, target, error)) {
            file.Close(0, 0);
            return cli::Fail(error);
        }
        if (!file.AddRecord(target, &record, &site, CLocationFile::posLastChild)) {
            // Copied before Close, so the message does not depend on what closing leaves behind.
            error = file.GetLastErrorText();
            file.Close(0, 0);
            return cli::Fail(cli::Msg(cli::IDS_SITE_NOT_ADDED, {siteFile, error}));
        }
        // The first argument 1 asks for the changes to be saved, where the error paths pass 0. The
        // JSON line is printed after this, so with --add its appearance means the save succeeded.
        if (!file.Close(1, 0)) return cli::Fail(cli::SaveFailure(file, siteFile));
    }
    std::printf("%s\n", SiteJsonLine(site).c_str());
    return 0;
}

} // namespace

// The first word is also the name the handlers pass to cli::Usage, so the two have to stay the
// same.
MV_CLI_COMMAND("send", kSendUsage, RunSend);
MV_CLI_COMMAND("targets", kTargetsUsage, RunTargets);
MV_CLI_COMMAND("gps", kGpsUsage, RunGps);
