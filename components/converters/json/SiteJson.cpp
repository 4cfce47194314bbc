#include "components/converters/json/SiteJson.h"

#include "components/converters/json/SiteJsonStrings.h"

#include "astro/DstRecord.h"
#include "platform/CodePage.h"
#include "sitefile/SiteValues.h"

#include <algorithm>
#include <cmath>

namespace sitejson {
namespace {

std::string utf8(const std::string& sjis) { return platform::Cp932ToUtf8Lossy(sjis); }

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

} // namespace

void JsonWriter::Open(char bracket)
{
    out += bracket;
    first_.push_back(true);
}

void JsonWriter::Close(char bracket)
{
    const bool empty = first_.back();
    first_.pop_back();
    if (!empty) Newline();
    out += bracket;
}

bool JsonWriter::Drain()
{
    if (sink && !out.empty()) {
        if (!failed_ && !sink(out)) failed_ = true;
        out.clear(); // the capacity stays for the next piece
    }
    return !failed_;
}

void JsonWriter::Key(const char* key)
{
    if (sink && out.size() >= (size_t(1) << 20)) Drain();
    Item();
    AppendString(out, key);
    out += pretty_ ? ": " : ":";
}

void JsonWriter::Item()
{
    if (!first_.back()) out += ',';
    first_.back() = false;
    Newline();
}

void JsonWriter::Text(const char* key, const std::string& sjis)
{
    Key(key);
    AppendString(out, utf8(sjis));
}

void JsonWriter::Number(const char* key, long long v)
{
    Key(key);
    out += std::to_string(v);
}

void JsonWriter::Bool(const char* key, bool v)
{
    Key(key);
    out += v ? "true" : "false";
}

void JsonWriter::Newline()
{
    if (!pretty_) return;
    out += '\n';
    out.append(2 * first_.size(), ' ');
}


void WriteSiteFields(JsonWriter& w, const CLocationData& d)
{
    const CLocationOnEarth& pos = d.m_Position;
    w.Key("longitude");
    w.Open('{');
    w.Bool("east", pos.m_iLongitudeE != 0);
    w.Number("d", pos.m_uiLongitudeD);
    w.Number("m", pos.m_uiLongitudeM);
    w.Number("s", pos.m_uiLongitudeS);
    w.Close('}');
    w.Key("latitude");
    w.Open('{');
    w.Bool("north", pos.m_iLatitudeN != 0);
    w.Number("d", pos.m_uiLatitudeD);
    w.Number("m", pos.m_uiLatitudeM);
    w.Number("s", pos.m_uiLatitudeS);
    w.Close('}');
    w.Number("elevation", pos.m_iLandHeight);
    w.Key("timeDifference");
    w.Open('{');
    w.Bool("plus", d.m_iTimeDifferencePlus != 0);
    w.Number("h", d.m_iTimeDifferenceH);
    w.Number("m", d.m_iTimeDifferenceM);
    w.Close('}');
    w.Number("dstCode", d.m_iDstCode);
    w.Text("url", d.m_strUrl);
}

namespace {

void writeSite(JsonWriter& w, const CLocationData& d)
{
    WriteSiteFields(w, d);
    w.Key("notes");
    AppendString(w.out, hexNotes(d.m_Notes));
}

} // namespace

bool treeToJson(CLocationFile& file, int start, JsonWriter& w, std::string& error, const EntryFn& onEntry,
                bool* cancelled)
{
    if (cancelled) *cancelled = false;
    std::vector<bool> visited(size_t(std::max(file.GetSlotCount(), 0)), false);
    CLocationData d(CLocationFile::GetNoteSize());
    CLocationDataPtr p;
    // One level per open folder: the next child to write, -1 when done.
    std::vector<int> pending;
    auto writeEntry = [&](int record) {
        if (record < 0 || size_t(record) >= visited.size() || visited[size_t(record)]) {
            error = Reason(IDS_TREE_DAMAGED);
            return false;
        }
        visited[size_t(record)] = true;
        if (!file.ReadStoredData(record, &d, &p)) {
            error = Reason(IDS_RECORD_UNREADABLE, {std::to_string(record)});
            return false;
        }
        if (!pending.empty()) {
            pending.back() = p.m_iNext;
            w.Item();
        }
        w.Open('{');
        w.Key("kind");
        AppendString(w.out, d.IsFolder() ? "folder" : "site");
        w.Text("name1", d.m_strName1);
        w.Text("name2", d.m_strName2);
        if (d.IsFolder()) {
            w.Text("url", d.m_strUrl);
            w.Key("children");
            w.Open('[');
            pending.push_back(p.m_iChild);
        } else {
            writeSite(w, d);
            w.Close('}');
        }
        if (onEntry && !onEntry(d)) {
            if (cancelled) *cancelled = true;
            return false;
        }
        return true;
    };
    if (!writeEntry(start)) return false;
    while (!pending.empty()) {
        if (pending.back() == -1) {
            pending.pop_back();
            w.Close(']');
            w.Close('}');
            continue;
        }
        if (!writeEntry(pending.back())) return false;
    }
    return true;
}


bool JsonReader::ReadTree(int rootNode)
{
    struct Work {
        int node;
        int parent; // entry index of the folder, -1: the target
        bool root;
    };
    std::vector<Work> stack{{rootNode, -1, true}};
    while (!stack.empty()) {
        const Work w = stack.back();
        stack.pop_back();
        FlatEntry e;
        e.parent = w.parent;
        if (!ReadEntry(w.node, e)) return false;
        const bool folder = e.data.IsFolder();
        int self = -1;
        if (!(w.root && folder)) {
            entries.push_back(std::move(e));
            self = int(entries.size() - 1);
        }
        if (!folder) continue;
        const int children = doc_.Member(w.node, "children");
        if (children < 0) continue;
        if (doc_.At(children).kind != Node::Array) return Fail(w.node, w.parent, Reason(IDS_CHILDREN_LIST));
        const std::span<const int> items = doc_.Items(children);
        for (auto it = items.rbegin(); it != items.rend(); ++it) stack.push_back({*it, self, false});
    }
    return true;
}

std::string JsonReader::Where(int node, int parent, const std::string& name) const
{
    std::vector<const std::string*> names;
    for (int p = parent; p >= 0; p = entries[size_t(p)].parent) names.push_back(&entries[size_t(p)].data.m_strName1);
    std::string where = "root";
    for (auto it = names.rbegin(); it != names.rend(); ++it) where += "/" + utf8(**it);
    if (!name.empty()) where += "/" + name;
    return Reason(IDS_WHERE, {where, std::to_string(doc_.LineOf(node))});
}

bool JsonReader::Fail(int node, int parent, const std::string& what, const std::string& name)
{
    error = Reason(IDS_WHERE_FAULT, {Where(node, parent, name), what});
    return false;
}

bool JsonReader::ReadEntry(int node, FlatEntry& e)
{
    const int parent = e.parent;
    if (doc_.At(node).kind != Node::Object) return Fail(node, parent, Reason(IDS_ENTRY_OBJECT));
    std::string name;
    if (!Text(node, "name1", name, true, parent, {})) return false;
    const std::string kind = TextOf(doc_.Member(node, "kind"));
    if (kind != "folder" && kind != "site") return Fail(node, parent, Reason(IDS_KIND), name);
    e.data.m_iKind = kind == "folder" ? 1 : 0;
    std::string text;
    if (!Sjis(node, parent, name, "name1", name, e.data.m_strName1, true)) return false;
    if (!Text(node, "name2", text, false, parent, name) ||
        !Sjis(node, parent, name, "name2", text, e.data.m_strName2, true))
        return false;
    if (!Text(node, "url", text, false, parent, name) ||
        !Sjis(node, parent, name, "url", text, e.data.m_strUrl, false))
        return false;
    if (e.data.IsFolder()) return true;

    const int lon = doc_.Member(node, "longitude"), lat = doc_.Member(node, "latitude"),
              td = doc_.Member(node, "timeDifference");
    long long v[10];
    bool east, north, plus;
    if (!Flag(node, lon, "east", "longitude", east, parent, name) ||
        !Int(node, lon, "d", "longitude.d", 0, 255, v[0], parent, name) ||
        !Int(node, lon, "m", "longitude.m", 0, 255, v[1], parent, name) ||
        !Int(node, lon, "s", "longitude.s", 0, 255, v[2], parent, name) ||
        !Flag(node, lat, "north", "latitude", north, parent, name) ||
        !Int(node, lat, "d", "latitude.d", 0, 255, v[3], parent, name) ||
        !Int(node, lat, "m", "latitude.m", 0, 255, v[4], parent, name) ||
        !Int(node, lat, "s", "latitude.s", 0, 255, v[5], parent, name) ||
        !Int(node, node, "elevation", "elevation", -65535, 65535, v[6], parent, name) ||
        !Flag(node, td, "plus", "timeDifference", plus, parent, name) ||
        !Int(node, td, "h", "timeDifference.h", 0, 255, v[7], parent, name) ||
        !Int(node, td, "m", "timeDifference.m", 0, 255, v[8], parent, name) ||
        !Int(node, node, "dstCode", "dstCode", 0, 65535, v[9], parent, name))
        return false;
    CLocationOnEarth& p = e.data.m_Position;
    p.Set(east ? 1 : 0, unsigned(v[0]), unsigned(v[1]), unsigned(v[2]), north ? 1 : 0, unsigned(v[3]),
          unsigned(v[4]), unsigned(v[5]), int(v[6]));
    e.data.m_iTimeDifferencePlus = plus ? 1 : 0;
    e.data.m_iTimeDifferenceH = int(v[7]);
    e.data.m_iTimeDifferenceM = int(v[8]);
    e.data.m_iDstCode = int(v[9]);
    if (const std::string fault = sitefile::SiteValueFault(e.data, ruleCount_); !fault.empty())
        return Fail(node, parent, fault, name);
    const std::string notes = TextOf(doc_.Member(node, "notes"));
    const size_t n = size_t(CLocationFile::GetNoteSize());
    if (notes.size() != 2 * n || notes.find_first_not_of("0123456789abcdef") != std::string::npos)
        return Fail(node, parent, Reason(IDS_NOTES_DIGITS, {std::to_string(2 * n)}),
                    name);
    for (size_t i = 0; i < n; ++i) e.data.m_Notes[i] = uint8_t(std::stoi(notes.substr(2 * i, 2), nullptr, 16));
    return true;
}

std::string JsonReader::TextOf(int node) const
{
    return node >= 0 && doc_.At(node).kind == Node::String ? std::string(doc_.Text(node)) : std::string();
}

bool JsonReader::Text(int node, const char* key, std::string& out, bool required, int parent, const std::string& name)
{
    const int v = doc_.Member(node, key);
    if (v < 0 && !required) {
        out.clear();
        return true;
    }
    if (v < 0 || doc_.At(v).kind != Node::String)
        return Fail(node, parent, Reason(IDS_MUST_BE_STRING, {key}), name);
    out = doc_.Text(v);
    return true;
}

bool JsonReader::Flag(int node, int object, const char* key, const char* field, bool& out, int parent, const std::string& name)
{
    const int v = object >= 0 ? doc_.Member(object, key) : -1;
    if (v < 0 || doc_.At(v).kind != Node::Bool)
        return Fail(node, parent, Reason(IDS_MUST_BE_BOOL, {std::string(field) + "." + key}), name);
    out = doc_.At(v).boolean;
    return true;
}

bool JsonReader::Sjis(int node, int parent, const std::string& name, const char* key, const std::string& text,
                      std::string& out, bool label)
{
    if (!platform::Utf8ToCp932(text, out)) {
        if (!replaceUnknown)
            return Fail(node, parent, Reason(IDS_NOT_SHIFT_JIS, {key}), name);
        out = platform::Utf8ToCp932Lossy(text);
        ++replaced;
    }
    if (label && out.size() > size_t(CLocationFile::GetLabelLength()))
        return Fail(node, parent,
                    Reason(IDS_TOO_LONG,
                         {key, std::to_string(out.size()), std::to_string(CLocationFile::GetLabelLength())}),
                    name);
    if (out.find('\0') != std::string::npos)
        return Fail(node, parent, Reason(IDS_HOLDS_NUL, {key}), name);
    return true;
}

bool JsonReader::Int(int node, int object, const char* key, const char* field, long long lo, long long hi,
                     long long& out, int parent, const std::string& name)
{
    const int v = object >= 0 ? doc_.Member(object, key) : -1;
    if (v < 0 || doc_.At(v).kind != Node::Number)
        return Fail(node, parent, Reason(IDS_WHOLE_NUMBER, {field}), name);
    // Compared as a number first: a huge value never reaches an integer.
    const double d = doc_.At(v).number;
    if (!(d >= double(lo) && d <= double(hi)))
        return Fail(node, parent,
                    Reason(IDS_OUTSIDE, {field, std::to_string(d), std::to_string(lo), std::to_string(hi)}),
                    name);
    if (d != std::floor(d)) return Fail(node, parent, Reason(IDS_WHOLE_NUMBER, {field}), name);
    out = (long long)d;
    return true;
}

bool addEntries(CLocationFile& file, int target, std::vector<FlatEntry>& entries, std::string& error,
                const EntryFn& onEntry, bool* cancelled)
{
    if (cancelled) *cancelled = false;
    std::vector<int> record(entries.size(), -1), lastChild(entries.size(), -1);
    int lastOfTarget = -1;
    for (size_t i = 0; i < entries.size(); ++i) {
        FlatEntry& e = entries[i];
        const int parentRecord = e.parent < 0 ? target : record[size_t(e.parent)];
        int& last = e.parent < 0 ? lastOfTarget : lastChild[size_t(e.parent)];
        const bool ok = last == -1 ? file.AddRecord(parentRecord, &record[i], &e.data, CLocationFile::posLastChild)
                                   : file.AddRecord(last, &record[i], &e.data, CLocationFile::posNextSibling);
        if (!ok) {
            error = Reason(IDS_WRITING_FAILED, {utf8(e.data.m_strName1), file.GetLastErrorText()});
            return false;
        }
        last = record[i];
        if (onEntry && !onEntry(e.data)) {
            if (cancelled) *cancelled = true;
            return false;
        }
    }
    return true;
}

int RuleCount()
{
    std::string bytes;
    if (!dstrecord::ReadRulesFile(dstrecord::ShippedRulesFile(), bytes).empty())
        return 0;
    return int(dstrecord::CountRecords(bytes));
}

} // namespace sitejson
