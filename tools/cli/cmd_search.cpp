// marivane-cli search: the explorer's site search walk over one or two site
// files, printing the path of the entry found (or of every match with --all).
#include "tools/cli/Cli.h"
#include "tools/cli/CliStrings.h"

#include "explorer/resources/Resource.h"
#include "explorer/search/SiteSearch.h"
#include "platform/CodePage.h"
#include "platform/Strings.h"
#include "sitefile/LocationFile.h"

#include <cstdio>
#include <sstream>

namespace {

// Searches one or two site files by name, elevation or distance and prints matches as paths.
// RunSearch turns the options into SearchCriteria, opens the files, lets Resolve turn typed paths
// into positions, and starts the walk, whose callback prints through PathOf. A position is a file
// index, 0 for the site file and 1 for the favorites, plus a record number, and the same index
// selects the entry in Files. The files must be open before Resolve is called, because it passes
// over unopened ones.
const char* const kUsage =
    "search SITEFILE [--favorites FILE] [--name TEXT [--whole]] [--min-elevation M] [--max-elevation M] "
    "[--near-km K --from PATH] [--or] [--backward] [--start PATH] [--all]";

// Owns both files for the length of a search. A flag is set only after its file has opened, and
// the destructor closes just those without saving, so RunSearch can return early anywhere. The
// walks receive plain pointers into this object, which must therefore outlive them.
struct Files {
    CLocationFile files[2];
    bool open[2] = {false, false};
    ~Files()
    {
        for (int i = 0; i < 2; ++i)
            if (open[i]) files[i].Close(0, 0);
    }
    CLocationFile* Get(int i) { return open[i] ? &files[i] : nullptr; }
};

// An unreadable record yields "?" so that a path can still be printed around it.
std::string NameOf(CLocationFile& file, int record)
{
    CLocationData d(CLocationFile::GetNoteSize());
    CLocationDataPtr p;
    return file.ReadData(record, &d, &p) ? platform::Cp932ToUtf8Lossy(d.m_strName1) : std::string("?");
}

// "root/folder/entry" (UTF-8) of the entry the walk stands on.
std::string PathOf(Files& f, const SearchPosition& at)
{
    // A separate walk is used because PathOf is called from inside the running search, whose own
    // position must not move.
    CSiteSearchWalk probe(f.Get(0), f.Get(1));
    probe.Locate(at);
    std::string path;
    for (int folder : probe.Ancestors()) path += NameOf(f.files[at.file], folder) + "/";
    return path + NameOf(f.files[at.file], at.record);
}

// The entry a path names: the first component is a root's name, the rest
// names children (the first of a name when several share it).
bool Resolve(Files& f, const std::string& path, SearchPosition& at, std::string& error)
{
    // Leading slashes are optional. For "/World/Japan/Tokyo" start is 1 and slash is 6, which
    // gives the root "World" and the rest "Japan/Tokyo".
    const size_t start = path.find_first_not_of('/');
    if (start == std::string::npos) {
        error = cli::Msg(cli::IDS_EMPTY_PATH);
        return false;
    }
    const size_t slash = path.find('/', start);
    const std::string root = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    const std::string rest = slash == std::string::npos ? std::string() : path.substr(slash + 1);
    for (int file = 0; file < 2; ++file) {
        int record = 0;
        std::string ignored;
        // Both roots may bear the same name: if the path is not in the first file, the second is
        // tried. FindPath's own message is dropped because the error below quotes the whole path.
        // The position is written only on success.
        if (f.open[file] && NameOf(f.files[file], 0) == root &&
            cli::FindPath(f.files[file], rest, false, record, ignored)) {
            at = {file, record};
            return true;
        }
    }
    error = cli::Msg(cli::IDS_NO_ENTRY_FROM_ROOT, {path});
    return false;
}

int RunSearch(cli::Args args)
{
    std::string favorites, name, minText, maxText, nearText, from, start;
    cli::TakeOption(args, "--favorites", favorites);
    const bool byName = cli::TakeOption(args, "--name", name);
    const bool whole = cli::TakeFlag(args, "--whole");
    const bool byMin = cli::TakeOption(args, "--min-elevation", minText);
    const bool byMax = cli::TakeOption(args, "--max-elevation", maxText);
    const bool byNear = cli::TakeOption(args, "--near-km", nearText);
    const bool haveFrom = cli::TakeOption(args, "--from", from);
    const bool any = cli::TakeFlag(args, "--or");
    const bool backward = cli::TakeFlag(args, "--backward");
    const bool haveStart = cli::TakeOption(args, "--start", start);
    const bool all = cli::TakeFlag(args, "--all");
    // All known options have been taken out by now, so a remaining option is unknown and gets
    // named before the count of positional arguments is checked.
    if (std::string unknown; !toolargs::OnlyPositional(args, unknown)) return cli::Fail(cli::Msg(cli::IDS_UNKNOWN_OPTION, {unknown}));
    if (args.size() != 1) return cli::Usage("search");

    SearchCriteria c;
    c.forward = !backward;
    c.anyCriterion = any;
    long long v = 0;
    if (byName) {
        if (name.empty()) return cli::Fail(cli::Msg(cli::IDS_NAME_NEEDS_TEXT));
        // Unlike the lossy conversion used for output, this one refuses text that does not fit the
        // code page, rather than searching for something altered.
        if (!platform::Utf8ToCp932(name, c.text)) return cli::Fail(cli::Msg(cli::IDS_NAME_NOT_SHIFT_JIS));
        c.byText = true;
        c.wholeName = whole;
    } else if (whole) {
        return cli::Fail(cli::Msg(cli::IDS_WHOLE_WITH_NAME));
    }
    if (byMin) {
        if (!cli::ParseInt(minText, v) || v < 0 || v > 9999) return cli::Fail(cli::Msg(cli::IDS_MIN_ELEVATION_RANGE));
        c.byHeight = true;
        c.height = int(v);
    }
    if (byMax) {
        if (!cli::ParseInt(maxText, v) || v < -500 || v > 9999)
            return cli::Fail(cli::Msg(cli::IDS_MAX_ELEVATION_RANGE));
        c.byMaxHeight = true;
        c.maxHeight = int(v);
    }
    // The two options only make sense together, so one without the other is refused.
    if (byNear != haveFrom) return cli::Fail(cli::Msg(cli::IDS_NEAR_AND_FROM));
    if (byNear) {
        if (!cli::ParseInt(nearText, v) || v < 1 || v > 5000) return cli::Fail(cli::Msg(cli::IDS_NEAR_RANGE));
        c.byNear = true;
        c.nearKm = int(v);
    }
    // --or, --backward, --start and --all only shape a search and do not count as criteria.
    if (!c.byText && !c.byHeight && !c.byMaxHeight && !c.byNear)
        return cli::Fail(cli::Msg(cli::IDS_NO_CRITERION));

    Files f;
    std::string error;
    if (!cli::OpenForRead(f.files[0], args[0], error)) return cli::Fail(error);
    f.open[0] = true;
    if (!favorites.empty()) {
        if (!cli::OpenForRead(f.files[1], favorites, error)) return cli::Fail(error);
        f.open[1] = true;
    }
    // Without --start the walk begins at record 0 of the site file, its root.
    SearchPosition at{0, 0};
    if (haveStart && !Resolve(f, start, at, error)) return cli::Fail(error);
    if (byNear) {
        SearchPosition origin;
        if (!Resolve(f, from, origin, error)) return cli::Fail(error);
        CLocationData d(CLocationFile::GetNoteSize());
        CLocationDataPtr p;
        // The distance needs a position to measure from, so a folder is refused as the origin, as
        // is an unreadable record.
        if (!f.files[origin.file].ReadData(origin.record, &d, &p) || d.IsFolder())
            return cli::Fail(cli::Msg(cli::IDS_FROM_MUST_BE_SITE));
        c.haveOrigin = true;
        c.origin = d.m_Position;
    }

    CSiteSearchWalk walk(f.Get(0), f.Get(1));
    SearchPosition found;
    // The callback's return value says whether to go on: without --all the first match ends the
    // walk. Matches are printed as they are met, so some may already be out when the walk fails on
    // a damaged tree.
    const auto outcome = walk.Run(at, c, found, {}, [&](const SearchPosition& match) {
        std::printf("%s\n", PathOf(f, match).c_str());
        return all;
    });
    if (outcome == CSiteSearchWalk::kFailed)
        return cli::Fail(cli::Msg(cli::IDS_SEARCH_TREE_DAMAGED));
    const bool any_found = outcome == CSiteSearchWalk::kFound;
    if (!any_found) {
        std::fprintf(stderr, "marivane-cli: %s\n", platform::LoadString(IDS_SEARCH_NOT_FOUND).c_str());
        return 1;
    }
    return 0;
}

} // namespace

MV_CLI_COMMAND("search", kUsage, RunSearch);
