/*
 * Copies, deletes and reports on the elevation tile files of one folder, and maps tiles to
 * rectangles of a 9 by 4 block map. Install and Remove share one guard, IsUserFolder, which runs
 * before either of them changes the folder. Install checks both sources, copies them through
 * CopyFile to ".part" names and renames them at the end. No state is kept between calls:
 * InstalledFlags looks at the disk afresh each time, so callers ask again after a change.
 */
#include "explorer/ui/settings/ElevationTileStore.h"

#include "explorer/map/ElevationTiles.h"
#include "explorer/map/MapDataFolder.h"
#include "platform/Paths.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace tilestore {

namespace {

bool IsRegularFile(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string Join(const std::string& folder, const std::string& name) { return platform::JoinPath(folder, name); }

// Copies one file to target, chunk by chunk; the bytes before count toward progress.
Result CopyFile(const std::string& from, const std::string& to, int64_t before, int64_t total, const Progress& progress,
                std::string& error)
{
    std::ifstream in(from, std::ios::binary);
    if (!in) {
        error = from + ": " + std::strerror(errno);
        return Result::Failed;
    }
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = to + ": " + std::strerror(errno);
        return Result::Failed;
    }
    std::vector<char> buffer(1 << 20);
    int64_t done = before;
    // A file that is an exact multiple of the buffer gives one extra read of zero bytes, which
    // ends the loop without another progress call.
    while (in) {
        in.read(buffer.data(), std::streamsize(buffer.size()));
        const std::streamsize got = in.gcount();
        if (got <= 0) break;
        out.write(buffer.data(), got);
        if (!out) {
            error = to + ": " + std::strerror(errno);
            return Result::Failed;
        }
        done += got;
        if (progress && !progress(done, total)) return Result::Cancelled;
    }
    // The last short read sets the fail and eof bits as a matter of course, so bad() is what tells
    // a real read error from the end of the file.
    if (in.bad()) {
        error = from + ": " + std::strerror(errno);
        return Result::Failed;
    }
    // Buffered bytes may fail to be written only here, on a full disk for example, so the stream
    // is flushed and tested before the copy counts as done.
    out.flush();
    if (!out) {
        error = to + ": " + std::strerror(errno);
        return Result::Failed;
    }
    return Result::Done;
}

} // namespace

// Height is cut into 18 units: rows 0 to 2 take five each, row 3 the last three. In a 360 by 180
// area w is 40 and u is 10, so block 10 (column 1, row 1) covers x 40 to 79 and y 50 to 99.
// QRect's corner points are inclusive, hence the - 1.
QRect BlockRect(const QSize& area, int block)
{
    const int w = area.width() / 9;
    const int u = area.height() / 18;
    const int c = block % 9, r = block / 9;
    const int top = r < 3 ? 5 * r * u : 15 * u;
    const int bottom = r < 3 ? 5 * (r + 1) * u : 18 * u;
    return QRect(QPoint(c * w, top), QPoint((c + 1) * w - 1, bottom - 1));
}

int BlockAt(const QRect& map, const QPoint& point)
{
    if (!map.contains(point)) return -1;
    const int w = map.width() / 9;
    const int u = map.height() / 18;
    if (w <= 0 || u <= 0) return -1;
    // The inverse of BlockRect: with a 360 by 180 map at the origin, point (45, 155) gives column
    // 1 and int(15.5 * 0.2) = 3, so block 28.
    const int c = int(double(point.x() - map.left()) / w);
    const int r = int((double(point.y() - map.top()) / u) * 0.2);
    if (c < 0 || c > 8 || r < 0 || r > 3) return -1;
    return c + 9 * r;
}

std::string DataFile(int block) { return CElevationTiles::TileBaseName(block) + ".dat"; }
std::string IndexFile(int block) { return CElevationTiles::TileBaseName(block) + ".idx"; }

bool IsInstalled(const std::string& folder, int block)
{
    return !folder.empty() && IsRegularFile(Join(folder, DataFile(block))) && IsRegularFile(Join(folder, IndexFile(block)));
}

std::array<bool, kBlocks> InstalledFlags(const std::string& folder)
{
    std::array<bool, kBlocks> flags{};
    for (int t = 0; t < kBlocks; ++t) flags[size_t(t)] = IsInstalled(folder, t);
    return flags;
}

namespace {

// Whether path is base or lies inside it.
bool Inside(const fs::path& path, fs::path base)
{
    if (base.empty()) return false;
    // A trailing separator would add an empty last element that matches nothing, so it is dropped
    // first.
    if (!base.has_filename()) base = base.parent_path();
    // Compares whole path elements, not characters: /data/map2 is not inside /data/map.
    const auto mismatch = std::mismatch(base.begin(), base.end(), path.begin(), path.end());
    return mismatch.first == base.end();
}

} // namespace

bool IsUserFolder(const std::string& folder)
{
    if (folder.empty()) return false;
    std::error_code ec;
    const fs::path plain = fs::absolute(folder, ec).lexically_normal();
    if (ec) return false;
    // Resolves links but accepts a tail that does not exist yet, so a folder Install has still to
    // create can be judged. A link outside the program's data that points into it is refused
    // through this form.
    const fs::path real = fs::weakly_canonical(plain, ec);
    if (ec) return false;
    // The program's data and the set-up's map data, as written and as they resolve.
    for (const std::string& own : {platform::ProgramDataFolder(), mapdata::DefaultDataFolder()}) {
        const fs::path ownPlain = fs::absolute(own, ec).lexically_normal();
        if (!ec && (Inside(plain, ownPlain) || Inside(real, ownPlain))) return false;
        const fs::path ownReal = fs::weakly_canonical(own, ec);
        if (!ec && (Inside(plain, ownReal) || Inside(real, ownReal))) return false;
    }
    return true;
}

Result Install(const std::string& source, const std::string& folder, int block, const Progress& progress,
               std::string& error)
{
    if (block < 0 || block >= kBlocks) return Result::Failed;
    if (!IsUserFolder(folder)) {
        error = folder;
        return Result::Failed;
    }
    const std::string names[2] = {DataFile(block), IndexFile(block)};
    int64_t total = 0;
    // Both sources are checked before anything is written; their sizes add up to the total that
    // progress reports against.
    for (const std::string& name : names) {
        const std::string from = Join(source, name);
        if (!IsRegularFile(from)) {
            error = from + ": " + std::strerror(ENOENT);
            return Result::Failed;
        }
        std::error_code ec;
        total += int64_t(fs::file_size(from, ec));
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        error = folder + ": " + ec.message();
        return Result::Failed;
    }
    // The temporary files sit in the target folder itself, so the final renames need not cross
    // file systems.
    const std::string parts[2] = {Join(folder, names[0] + ".part"), Join(folder, names[1] + ".part")};
    auto cleanUp = [&] {
        std::error_code ignored;
        for (const std::string& part : parts) fs::remove(part, ignored);
    };
    // Left-overs of an earlier copy go first, whatever they are.
    cleanUp();
    int64_t done = 0;
    for (int i = 0; i < 2; ++i) {
        const std::string from = Join(source, names[i]);
        const Result result = CopyFile(from, parts[i], done, total, progress, error);
        if (result != Result::Done) {
            cleanUp();
            return result;
        }
        done += int64_t(fs::file_size(from, ec));
    }
    // The index last: a block counts as installed only once both are in place.
    fs::rename(parts[0], Join(folder, names[0]), ec);
    if (!ec) fs::rename(parts[1], Join(folder, names[1]), ec);
    if (ec) {
        error = folder + ": " + ec.message();
        cleanUp();
        return Result::Failed;
    }
    return Result::Done;
}

Result Remove(const std::string& folder, int block, std::string& error)
{
    if (block < 0 || block >= kBlocks) return Result::Failed;
    if (!IsUserFolder(folder)) {
        error = folder;
        return Result::Failed;
    }
    for (const std::string& name : {DataFile(block), IndexFile(block)}) {
        const std::string path = Join(folder, name);
        std::error_code ec;
        // Looks at a link itself rather than its target; a link is deleted as a link.
        const fs::file_status status = fs::symlink_status(path, ec);
        if (ec || status.type() == fs::file_type::not_found) continue;
        // Only the block's own files: a folder of that name is left alone.
        if (status.type() == fs::file_type::directory) {
            error = path + ": " + std::strerror(EISDIR);
            return Result::Failed;
        }
        // remove gives false without an error code when the file vanished in between, so ENOENT is
        // reported then.
        if (!fs::remove(path, ec) || ec) {
            error = path + ": " + (ec ? ec.message() : std::string(std::strerror(ENOENT)));
            return Result::Failed;
        }
    }
    return Result::Done;
}

} // namespace tilestore
