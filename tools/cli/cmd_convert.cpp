// The converter plug-ins on the command line: "formats" lists what the
// plug-in folders offer, and the formats text, thesky, stellanav and tarvo95
// of import / export run a converter directly, as the explorer's wizard does.
#include "tools/cli/Cli.h"

#include "components/converters/host/FileConvartNotify.h"
#include "components/converters/host/FileConvartRegistry.h"
#include "platform/CodePage.h"
#include "sitefile/LocationFile.h"

#include <chrono>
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
        error = std::string("the ") + format + " converter (" + progId + ") is not in the plug-in folders";
    return converter;
}

int ImportWith(const char* format, const char* progId, const std::string& in, const std::string& siteFile,
               const std::string& folder)
{
    std::string error;
    auto converter = Converter(format, progId, error);
    if (!converter) return cli::Fail(error);
    struct stat st {};
    if (::stat(in.c_str(), &st) != 0) return cli::Fail(in + ": no such file");

    CLocationFile file;
    int target = 0;
    if (!cli::OpenForEdit(file, siteFile, error)) return cli::Fail(error);
    if (!cli::FindFolder(file, folder, target, error)) {
        file.Close(0, 0);
        return cli::Fail(error);
    }
    int result;
    {
        InterruptToCancel interrupt;
        ProgressLine line;
        CFileConvartNotify notify(&file, target, [&](int percent, const std::string& text) {
            return line.Report(percent, text);
        });
        result = converter->Import(&notify, in);
    }
    // Only a complete import is saved: the site file stays as it was otherwise.
    if (result != 0) {
        file.Close(0, 0);
        if (result == 1) {
            std::fprintf(stderr, "marivane-cli: import cancelled; %s was left unchanged\n", siteFile.c_str());
            return 1;
        }
        return cli::Fail(in + ": could not be imported as " + format +
                         " (not a file of that format, or damaged); " + siteFile + " was left unchanged");
    }
    if (!file.Close(1, 0)) return cli::Fail(siteFile + ": saving failed");
    return 0;
}

int ExportWith(const char* format, const char* progId, const std::string& siteFile, const std::string& out,
               const std::string& folder)
{
    std::string error;
    auto converter = Converter(format, progId, error);
    if (!converter) return cli::Fail(error);
    CLocationFile file;
    int start = 0;
    if (!cli::OpenForRead(file, siteFile, error) || !cli::FindFolder(file, folder, start, error)) {
        file.Close(0, 0);
        return cli::Fail(error);
    }
    int result;
    {
        InterruptToCancel interrupt;
        ProgressLine line;
        CFileConvartNotify notify(&file, start, [&](int percent, const std::string& text) {
            return line.Report(percent, text);
        });
        result = converter->Export(&notify, out);
    }
    file.Close(0, 0);
    if (result == 1) {
        std::fprintf(stderr, "marivane-cli: export cancelled; %s was left as it was\n", out.c_str());
        return 1;
    }
    if (result != 0) return cli::Fail(out + ": the " + format + " export failed; the file was left as it was");
    return 0;
}

const char* CapabilityText(unsigned capability)
{
    switch (capability & 3) {
    case 1: return "import";
    case 2: return "export";
    case 3: return "import/export";
    default: return "-";
    }
}

int RunFormats(const cli::Args& args)
{
    if (!args.empty()) return cli::Usage("formats");
    CFileConvartNotify host(nullptr, 0);
    for (const auto& c : Registry().Converters(0, &host))
        std::printf("%s\t%s\t%s\n", c.info->entry->progId, c.name.c_str(), CapabilityText(c.capability));
    return 0;
}

#define MV_CONVERTER_FORMAT(name, progId)                                                                     \
    MV_CLI_FORMAT(                                                                                            \
        name,                                                                                                 \
        [](const std::string& in, const std::string& siteFile, const std::string& folder) {                   \
            return ImportWith(name, progId, in, siteFile, folder);                                            \
        },                                                                                                    \
        [](const std::string& siteFile, const std::string& out, const std::string& folder) {                  \
            return ExportWith(name, progId, siteFile, out, folder);                                           \
        })

} // namespace

MV_CLI_COMMAND("formats", "formats", RunFormats);
MV_CONVERTER_FORMAT("text", "MarivaneFileConvart.Text");
MV_CONVERTER_FORMAT("thesky", "MarivaneFileConvart.TheSky32V1");
MV_CONVERTER_FORMAT("stellanav", "MarivaneFileConvart.StellaNav95");
// Tarvo95 lists can only be read.
MV_CLI_FORMAT(
    "tarvo95",
    [](const std::string& in, const std::string& siteFile, const std::string& folder) {
        return ImportWith("tarvo95", "MarivaneFileConvart.Tarvo95", in, siteFile, folder);
    },
    nullptr);
