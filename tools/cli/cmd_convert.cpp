// The converter plug-ins on the command line: "formats" lists what the
// plug-in folders offer, and the formats text, csv, thesky, stellanav,
// stellarium, kstars and tarvo95 of import / export run a converter directly, as the
// explorer's wizard does.
#include "tools/cli/Cli.h"
#include "tools/cli/CliStrings.h"
#include "tools/cli/Files.h"

#include "components/converters/host/FileConvartNotify.h"
#include "components/converters/host/FileConvartRegistry.h"
#include "platform/AtomicFile.h"
#include "platform/CodePage.h"
#include "platform/Paths.h"
#include "sitefile/LocationFile.h"

#include <chrono>
#include <functional>
#include <string_view>
#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t g_interrupted = 0;

extern "C" void OnInterrupt(int) { g_interrupted = 1; }

// Ctrl-C asks the converter to stop at its next progress report; the run
// then cleans up after itself instead of the process dying half-way.
class InterruptToCancel {
public:
    InterruptToCancel()
    {
        g_interrupted = 0;
        ::sigaction(SIGINT, nullptr, &previous_);
        // A job started to ignore Ctrl-C (in the background of a script) keeps ignoring it.
        if (previous_.sa_handler == SIG_IGN) return;
        struct sigaction action {};
        action.sa_handler = OnInterrupt;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGINT, &action, nullptr);
    }
    ~InterruptToCancel() { ::sigaction(SIGINT, &previous_, nullptr); }
    InterruptToCancel(const InterruptToCancel&) = delete;
    InterruptToCancel& operator=(const InterruptToCancel&) = delete;

private:
    struct sigaction previous_ {};
};

// One status line on a terminal, redrawn at most ten times a second.
class ProgressLine {
public:
    ProgressLine() : shown_(::isatty(STDERR_FILENO) == 1) {}
    ~ProgressLine()
    {
        if (drawn_) std::fputs("\n", stderr);
    }
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    bool Report(int percent, const std::string& text)
    {
        if (shown_) {
            auto now = std::chrono::steady_clock::now();
            percent = std::min(std::max(percent, 0), 100);
            if (percent != last_ || now - drawnAt_ > std::chrono::milliseconds(100)) {
                std::string name = platform::Cp932ToUtf8Lossy(text);
                if (name.size() > 60) name = name.substr(0, 60);
                std::fprintf(stderr, "\r\033[K%3d%% %s", percent, name.c_str());
                std::fflush(stderr);
                last_ = percent;
                drawnAt_ = now;
                drawn_ = true;
            }
        }
        return g_interrupted == 0;
    }

private:
    bool shown_;
    bool drawn_ = false;
    int last_ = -1;
    std::chrono::steady_clock::time_point drawnAt_{};
};

CFileConvartRegistry& Registry()
{
    static CFileConvartRegistry registry;
    return registry;
}

mvcom::ComPtr<IMarivaneFileConvart> Converter(const char* format, const char* progId, std::string& error)
{
    const CFileConvartRegistry::ClassInfo* info = Registry().Find(progId);
    mvcom::ComPtr<IMarivaneFileConvart> converter;
    if (info) converter = Registry().Create(*info);
    if (!converter)
        error = cli::Msg(cli::IDS_CONVERTER_MISSING, {format, progId});
    return converter;
}

// Runs one conversion on the open site file with a progress line, Ctrl-C as
// cancel, and the converter's messages kept for the failure line.
int Convert(CLocationFile& file, int record, std::vector<std::string>& messages,
            const std::function<int(CFileConvartNotify&)>& run, bool replaceUnknown = false,
            const std::string& privatePath = {}, const std::string& shownAs = {})
{
    // A converter names the file it wrote: the private working file stands
    // for the output the user named.
    auto named = [&](std::string text) {
        if (privatePath.empty()) return text;
        for (size_t at = 0; (at = text.find(privatePath, at)) != std::string::npos; at += shownAs.size())
            text.replace(at, privatePath.size(), shownAs);
        return text;
    };
    InterruptToCancel interrupt;
    ProgressLine line;
    CFileConvartNotify notify(&file, record, [&](int percent, const std::string& text) {
        return line.Report(percent, text);
    });
    notify.SetReplaceUnknown(replaceUnknown);
    notify.SetMessageHandler([&](const std::string& text, bool error) {
        if (error) {
            messages.push_back(named(text));
            return;
        }
        // A notice (entries left out on purpose) is worth telling at once.
        std::string line = named(text);
        for (char& c : line)
            if (c == '\n') c = ' ';
        std::fprintf(stderr, "marivane-cli: %s\n", line.c_str());
    });
    return run(notify);
}

// The converter's own words on a failure, joined into the CLI's one line.
std::string Reasons(const std::vector<std::string>& messages)
{
    std::string text;
    for (const std::string& m : messages) {
        std::string line = m;
        for (char& c : line)
            if (c == '\n') c = ' ';
        text += (text.empty() ? std::string() : cli::Msg(cli::IDS_REASON_SEPARATOR)) + line;
    }
    return text.empty() ? cli::Msg(cli::IDS_REASONS_NONE) : text;
}

bool Available(const char* progId) { return Registry().Find(progId) != nullptr; }

int ImportWith(const char* format, const char* progId, const cli::TransferRequest& r)
{
    std::string error;
    auto converter = Converter(format, progId, error);
    if (!converter) return cli::Fail(error);
    // Converters read plain files: standard input, a pipe or a device is
    // read (up to the input limit) into a private copy first.
    std::string in = r.in, inName, inFolder;
    platform::SplitPath(r.in, inFolder, inName);
    cli::TempFile copy(r.in == "-" || inName.empty() ? std::string("input") : inName);
    struct stat st {};
    if (in == "-" || ::stat(in.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::string bytes;
        if (!cli::ReadInput(in, bytes, error)) return cli::Fail(error);
        if (!copy.Ok()) return cli::Fail(cli::Msg(cli::IDS_TEMP_UNWRITABLE, {copy.Problem()}));
        if (!cli::WriteWhole(copy.Path(), bytes, error))
            return cli::Fail(cli::Msg(cli::IDS_TEMP_UNWRITABLE, {error}));
        in = copy.Path();
    }

    CLocationFile file;
    int target = 0;
    if (!cli::OpenForEdit(file, r.siteFile, error)) return cli::Fail(error);
    if (!cli::FindFolder(file, r.folder, target, error)) {
        file.Close(0, 0);
        return cli::Fail(error);
    }
    const std::vector<int> before = r.zonesFromPosition ? cli::SubtreeRecords(file, target) : std::vector<int>();
    std::vector<std::string> messages;
    const int result = Convert(
        file, target, messages, [&](CFileConvartNotify& notify) { return converter->Import(&notify, in); },
        r.replaceUnknown);
    // Only a complete import is saved: the site file stays as it was otherwise.
    if (result != 0) {
        file.Close(0, 0);
        if (result == 1) {
            std::fprintf(stderr, "marivane-cli: %s\n", cli::Msg(cli::IDS_IMPORT_CANCELLED, {r.siteFile}).c_str());
            return 1;
        }
        return cli::Fail(cli::Msg(cli::IDS_IMPORT_FAILED, {r.in, format, Reasons(messages), r.siteFile}));
    }
    if (r.zonesFromPosition) {
        int changed = 0;
        if (!cli::ZonesFromPosition(file, target, before, changed, error)) {
            file.Close(0, 0);
            return cli::Fail(cli::Msg(cli::IDS_ERROR_LEFT_UNCHANGED, {error, r.siteFile}));
        }
        std::fprintf(stderr, "marivane-cli: %s\n", cli::Msg(cli::IDS_ZONES_TAKEN, {std::to_string(changed)}).c_str());
    }
    if (!file.Close(1, 0)) return cli::Fail(cli::SaveFailure(file, r.siteFile));
    return 0;
}

int ExportWith(const char* format, const char* progId, const cli::TransferRequest& r)
{
    std::string error;
    auto converter = Converter(format, progId, error);
    if (!converter) return cli::Fail(error);
    cli::OutputTarget target;
    if (!cli::PlanOutput(r.siteFile, r.out, r.append, r.force, true, target, error)) return cli::Fail(error);
    // Only an append lets the converter write to the output itself (adding
    // to it, as it does for its host). Everything else is converted into a
    // private file first and delivered whole: a new or replaced file appears
    // complete or not at all, and pipes and devices are written into.
    std::string name, folder;
    platform::SplitPath(r.out, folder, name);
    cli::TempFile fresh(r.out == "-" || name.empty() ? std::string("export.out") : name);
    std::string written = r.out;
    // A journal or log SQLite left beside the target would be applied to the
    // new file at its next open (an append goes through SQLite, which finishes
    // it first).
    if (target.kind != cli::OutputTarget::Append && std::string_view(format) == "kstars") {
        const std::string leftover = platform::SqliteLeftoverBeside(r.out);
        if (!leftover.empty())
            return cli::Fail(cli::Msg(cli::IDS_SQLITE_LEFTOVER, {r.out, leftover}));
    }
    if (target.kind != cli::OutputTarget::Append) {
        if (!fresh.Ok()) return cli::Fail(cli::Msg(cli::IDS_TEMP_UNWRITABLE, {fresh.Problem()}));
        written = fresh.Path();
    }
    CLocationFile file;
    int start = 0;
    if (!cli::OpenForRead(file, r.siteFile, error) || !cli::FindFolder(file, r.folder, start, error)) {
        file.Close(0, 0);
        return cli::Fail(error);
    }
    std::vector<std::string> messages;
    const int result = Convert(
        file, start, messages, [&](CFileConvartNotify& notify) { return converter->Export(&notify, written); }, false,
        written == r.out ? std::string() : written, r.out == "-" ? cli::Msg(cli::IDS_STANDARD_OUTPUT) : r.out);
    file.Close(0, 0);
    if (result == 1) {
        std::fprintf(stderr, "marivane-cli: %s\n", cli::Msg(cli::IDS_EXPORT_CANCELLED, {r.out}).c_str());
        return 1;
    }
    if (result != 0)
        return cli::Fail(cli::Msg(cli::IDS_EXPORT_FAILED, {r.out, format, Reasons(messages)}));
    if (target.kind != cli::OutputTarget::Append) {
        std::string bytes;
        // The converted file can be larger than any input the tool reads.
        if (!cli::ReadOwnFile(written, r.out, bytes, error) || !cli::WriteOutput(target, bytes, error))
            return cli::Fail(error);
    }
    cli::ReportOutput(target);
    return 0;
}

#define MV_CONVERTER_FORMAT(name, description, progId)                                              \
    MV_CLI_FORMAT(                                                                                  \
        name, description, true,                                                                    \
        [](const cli::TransferRequest& r) { return ImportWith(name, progId, r); },                  \
        [](const cli::TransferRequest& r) { return ExportWith(name, progId, r); },                  \
        [] { return Available(progId); })

} // namespace

MV_CONVERTER_FORMAT("text", "tab-separated text with folder lines", "MarivaneFileConvart.Text");
MV_CONVERTER_FORMAT("csv", "CSV (UTF-8) with a header row, one row per site or folder", "MarivaneFileConvart.CSV");
MV_CONVERTER_FORMAT("thesky", "TheSky's observing-site list (32-bit version 1)", "MarivaneFileConvart.TheSky32V1");
MV_CONVERTER_FORMAT("stellanav", "Stella Navigator 95 observing sites", "MarivaneFileConvart.StellaNav95");
MV_CONVERTER_FORMAT("kstars", "KStars' city database (SQLite, the user's mycitydb.sqlite)",
                    "MarivaneFileConvart.KStars");
MV_CONVERTER_FORMAT("stellarium", "Stellarium's user locations (tab-separated, IANA zones)",
                    "MarivaneFileConvart.Stellarium");
// Tarvo95 lists can only be read.
MV_CLI_FORMAT(
    "tarvo95", "Tarvo95 observing sites (import only)", false,
    [](const cli::TransferRequest& r) { return ImportWith("tarvo95", "MarivaneFileConvart.Tarvo95", r); }, nullptr,
    [] { return Available("MarivaneFileConvart.Tarvo95"); });
