// Site file commands: new, tree, check, defaults, and the JSON form of a file
// behind import / export (which also dispatch to the converter formats).
#include "tools/cli/Cli.h"

#include "platform/AtomicFile.h"
#include "platform/CodePage.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/SharedFile.h"
#include "sitefile/LocationFile.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <cerrno>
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

struct FormatEntry {
    CliFormat::ImportFn importFile;
    CliFormat::ExportFn exportFile;
};

std::map<std::string, FormatEntry>& formats()
{
    static std::map<std::string, FormatEntry> f;
    return f;
}

std::string utf8(const std::string& sjis) { return platform::Cp932ToUtf8Lossy(sjis); }

bool fileExists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

CLocationDataPtr linksOf(CLocationFile& file, int record)
{
    CLocationDataPtr p;
    p.m_iRecord = record;
    if (!file.ReadPtr(&p)) p.m_iRecord = -1;
    return p;
}

// ---- JSON form ----

std::string hexNotes(const std::vector<unsigned char>& notes)
{
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (unsigned char c : notes) {
        s += digits[c >> 4];
        s += digits[c & 15];
    }
    return s;
}

QString qs(const std::string& sjis) { return QString::fromStdString(utf8(sjis)); }

// visited guards against links that a damaged file makes circular.
bool entryToJson(CLocationFile& file, int record, QJsonObject& out, std::vector<bool>& visited, std::string& error)
{
    if (record < 0 || size_t(record) >= visited.size() || visited[size_t(record)]) {
        error = "the folder tree is damaged (circular or out-of-range links); run 'marivane-cli check'";
        return false;
    }
    visited[size_t(record)] = true;
    CLocationData d(CLocationFile::GetNoteSize());
    CLocationDataPtr p;
    if (!file.ReadStoredData(record, &d, &p)) {
        error = "record " + std::to_string(record) + " cannot be read";
        return false;
    }
    out["name1"] = qs(d.m_strName1);
    out["name2"] = qs(d.m_strName2);
    if (d.IsFolder()) {
        out["kind"] = "folder";
        out["url"] = qs(d.m_strUrl);
        QJsonArray children;
        for (int c = p.m_iChild; c != -1; c = linksOf(file, c).m_iNext) {
            QJsonObject child;
            if (!entryToJson(file, c, child, visited, error)) return false;
            children.append(child);
        }
        out["children"] = children;
    } else {
        const CLocationOnEarth& pos = d.m_Position;
        out["kind"] = "site";
        out["longitude"] = QJsonObject{{"east", pos.m_iLongitudeE != 0}, {"d", int(pos.m_uiLongitudeD)},
                                       {"m", int(pos.m_uiLongitudeM)}, {"s", int(pos.m_uiLongitudeS)}};
        out["latitude"] = QJsonObject{{"north", pos.m_iLatitudeN != 0}, {"d", int(pos.m_uiLatitudeD)},
                                      {"m", int(pos.m_uiLatitudeM)}, {"s", int(pos.m_uiLatitudeS)}};
        out["elevation"] = pos.m_iLandHeight;
        out["timeDifference"] = QJsonObject{
            {"plus", d.m_iTimeDifferencePlus != 0}, {"h", d.m_iTimeDifferenceH}, {"m", d.m_iTimeDifferenceM}};
        out["dstCode"] = d.m_iDstCode;
        out["url"] = qs(d.m_strUrl);
        out["notes"] = QString::fromStdString(hexNotes(d.m_Notes));
    }
    return true;
}

// One entry read from JSON, validated before anything is written.
struct Entry {
    CLocationData data{CLocationFile::GetNoteSize()};
    std::vector<Entry> children;
};

class JsonReader {
public:
    std::string error;

    bool Read(const QJsonObject& o, const std::string& where, Entry& e)
    {
        const QString kind = o.value("kind").toString();
        std::string name;
        if (!Text(o, "name1", where, name, true)) return false;
        const std::string here = where + "/" + name;
        e.data.m_iKind = kind == "folder" ? 1 : 0;
        if (kind != "folder" && kind != "site") return Fail(here, "\"kind\" must be \"folder\" or \"site\"");
        if (!Sjis(name, here, "name1", e.data.m_strName1, true)) return false;
        if (!Text(o, "name2", here, name, false) || !Sjis(name, here, "name2", e.data.m_strName2, true)) return false;
        if (!Text(o, "url", here, name, false) || !Sjis(name, here, "url", e.data.m_strUrl, false)) return false;
        if (e.data.m_iKind) {
            const QJsonValue children = o.value("children");
            if (!children.isUndefined() && !children.isArray()) return Fail(here, "\"children\" must be a list");
            for (const QJsonValue& c : children.toArray()) {
                if (!c.isObject()) return Fail(here, "every child must be an object");
                e.children.emplace_back();
                if (!Read(c.toObject(), here, e.children.back())) return false;
            }
            return true;
        }
        CLocationOnEarth& p = e.data.m_Position;
        long long v[12];
        bool east, north, plus;
        const QJsonObject lon = o.value("longitude").toObject(), lat = o.value("latitude").toObject(),
                          td = o.value("timeDifference").toObject();
        if (!Flag(lon, "east", here, "longitude", east) || !Int(lon, "d", here, "longitude.d", 0, 255, v[0]) ||
            !Int(lon, "m", here, "longitude.m", 0, 255, v[1]) || !Int(lon, "s", here, "longitude.s", 0, 255, v[2]) ||
            !Flag(lat, "north", here, "latitude", north) || !Int(lat, "d", here, "latitude.d", 0, 255, v[3]) ||
            !Int(lat, "m", here, "latitude.m", 0, 255, v[4]) || !Int(lat, "s", here, "latitude.s", 0, 255, v[5]) ||
            !Int(o, "elevation", here, "elevation", -65535, 65535, v[6]) ||
            !Flag(td, "plus", here, "timeDifference", plus) ||
            !Int(td, "h", here, "timeDifference.h", 0, 255, v[7]) ||
            !Int(td, "m", here, "timeDifference.m", 0, 255, v[8]) ||
            !Int(o, "dstCode", here, "dstCode", 0, 65535, v[9]))
            return false;
        p.Set(east ? 1 : 0, unsigned(v[0]), unsigned(v[1]), unsigned(v[2]), north ? 1 : 0, unsigned(v[3]),
              unsigned(v[4]), unsigned(v[5]), int(v[6]));
        e.data.m_iTimeDifferencePlus = plus ? 1 : 0;
        e.data.m_iTimeDifferenceH = int(v[7]);
        e.data.m_iTimeDifferenceM = int(v[8]);
        e.data.m_iDstCode = int(v[9]);
        const std::string notes = o.value("notes").toString().toStdString();
        const size_t n = size_t(CLocationFile::GetNoteSize());
        if (notes.size() != 2 * n || notes.find_first_not_of("0123456789abcdef") != std::string::npos)
            return Fail(here, "\"notes\" must be " + std::to_string(2 * n) + " lower-case hexadecimal digits");
        for (size_t i = 0; i < n; ++i) e.data.m_Notes[i] = uint8_t(std::stoi(notes.substr(2 * i, 2), nullptr, 16));
        return true;
    }

private:
    bool Fail(const std::string& where, const std::string& what)
    {
        error = where + ": " + what;
        return false;
    }
    bool Text(const QJsonObject& o, const char* key, const std::string& where, std::string& out, bool required)
    {
        const QJsonValue v = o.value(key);
        if (v.isUndefined() && !required) {
            out.clear();
            return true;
        }
        if (!v.isString()) return Fail(where, std::string("\"") + key + "\" must be a string");
        out = v.toString().toStdString();
        return true;
    }
    bool Sjis(const std::string& text, const std::string& where, const char* key, std::string& out, bool label)
    {
        if (!platform::Utf8ToCp932(text, out))
            return Fail(where, std::string("\"") + key + "\" holds a character Shift-JIS cannot represent");
        if (label && out.size() > size_t(CLocationFile::GetLabelLength()))
            return Fail(where, std::string("\"") + key + "\" is " + std::to_string(out.size()) +
                                   " bytes in Shift-JIS; at most " + std::to_string(CLocationFile::GetLabelLength()) +
                                   " fit");
        if (out.find('\0') != std::string::npos) return Fail(where, std::string("\"") + key + "\" holds a NUL");
        return true;
    }
    bool Flag(const QJsonObject& o, const char* key, const std::string& where, const char* field, bool& out)
    {
        const QJsonValue v = o.value(key);
        if (!v.isBool()) return Fail(where, std::string("\"") + field + "." + key + "\" must be true or false");
        out = v.toBool();
        return true;
    }
    bool Int(const QJsonObject& o, const char* key, const std::string& where, const char* field, long long lo,
             long long hi, long long& out)
    {
        const QJsonValue v = o.value(key);
        const double d = v.toDouble();
        if (!v.isDouble() || d != double((long long)d))
            return Fail(where, std::string("\"") + field + "\" must be a whole number");
        out = (long long)d;
        if (out < lo || out > hi)
            return Fail(where, std::string("\"") + field + "\" is " + std::to_string(out) + ", outside " +
                                   std::to_string(lo) + ".." + std::to_string(hi));
        return true;
    }
};

bool addEntries(CLocationFile& file, int parent, std::vector<Entry>& entries, std::string& error)
{
    int previous = -1;
    for (Entry& e : entries) {
        int record = -1;
        const bool ok = previous == -1 ? file.AddRecord(parent, &record, &e.data, CLocationFile::posLastChild)
                                       : file.AddRecord(previous, &record, &e.data, CLocationFile::posNextSibling);
        if (!ok) {
            error = "writing \"" + utf8(e.data.m_strName1) + "\" failed";
            return false;
        }
        previous = record;
        if (!addEntries(file, record, e.children, error)) return false;
    }
    return true;
}

std::string readInput(const std::string& in, std::string& error)
{
    std::ostringstream ss;
    if (in == "-") {
        ss << std::cin.rdbuf();
    } else {
        std::ifstream f(in, std::ios::binary);
        if (!f) {
            error = in + ": cannot be read";
            return {};
        }
        ss << f.rdbuf();
    }
    return ss.str();
}

bool writeOutput(const std::string& out, const std::string& bytes, std::string& error)
{
    if (out == "-") {
        std::fwrite(bytes.data(), 1, bytes.size(), stdout);
        return std::fflush(stdout) == 0;
    }
    const int failed = platform::ReplaceFile(out, [&bytes](int fd) {
        for (size_t done = 0; done < bytes.size();) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += size_t(n);
        }
        return true;
    });
    if (failed) {
        error = out + ": cannot be written (" + platform::SystemErrorText(failed) + ")";
        return false;
    }
    return true;
}

int exportJson(const std::string& siteFile, const std::string& out, const std::string& folder)
{
    CLocationFile file;
    std::string error;
    int start = 0;
    if (!OpenForRead(file, siteFile, error) || !FindFolder(file, folder, start, error)) {
        file.Close(0, 0);
        return Fail(error);
    }
    QJsonObject root;
    std::vector<bool> visited(size_t(std::max(file.GetSlotCount(), 0)), false);
    const bool ok = entryToJson(file, start, root, visited, error);
    file.Close(0, 0);
    if (!ok) return Fail(siteFile + ": " + error);
    const QByteArray bytes = QJsonDocument(QJsonObject{{"root", root}}).toJson(QJsonDocument::Indented);
    if (!writeOutput(out, bytes.toStdString(), error)) return Fail(error);
    return 0;
}

int importJson(const std::string& in, const std::string& siteFile, const std::string& folder)
{
    std::string error;
    const std::string text = readInput(in, error);
    if (!error.empty()) return Fail(error);
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(text), &parseError);
    if (doc.isNull())
        return Fail(in + ": not valid JSON (" + parseError.errorString().toStdString() + " at byte " +
                    std::to_string(parseError.offset) + ")");
    const QJsonValue rootValue = doc.object().value("root");
    if (!rootValue.isObject()) return Fail(in + ": expected {\"root\": ENTRY}");
    JsonReader reader;
    Entry root;
    if (!reader.Read(rootValue.toObject(), "root", root)) return Fail(in + ": " + reader.error);
    // The root's own entry stands for the file's root: its children are added.
    std::vector<Entry> entries;
    if (root.data.m_iKind)
        entries = std::move(root.children);
    else
        entries.push_back(std::move(root));

    CLocationFile file;
    int target = 0;
    if (!OpenForEdit(file, siteFile, error)) return Fail(error);
    if (!FindFolder(file, folder, target, error)) {
        file.Close(0, 0);
        return Fail(error);
    }
    if (!addEntries(file, target, entries, error)) {
        file.Close(0, 0);
        return Fail(siteFile + ": " + error + "; the file was left unchanged");
    }
    if (!file.Close(1, 0)) return Fail(siteFile + ": saving failed");
    return 0;
}

// ---- import / export dispatch ----

int runTransfer(Args args, bool import)
{
    const char* usage = import ? "import --format F IN SITEFILE [--folder PATH]"
                               : "export --format F SITEFILE OUT [--folder PATH]";
    std::string format, folder;
    if (!TakeOption(args, "--format", format)) return Usage(usage);
    TakeOption(args, "--folder", folder);
    if (args.size() != 2) return Usage(usage);
    auto f = formats().find(format);
    if (f == formats().end()) {
        std::string known;
        for (const auto& [name, entry] : formats()) known += " " + name;
        return Fail("unknown format '" + format + "'; known:" + known);
    }
    if (import) {
        if (!f->second.importFile) return Fail("format '" + format + "' cannot be imported");
        return f->second.importFile(args[0], args[1], folder);
    }
    if (!f->second.exportFile) return Fail("format '" + format + "' cannot be exported");
    return f->second.exportFile(args[0], args[1], folder);
}

// ---- tree, new, check, defaults ----

std::string dms(unsigned d, unsigned m, unsigned s, char hemisphere)
{
    char b[40];
    std::snprintf(b, sizeof b, "%u°%02u'%02u\"%c", d, m, s, hemisphere);
    return b;
}

int runTree(Args args)
{
    if (args.size() != 1) return Usage("tree FILE");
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
    int budget = file.GetSlotCount();
    int rc = 0;
    while (!stack.empty()) {
        Item it = stack.back();
        stack.pop_back();
        if (--budget < 0 || !file.ReadRecord(it.record, &p, &d)) {
            rc = Fail(args[0] + ": the folder tree is damaged; run 'marivane-cli check'");
            break;
        }
        std::string line(size_t(it.depth) * 2, ' ');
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
        for (int c = p.m_iChild, guard = file.GetSlotCount(); c != -1 && guard-- > 0; c = linksOf(file, c).m_iNext)
            children.push_back(c);
        for (auto c = children.rbegin(); c != children.rend(); ++c) stack.push_back({*c, it.depth + 1});
    }
    file.Close(0, 0);
    return rc;
}

int runNew(Args args)
{
    const bool favorites = TakeFlag(args, "--favorites");
    const bool force = TakeFlag(args, "--force");
    if (args.size() != 1) return Usage("new FILE [--favorites] [--force]");
    const std::string path = args[0];
    if (!platform::EndsWithNoCase(path, ".obs")) return Fail(path + ": a site file name must end in .obs");
    if (fileExists(path)) {
        if (!force) return Fail(path + ": already exists (use --force to replace it)");
        platform::SharedFile held;
        if (!held.Open(path, platform::ShareMode::ReadWriteExclusive))
            return Fail(path + ": in use by another program");
        if (std::remove(path.c_str()) != 0) return Fail(path + ": cannot be replaced");
    }
    CLocationFile file;
    std::string name = path;
    const int result =
        file.Open(name, favorites ? CLocationFile::typeFavorite : CLocationFile::typeStandard, CLocationFile::modeEdit);
    file.Close(0, 0);
    if ((result & (CLocationFile::resultOpen | CLocationFile::resultInitialized)) !=
        (CLocationFile::resultOpen | CLocationFile::resultInitialized))
        return Fail(path + ": cannot be created");
    return 0;
}

int runCheck(Args args)
{
    if (args.size() != 1) return Usage("check FILE");
    const std::string path = args[0];
    CLocationFile file;
    std::string error;
    if (!OpenForRead(file, path, error)) {
        std::printf("fault: %s\n", error.c_str());
        return 1;
    }
    const int slotCount = file.GetSlotCount();
    const int R = CLocationFile::GetRecordSize(), H = CLocationFile::GetHeaderLength();
    auto fault = [&](const std::string& what) {
        std::printf("fault: %s\n", what.c_str());
        file.Close(0, 0);
        return 1;
    };
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (slotCount < 1) return fault("the header's record count is " + std::to_string(slotCount));
    if (!ec && size < uint64_t(H) + uint64_t(slotCount) * uint64_t(R))
        return fault("the file is truncated: " + std::to_string(slotCount) + " records need " +
                     std::to_string(uint64_t(H) + uint64_t(slotCount) * uint64_t(R)) + " bytes, it has " +
                     std::to_string(size));
    const int firstFree = file.GetFirstFreeRecord();
    if (firstFree < 0 || firstFree > slotCount) return fault("the first free record " + std::to_string(firstFree) + " is out of range");

    // 0 unseen, 1 entry, 2 URL record, 3 free
    std::vector<uint8_t> seen(size_t(slotCount), 0);
    auto claim = [&](int record, uint8_t as, const std::string& from) -> std::string {
        if (record < 0 || record >= slotCount) return from + " links to record " + std::to_string(record) + ", outside the file";
        if (seen[size_t(record)]) return "record " + std::to_string(record) + " is reached twice (" + from + ")";
        seen[size_t(record)] = as;
        return {};
    };
    std::string problem = claim(0, 1, "the root");
    int entries = 0;
    std::vector<int> stack{0};
    CLocationData d(CLocationFile::GetNoteSize());
    while (problem.empty() && !stack.empty()) {
        const int r = stack.back();
        stack.pop_back();
        ++entries;
        CLocationDataPtr p = linksOf(file, r);
        if (p.m_iRecord < 0) {
            problem = "record " + std::to_string(r) + " cannot be read";
            break;
        }
        for (int u = p.m_iUrl, from = r; u != -1 && problem.empty();) {
            problem = claim(u, 2, "the URL of record " + std::to_string(from));
            if (!problem.empty()) break;
            CLocationDataPtr up = linksOf(file, u);
            if (up.m_iRecord < 0) problem = "URL record " + std::to_string(u) + " cannot be read";
            from = u;
            u = up.m_iUrl;
        }
        int expectedBack = r;
        for (int c = p.m_iChild; c != -1 && problem.empty();) {
            problem = claim(c, 1, "record " + std::to_string(expectedBack));
            if (!problem.empty()) break;
            CLocationDataPtr cp = linksOf(file, c);
            if (cp.m_iRecord < 0) {
                problem = "record " + std::to_string(c) + " cannot be read";
                break;
            }
            if (cp.m_iBack != expectedBack)
                problem = "record " + std::to_string(c) + " has back link " + std::to_string(cp.m_iBack) +
                          ", expected " + std::to_string(expectedBack);
            stack.push_back(c);
            expectedBack = c;
            c = cp.m_iNext;
        }
    }
    if (problem.empty()) {
        CLocationDataPtr p;
        for (int f = firstFree; f != slotCount && f != -1 && problem.empty();) {
            problem = claim(f, 3, "the free list");
            if (!problem.empty()) break;
            p = linksOf(file, f);
            if (p.m_iRecord < 0) {
                problem = "free record " + std::to_string(f) + " cannot be read";
                break;
            }
            f = p.m_iChild;
        }
    }
    if (problem.empty()) {
        // Every entry must also read back whole (names, URL).
        CLocationDataPtr p;
        for (int r = 0; r < slotCount && problem.empty(); ++r)
            if (seen[size_t(r)] == 1 && !file.ReadRecord(r, &p, &d))
                problem = "record " + std::to_string(r) + " cannot be read";
    }
    if (!problem.empty()) return fault(problem);
    int lost = 0;
    for (uint8_t s : seen) lost += s == 0;
    file.Close(0, 0);
    std::printf("%d entries\n", entries);
    if (lost) std::printf("note: %d records are neither in the tree nor free\n", lost);
    return 0;
}

// Makes sure the two default site files exist; prints their paths.
int runDefaults(Args args)
{
    const bool ensure = TakeFlag(args, "--ensure");
    if (!args.empty()) return Usage("defaults [--ensure]");
    std::string paths[2] = {CLocationFile::GetDefaultObsFileName(), CLocationFile::GetDefaultObsFileNameFavorite()};
    if (ensure) {
        const std::string docs = platform::DocumentsFolder();
        if (paths[0].empty()) {
            CLocationFile::SetDefaultObsFileName(docs, "Standard.obs");
            paths[0] = CLocationFile::GetDefaultObsFileName();
        }
        if (paths[1].empty()) {
            CLocationFile::SetDefaultObsFileNameFavorite(docs, "Favorite.obs");
            paths[1] = CLocationFile::GetDefaultObsFileNameFavorite();
        }
        for (int type = 0; type < 2; ++type) {
            if (fileExists(paths[type])) continue;
            std::error_code ec;
            std::filesystem::create_directories(std::filesystem::path(paths[type]).parent_path(), ec);
            CLocationFile file;
            std::string name = paths[type];
            const int result = file.Open(name, type, CLocationFile::modeEdit);
            file.Close(0, 0);
            if (!(result & CLocationFile::resultOpen)) return Fail(paths[type] + ": cannot be created");
        }
    }
    for (const auto& p : paths) std::printf("%s\n", p.c_str());
    return 0;
}

} // namespace

CliFormat::CliFormat(const char* name, ImportFn importFile, ExportFn exportFile)
{
    formats()[name] = FormatEntry{std::move(importFile), std::move(exportFile)};
}

bool FindFolder(CLocationFile& file, const std::string& folderPath, int& record, std::string& error)
{
    record = 0;
    std::stringstream ss(folderPath);
    std::string part;
    while (std::getline(ss, part, '/')) {
        if (part.empty()) continue;
        std::string sjis;
        if (!platform::Utf8ToCp932(part, sjis)) {
            error = "folder \"" + part + "\" cannot be written in Shift-JIS";
            return false;
        }
        int found = -1;
        CLocationData d(CLocationFile::GetNoteSize());
        CLocationDataPtr p;
        int guard = file.GetSlotCount();
        for (int c = linksOf(file, record).m_iChild; c != -1 && guard-- > 0; c = linksOf(file, c).m_iNext) {
            if (file.ReadRecord(c, &p, &d) && d.IsFolder() && d.m_strName1 == sjis) {
                found = c;
                break;
            }
        }
        if (found < 0) {
            error = "no folder \"" + folderPath + "\" in the site file";
            return false;
        }
        record = found;
    }
    return true;
}

bool OpenForRead(CLocationFile& file, const std::string& path, std::string& error)
{
    if (!fileExists(path)) {
        error = path + ": no such file";
        return false;
    }
    std::string name = path;
    int result = file.Open(name, CLocationFile::typeStandard, CLocationFile::modeRead);
    if (!(result & CLocationFile::resultOpen)) {
        name = path;
        result = file.Open(name, CLocationFile::typeStandard, CLocationFile::modeReadCopy);
    }
    if (result & CLocationFile::resultOpen) return true;
    error = path + ((result & CLocationFile::resultNotObsFile) ? ": not a Marivane site file" : ": cannot be opened");
    return false;
}

bool OpenForEdit(CLocationFile& file, const std::string& path, std::string& error)
{
    if (!fileExists(path)) {
        error = path + ": no such file (create it with 'marivane-cli new')";
        return false;
    }
    std::string name = path;
    const int result = file.Open(name, CLocationFile::typeStandard, CLocationFile::modeEdit);
    if (!(result & CLocationFile::resultOpen)) {
        error = path + ((result & CLocationFile::resultNotObsFile) ? ": not a Marivane site file" : ": cannot be opened");
        return false;
    }
    if (result & CLocationFile::resultLockRefused) {
        file.Close(0, 0);
        error = path + ": in use by another program or read-only; nothing was written";
        return false;
    }
    return true;
}

} // namespace cli

MV_CLI_FORMAT("json", cli::importJson, cli::exportJson);
MV_CLI_COMMAND("import", "import --format F IN SITEFILE [--folder PATH]",
               [](const cli::Args& a) { return cli::runTransfer(a, true); });
MV_CLI_COMMAND("export", "export --format F SITEFILE OUT [--folder PATH]",
               [](const cli::Args& a) { return cli::runTransfer(a, false); });
MV_CLI_COMMAND("tree", "tree FILE", cli::runTree);
MV_CLI_COMMAND("new", "new FILE [--favorites] [--force]", cli::runNew);
MV_CLI_COMMAND("check", "check FILE", cli::runCheck);
MV_CLI_COMMAND("defaults", "defaults [--ensure]", cli::runDefaults);
