// Site file commands: new, tree, check, defaults, and the JSON form of a file
// behind import / export (which also dispatch to the converter formats).
#include "tools/cli/Cli.h"
#include "tools/cli/CliStrings.h"
#include "tools/cli/Files.h"
#include "components/converters/json/SiteJson.h"

#include "astro/DstRecord.h"

#include "platform/AtomicFile.h"
#include "platform/CodePage.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/SharedFile.h"
#include "platform/TempFolder.h"
#include "sitefile/LocationFile.h"
#include "sitefile/StarterFile.h"
#include "sitefile/SiteValues.h"


#include <cerrno>
#include <cstring>
#include <cmath>
#include <functional>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace cli {
namespace {

// What one converter offers. An empty importFile or exportFile means that direction is not
// supported, and runTransfer tests for that before calling.
struct FormatEntry {
    std::string description;
    // Changes only the text of the formats listing here; the exporter itself receives the append
    // flag in its request.
    bool canAppend = false;
    CliFormat::ImportFn importFile;
    CliFormat::ExportFn exportFile;
    // Left empty by formats that need no plug-in, which runFormats reads as available.
    std::function<bool()> available;
};

// Built on first use, so a CliFormat constructor can register itself before the other statics of
// this file are initialised. Being a map, it also gives the listing and the "known formats"
// message in name order.
std::map<std::string, FormatEntry>& formats()
{
    static std::map<std::string, FormatEntry> f;
    return f;
}

// Stored names are in code page 932; this is for display only, since characters that do not
// convert are lost.
std::string utf8(const std::string& sjis) { return platform::Cp932ToUtf8Lossy(sjis); }

// Follows links, so a link that leads nowhere counts as absent, while a folder counts as present.
// Any failure of stat, a refused permission included, also gives false.
bool fileExists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// Why path cannot be a site file to open, found before the library tries;
// empty when nothing is against it.
std::string PathProblem(const std::string& path, bool forEdit)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        // When editing, the message for a missing file is a different one from the message for
        // reading.
        if (errno == ENOENT) return Msg(forEdit ? IDS_NO_SUCH_FILE_CREATE : IDS_NO_SUCH_FILE);
        if (errno == EACCES) return Msg(IDS_PERMISSION_DENIED);
        return std::strerror(errno);
    }
    if (S_ISDIR(st.st_mode)) return Msg(IDS_IS_FOLDER_NOT_SITE_FILE);
    // Judged from stat alone, without opening: opening a pipe that has no writer could block the
    // command.
    if (!S_ISREG(st.st_mode)) return Msg(IDS_NOT_REGULAR_FILE);
    if (::access(path.c_str(), R_OK) != 0) return Msg(IDS_PERMISSION_DENIED);
    // 0222 selects the write bits of owner, group and others. Mode 0444 leaves 0 and is refused
    // even for root, whom access would let through; 0644 leaves 0200 and goes on to the access
    // test, whose errno then tells a read-only file system from a missing permission.
    if (forEdit) {
        // The permission bits count for root too: a read-only file stays so.
        if ((st.st_mode & 0222) == 0) return Msg(IDS_IS_READ_ONLY);
        if (::access(path.c_str(), W_OK) != 0)
            return Msg(errno == EROFS ? IDS_READ_ONLY_FILE_SYSTEM : IDS_CANNOT_BE_WRITTEN_PERMISSION);
    }
    return {};
}

// Reads just the links of a record. Callers go from m_iChild to the first child and then along
// m_iNext until -1, with a guard count of their own. A failed read is marked by m_iRecord = -1.
CLocationDataPtr linksOf(CLocationFile& file, int record)
{
    CLocationDataPtr p;
    p.m_iRecord = record;
    if (!file.ReadPtr(&p)) p.m_iRecord = -1;
    return p;
}

// ---- JSON form ----

using sitejson::JsonWriter;
using sitejson::RuleCount;


// The output is planned before the site file is opened, so a refused destination costs no reading.
// The tree is then built completely in memory and written in one go; a record that cannot be read
// ends the command before any output is written.
int exportJson(const TransferRequest& r)
{
    OutputTarget target;
    std::string error;
    if (!PlanOutput(r.siteFile, r.out, r.append, r.force, false, target, error)) return Fail(error);
    CLocationFile file;
    int start = 0;
    if (!OpenForRead(file, r.siteFile, error) || !FindFolder(file, r.folder, start, error)) {
        file.Close(0, 0);
        return Fail(error);
    }
    JsonWriter w(r.pretty);
    w.Open('{');
    // The import side asks for this same key and reports NoRoot when it is missing.
    w.Key("root");
    const bool ok = treeToJson(file, start, w, error);
    file.Close(0, 0);
    if (!ok) return Fail(Msg(IDS_PATH_REASON, {r.siteFile, error}));
    w.Close('}');
    w.out += '\n';
    if (!WriteOutput(target, w.out, error)) return Fail(error);
    ReportOutput(target);
    return 0;
}

// Parses and checks the whole input before the site file is opened, then adds all entries as one
// batch. Bad JSON therefore never reaches the file, and a failure while adding closes it without
// saving.
int importJson(const TransferRequest& r)
{
    std::string error, text;
    if (!ReadInput(r.in, text, error)) return Fail(error);
    sitejson::JsonInput input;
    char* data = input.Make(text.size());
    if (!data) throw std::bad_alloc(); // as the string it comes from would
    std::memcpy(data, text.data(), text.size());
    // Gives the string's memory back before parsing, so a large input is not held twice.
    text = std::string();
    sitejson::EntryList entries;
    long long replaced = 0;
    // Every fault returns before anything is opened for writing. The error text carries the detail
    // for all of them but NoRoot, whose message needs only the input's name.
    switch (sitejson::ReadSiteTree(input, RuleCount(), r.replaceUnknown, entries, replaced, error)) {
    case sitejson::ReadFault::None: break;
    case sitejson::ReadFault::NotJson: return Fail(Msg(IDS_NOT_VALID_JSON, {r.in, error}));
    case sitejson::ReadFault::NoRoot: return Fail(Msg(IDS_EXPECTED_ROOT, {r.in}));
    case sitejson::ReadFault::Entry: return Fail(Msg(IDS_NOTHING_WRITTEN, {r.in, error}));
    }
    // The raw JSON is no longer needed; from here on everything comes from entries.
    input.Clear();

    CLocationFile file;
    int target = 0;
    if (!OpenForEdit(file, r.siteFile, error)) return Fail(error);
    if (!FindFolder(file, r.folder, target, error)) {
        file.Close(0, 0);
        return Fail(error);
    }
    file.BeginBatch();
    // EndBatch is reached only when all entries went in. If it is the step that fails, error is
    // still empty, and the text is taken from the file before Close.
    if (!addEntries(file, target, entries, error) || !file.EndBatch()) {
        if (error.empty()) error = Msg(IDS_WRITING_FAILED, {file.GetLastErrorText()});
        file.Close(0, 0);
        return Fail(Msg(IDS_LEFT_UNCHANGED, {r.siteFile, error}));
    }
    if (!file.Close(1, 0)) return Fail(SaveFailure(file, r.siteFile));
    // Reported only after a successful save, and the exit code stays 0: replaced names are a
    // notice, not a failure.
    if (replaced)
        std::fprintf(stderr, "marivane-cli: %s\n", Msg(IDS_NAMES_REPLACED, {std::to_string(replaced)}).c_str());
    return 0;
}

// ---- import / export dispatch ----

int runTransfer(Args args, bool import)
{
    const char* usage = import ? "import" : "export";
    TransferRequest r;
    std::string format;
    if (!TakeOption(args, "--format", format)) return Usage(usage);
    TakeOption(args, "--folder", r.folder);
    // Each direction takes only its own flags. One that belongs to the other, such as --append on
    // an import, stays in args and is named as an unknown option by the check below.
    if (import) r.replaceUnknown = TakeFlag(args, "--replace-unknown");
    if (import) r.zonesFromPosition = TakeFlag(args, "--zones-from-position");
    if (!import) {
        r.append = TakeFlag(args, "--append");
        r.force = TakeFlag(args, "--force");
        r.pretty = TakeFlag(args, "--pretty");
    }
    if (std::string unknown; !toolargs::OnlyPositional(args, unknown)) return Fail(Msg(IDS_UNKNOWN_OPTION, {unknown}));
    if (args.size() != 2) return Usage(usage);
    auto f = formats().find(format);
    if (f == formats().end()) {
        // Each name gets a space in front, so formats a and b give " a b"; the message text has to
        // allow for the leading space.
        std::string known;
        for (const auto& [name, entry] : formats()) known += " " + name;
        return Fail(Msg(IDS_UNKNOWN_FORMAT, {format, known}));
    }
    if (import) {
        if (!f->second.importFile) return Fail(Msg(IDS_FORMAT_NO_IMPORT, {format}));
        if (r.zonesFromPosition && format == "json") return Fail(Msg(IDS_ZONES_NEED_NO_RULE));
        // The operands come in opposite order: import reads IN then SITEFILE, export SITEFILE then
        // OUT.
        r.in = args[0];
        r.siteFile = args[1];
        return f->second.importFile(r);
    }
    if (!f->second.exportFile) return Fail(Msg(IDS_FORMAT_NO_EXPORT, {format}));
    if (r.pretty && format != "json") return Fail(Msg(IDS_PRETTY_IS_FOR_JSON));
    r.siteFile = args[0];
    r.out = args[1];
    return f->second.exportFile(r);
}

int runFormats(Args args)
{
    if (!args.empty()) return Usage("formats");
    std::printf("FORMAT\tIMPORT\tEXPORT\tDESCRIPTION\n");
    for (const auto& [name, entry] : formats()) {
        // A missing plug-in is only remarked on at the end of the line; the yes and no columns
        // still show what the format can do.
        const bool available = !entry.available || entry.available();
        std::printf("%s\t%s\t%s\t%s%s\n", name.c_str(), entry.importFile ? "yes" : "no",
                    entry.exportFile ? (entry.canAppend ? "yes (--append adds)" : "yes") : "no",
                    entry.description.c_str(), available ? "" : " (its plug-in is missing)");
    }
    return 0;
}

// ---- tree, new, check, defaults ----

std::string dms(unsigned d, unsigned m, unsigned s, char hemisphere)
{
    // The longest possible text fits: three unsigned values of 10 digits, 2 bytes for the degree
    // sign in UTF-8, two quote marks, the letter and the terminator make 36 bytes.
    char b[40];
    std::snprintf(b, sizeof b, "%u°%02u'%02u\"%c", d, m, s, hemisphere);
    return b;
}

// Walks the tree depth first with a stack of its own instead of recursion, so a very deep chain of
// folders cannot exhaust the call stack. Lines are printed as records are reached, so those above
// a damaged spot are still shown.
int runTree(Args args)
{
    if (args.size() != 1) return Usage("tree");
    CLocationFile file;
    std::string error;
    if (!OpenForRead(file, args[0], error)) return Fail(error);
    struct Item {
        int record;
        int depth;
    };
    std::vector<Item> stack{{0, 0}};
    CLocationData d(CLocationFile::GetNoteSize());
    CLocationDataPtr p;
    // A sound tree visits each record once, so it never needs more steps than the file has slots.
    // With 3 slots a fourth visit means the links run in a circle, and the file is reported as
    // damaged.
    int budget = file.GetSlotCount();
    int rc = 0;
    while (!stack.empty()) {
        Item it = stack.back();
        stack.pop_back();
        if (--budget < 0 || !file.ReadRecord(it.record, &p, &d)) {
            rc = Fail(Msg(IDS_TREE_DAMAGED, {args[0]}));
            // Leaves the loop rather than the function, so that the file is closed below.
            break;
        }
        // Two spaces a level; past kDeepest the level is written as a number,
        // so a chain of a hundred thousand folders does not write gigabytes.
        constexpr int kDeepest = 32;
        // Depth 2 is indented by 4 spaces; depth 40 gets 64 spaces and "(40) ".
        std::string line = it.depth <= kDeepest ? std::string(size_t(it.depth) * 2, ' ')
                                                : std::string(kDeepest * 2, ' ') + "(" + std::to_string(it.depth) + ") ";
        line += utf8(d.m_strName1);
        if (d.IsFolder()) {
            line += "/";
        } else {
            const CLocationOnEarth& pos = d.m_Position;
            line += "  " + dms(pos.m_uiLongitudeD, pos.m_uiLongitudeM, pos.m_uiLongitudeS, pos.m_iLongitudeE ? 'E' : 'W') +
                    " " + dms(pos.m_uiLatitudeD, pos.m_uiLatitudeM, pos.m_uiLatitudeS, pos.m_iLatitudeN ? 'N' : 'S') +
                    " " + std::to_string(pos.m_iLandHeight) + " m";
        }
        std::printf("%s\n", line.c_str());
        // Children in order: push them reversed.
        std::vector<int> children;
        // The guard ends a sibling chain that loops back on itself. The repeated records it
        // collects then use up the budget above, which is what reports the damage.
        for (int c = p.m_iChild, guard = file.GetSlotCount(); c != -1 && guard-- > 0; c = linksOf(file, c).m_iNext)
            children.push_back(c);
        // The last one pushed is taken first: children A, B, C go on as C, B, A, so A and
        // everything under it is printed before B.
        for (auto c = children.rbegin(); c != children.rend(); ++c) stack.push_back({*c, it.depth + 1});
    }
    file.Close(0, 0);
    return rc;
}

// Creates the file by opening a name that does not exist in edit mode. With --force an existing
// file is therefore removed first, not overwritten.
int runNew(Args args)
{
    const bool favorites = TakeFlag(args, "--favorites");
    const bool force = TakeFlag(args, "--force");
    if (args.size() != 1) return Usage("new");
    const std::string path = args[0];
    if (!platform::EndsWithNoCase(path, ".obs")) return Fail(Msg(IDS_NAME_MUST_END_OBS, {path}));
    if (fileExists(path)) {
        if (!force) return Fail(Msg(IDS_EXISTS_FORCE_TO_REPLACE, {path}));
        // The exclusive open is the test for whether another program is using the file. held stays
        // in scope until after the remove, so the file is not let go in between.
        platform::SharedFile held;
        if (!held.Open(path, platform::ShareMode::ReadWriteExclusive))
            return Fail(Msg(IDS_IN_USE, {path}));
        if (std::remove(path.c_str()) != 0) return Fail(Msg(IDS_CANNOT_BE_REPLACED, {path}));
    }
    CLocationFile file;
    // Open gets a string of its own, so path stays as typed for the messages.
    std::string name = path;
    const int result =
        file.Open(name, favorites ? CLocationFile::typeFavorite : CLocationFile::typeStandard, CLocationFile::modeEdit);
    // Taken before Close, so that it is the reason from Open that gets reported.
    const std::string reason = file.GetLastErrorText();
    file.Close(0, 0);
    // Both bits are required: a file that was opened but not initialised does not count as
    // created.
    if ((result & (CLocationFile::resultOpen | CLocationFile::resultInitialized)) !=
        (CLocationFile::resultOpen | CLocationFile::resultInitialized)) {
        std::string problem;
        // If no temporary folder can be had, that problem is reported in place of the reason from
        // Open.
        if (platform::TempFolder(problem).empty()) return Fail(Msg(IDS_CANNOT_BE_CREATED_WHY, {path, problem}));
        return Fail(Msg(IDS_CANNOT_BE_CREATED_WHY, {path, reason}));
    }
    return 0;
}

int runCheck(Args args)
{
    if (args.size() != 1) return Usage("check");
    const std::string path = args[0];
    // A file that cannot be reached is a failure; one that is no site file a fault.
    if (const std::string problem = PathProblem(path, false); !problem.empty())
        return Fail(Msg(IDS_PATH_REASON, {path, problem}));
    const CLocationFileCheck check = CLocationFile::CheckPath(path);
    // A damaged file gives 1 and its fault on stdout, apart from the failure above for a path that
    // cannot be read at all.
    if (!check.ok) {
        std::printf("%s\n", Msg(IDS_CHECK_FAULT, {check.fault}).c_str());
        return 1;
    }
    std::printf("%s\n", Msg(IDS_CHECK_ENTRIES, {std::to_string(check.entries)}).c_str());
    // Lost entries are mentioned, but the file still passes with 0.
    if (check.lost) std::printf("%s\n", Msg(IDS_CHECK_LOST, {std::to_string(check.lost)}).c_str());
    return 0;
}

// Makes sure the two default site files exist; prints their paths.
int runDefaults(Args args)
{
    const bool ensure = TakeFlag(args, "--ensure");
    if (!args.empty()) return Usage("defaults");
    // The index doubles as the file type handed to Open below, so the standard file has to come
    // first.
    std::string paths[2] = {CLocationFile::GetDefaultObsFileName(), CLocationFile::GetDefaultObsFileNameFavorite()};
    if (ensure) {
        const std::string docs = platform::DocumentsFolder();
        // Only an unset name is filled in; a configured one is kept wherever it points. The name
        // is read back after setting, so the path used is the one the library holds.
        if (paths[0].empty()) {
            CLocationFile::SetDefaultObsFileName(docs, CLocationFile::kDefaultStandardName);
            paths[0] = CLocationFile::GetDefaultObsFileName();
        }
        if (paths[1].empty()) {
            CLocationFile::SetDefaultObsFileNameFavorite(docs, CLocationFile::kDefaultFavoriteName);
            paths[1] = CLocationFile::GetDefaultObsFileNameFavorite();
        }
        for (int type = 0; type < 2; ++type) {
            // Only a name that holds nothing at all is made; whatever else is
            // there (a link that leads nowhere among them) is judged below.
            struct stat st {};
            if (::lstat(paths[type].c_str(), &st) == 0 || errno != ENOENT) continue;
            std::error_code ec;
            const std::filesystem::path folder = std::filesystem::path(paths[type]).parent_path();
            // Folders that already exist are no error here; ec is set only when one could not be
            // made.
            std::filesystem::create_directories(folder, ec);
            if (ec) return Fail(Msg(IDS_FOLDER_CANNOT_BE_MADE, {folder.string(), ec.message()}));
            // The standard file starts as the program's starter file where it has one.
            if (type == CLocationFile::typeStandard) {
                std::string message;
                const sitefile::StarterCopy copy = sitefile::CopyStarterFile(paths[type], &message);
                // Three outcomes: failed ends the command, noStarter falls through to create an
                // empty file below, and anything else means the file is in place. A message
                // without a failure is passed on as a notice.
                if (copy == sitefile::StarterCopy::failed) return Fail(message);
                if (!message.empty()) std::fprintf(stderr, "marivane-cli: %s\n", message.c_str());
                if (copy != sitefile::StarterCopy::noStarter) continue;
            }
            CLocationFile file;
            std::string name = paths[type];
            const int result = file.Open(name, type, CLocationFile::modeEdit);
            file.Close(0, 0);
            if (!(result & CLocationFile::resultOpen)) return Fail(Msg(IDS_CANNOT_BE_CREATED, {paths[type]}));
        }
    }
    // With --ensure the two paths alone, for scripts; otherwise said in words.
    if (ensure) {
        // Each must now be a site file the explorer can open; say which is not, and why.
        bool ok = true;
        // Goes through both files before giving up, so one run names every problem. The paths are
        // printed only when both are good; a script gets two lines or none.
        for (const auto& p : paths) {
            struct stat st {};
            const CLocationFileStatus status = CLocationFile::ProbePath(p);
            if (status.code == CLocationFileStatus::ok) continue;
            std::string why = CLocationFile::StatusText(status);
            // The probe calls the file missing while lstat still finds a link by that name, so the
            // link exists and its destination does not.
            if (::lstat(p.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && status.code == CLocationFileStatus::missing)
                why = Msg(IDS_LINK_LEADS_NOWHERE);
            std::fprintf(stderr, "marivane-cli: %s\n", Msg(IDS_PATH_REASON, {p, why}).c_str());
            ok = false;
        }
        if (!ok) return 2;
        for (const auto& p : paths) std::printf("%s\n", p.c_str());
        return 0;
    }
    const std::string labels[2] = {Msg(IDS_LABEL_STANDARD), Msg(IDS_LABEL_FAVORITES)};
    for (int type = 0; type < 2; ++type) {
        // Unset, present and missing each have their own wording. Without --ensure this only
        // informs, so a missing file still gives exit code 0.
        const std::string line = paths[type].empty()         ? Msg(IDS_DEFAULT_NOT_SET, {labels[type]})
                                 : fileExists(paths[type]) ? Msg(IDS_PATH_REASON, {labels[type], paths[type]})
                                                           : Msg(IDS_DEFAULT_MISSING, {labels[type], paths[type]});
        std::printf("%s\n", line.c_str());
    }
    return 0;
}

} // namespace

// Constructing an object is what registers a format. A second one with the same name replaces the
// first.
CliFormat::CliFormat(const char* name, const char* description, bool canAppend, ImportFn importFile,
                     ExportFn exportFile, std::function<bool()> available)
{
    formats()[name] = FormatEntry{description, canAppend, std::move(importFile), std::move(exportFile),
                                  std::move(available)};
}

// Starts at record 0, the root, and goes down one level for each part of the path. Empty parts are
// skipped, so "A//B/" equals "A/B" and an empty path gives the root itself. On failure record
// holds the last level reached and must not be used.
bool FindPath(CLocationFile& file, const std::string& path, bool foldersOnly, int& record, std::string& error)
{
    record = 0;
    std::stringstream ss(path);
    std::string part;
    CLocationData d(CLocationFile::GetNoteSize());
    CLocationDataPtr p;
    while (std::getline(ss, part, '/')) {
        if (part.empty()) continue;
        std::string sjis;
        // Stored names are compared in code page 932, so the part is converted once instead of
        // converting every name. A part that cannot be converted ends the search with its own
        // message.
        if (!platform::Utf8ToCp932(part, sjis)) {
            error = Msg(IDS_NOT_SHIFT_JIS, {part});
            return false;
        }
        int found = -1;
        // Counted afresh for each level; it ends the search if the sibling links run in a circle.
        int guard = file.GetSlotCount();
        for (int c = linksOf(file, record).m_iChild; c != -1 && guard-- > 0; c = linksOf(file, c).m_iNext) {
            // The first match in sibling order wins when names repeat. With foldersOnly a site
            // named like the wanted folder is passed over and the search goes on.
            if (file.ReadRecord(c, &p, &d) && (!foldersOnly || d.IsFolder()) && d.m_strName1 == sjis) {
                found = c;
                break;
            }
        }
        if (found < 0) {
            error = Msg(foldersOnly ? IDS_NO_FOLDER : IDS_NO_ENTRY, {path});
            return false;
        }
        record = found;
    }
    return true;
}

// An empty folder path gives the root, which is where import and export work when no folder is
// named.
bool FindFolder(CLocationFile& file, const std::string& folderPath, int& record, std::string& error)
{
    return FindPath(file, folderPath, true, record, error);
}

// Call it after a failed Close(1, 0), while the file object still holds the status and error text.
// For a full disk it names both the destination folder and the temporary one, as space may be
// short on either; a bare file name has no folder part and is shown as ".".
std::string SaveFailure(const CLocationFile& file, const std::string& path)
{
    std::string folder, name;
    platform::SplitPath(path, folder, name);
    std::string why = file.GetLastErrorText();
    if (file.GetLastStatus().code == CLocationFileStatus::diskFull)
        why = Msg(IDS_SAVING_DISK_FULL, {why, folder.empty() ? std::string(".") : folder, platform::TempFolder()});
    return Msg(IDS_SAVING_FAILED, {path, why});
}

// Tries the file directly first and falls back to modeReadCopy. The fallback is skipped when the
// content is no site file, as a copy would be none either.
bool OpenForRead(CLocationFile& file, const std::string& path, std::string& error)
{
    if (const std::string problem = PathProblem(path, false); !problem.empty()) {
        error = Msg(IDS_PATH_REASON, {path, problem});
        return false;
    }
    std::string name = path;
    int result = file.Open(name, CLocationFile::typeStandard, CLocationFile::modeRead);
    if (!(result & CLocationFile::resultOpen) && !(result & CLocationFile::resultNotObsFile)) {
        // Set again because the first Open was given this string and may have changed it.
        name = path;
        result = file.Open(name, CLocationFile::typeStandard, CLocationFile::modeReadCopy);
    }
    if (result & CLocationFile::resultOpen) return true;
    error = Msg(IDS_PATH_REASON, {path, file.GetLastErrorText()});
    return false;
}

// True hands over an open, locked and checked file that the caller must close. On false nothing is
// left open, which is why callers return straight away without closing.
bool OpenForEdit(CLocationFile& file, const std::string& path, std::string& error)
{
    if (const std::string problem = PathProblem(path, true); !problem.empty()) {
        error = Msg(IDS_NOTHING_WRITTEN, {path, problem});
        return false;
    }
    std::string name = path;
    // A command can be run again: a failed save leaves no recovery copy.
    file.SetKeepFailedSave(false);
    const int result = file.Open(name, CLocationFile::typeStandard, CLocationFile::modeEdit);
    if (!(result & CLocationFile::resultOpen)) {
        error = Msg(IDS_NOTHING_WRITTEN, {path, file.GetLastErrorText()});
        return false;
    }
    // The file can come back open although the lock was refused, so resultOpen alone does not
    // permit writing.
    if (result & CLocationFile::resultLockRefused) {
        file.Close(0, 0);
        error = Msg(IDS_LOCKED_NOTHING_WRITTEN, {path});
        return false;
    }
    // A damaged file is never written to; say how it is damaged before any work.
    if (const CLocationFileCheck check = file.CheckFile(); !check.ok) {
        file.Close(0, 0);
        error = Msg(IDS_DAMAGED_NOTHING_WRITTEN, {path, check.fault});
        return false;
    }
    return true;
}

} // namespace cli

// The false means no --append for this format; the nullptr is an empty availability test, so it is
// always listed as available.
MV_CLI_FORMAT("json", "Marivane's own JSON form of a site file (lossless)", false, cli::importJson,
              cli::exportJson, nullptr);
MV_CLI_COMMAND("formats", "formats", cli::runFormats);
// Import and export share runTransfer; the lambdas only fix the direction.
MV_CLI_COMMAND("import", "import --format F IN SITEFILE [--folder PATH] [--replace-unknown] [--zones-from-position]",
               [](const cli::Args& a) { return cli::runTransfer(a, true); });
MV_CLI_COMMAND("export", "export --format F SITEFILE OUT [--folder PATH] [--append|--force] [--pretty]",
               [](const cli::Args& a) { return cli::runTransfer(a, false); });
MV_CLI_COMMAND("tree", "tree FILE", cli::runTree);
MV_CLI_COMMAND("new", "new FILE [--favorites] [--force]", cli::runNew);
MV_CLI_COMMAND("check", "check FILE", cli::runCheck);
MV_CLI_COMMAND("defaults", "defaults [--ensure]", cli::runDefaults);
