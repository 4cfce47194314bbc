/*
 * Converts a tree of folders and sites between the records of a CLocationFile and JSON text. Going
 * out, treeToJson follows the records' child and next links and drives a JsonWriter, which can
 * pass its text on in pieces through a sink. Coming in, ReadSiteTree tries FastReader on the text
 * held by a JsonInput and, where that gives up, reads again with Document and JsonReader. Both
 * readers fill an EntryList, a flat list where a folder stands before its children, and addEntries
 * relies on that order when it turns the list into records. Names and URLs are Shift-JIS in
 * records and in the list but UTF-8 in the JSON, and notes travel as lower-case hexadecimal
 * digits.
 */
#include "components/converters/json/SiteJson.h"

#include "components/converters/json/SiteJsonStrings.h"

#include "astro/DstRecord.h"
#include "platform/CodePage.h"
#include "sitefile/SiteValues.h"

#include <simdjson.h>
#include <sys/mman.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

namespace sitejson {
namespace {

std::string utf8(const std::string& sjis) { return platform::Cp932ToUtf8Lossy(sjis); }

bool IsAscii(std::string_view text)
{
    // The cast matters where char is signed: a byte such as 0x83 would otherwise be negative and
    // pass as below 0x80. An empty text counts as ASCII.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The notes as hexadecimal digits at at (two a byte); returns where they end.
char* WriteHex(char* at, const std::vector<unsigned char>& notes)
{
    static const char* digits = "0123456789abcdef";
    for (unsigned char c : notes) {
        *at++ = digits[c >> 4];
        *at++ = digits[c & 15];
    }
    return at;
}

// The notes as a quoted string of hexadecimal digits.
void AppendHexNotes(std::string& out, const std::vector<unsigned char>& notes)
{
    // Kept as an offset, not a pointer, because the resize may move the text.
    const size_t at = out.size();
    // Two digits a byte and two quotes: 3 bytes of notes add 8 characters. The digits need no
    // escaping, so they are written in place.
    out.resize(at + 2 * notes.size() + 2);
    char* p = out.data() + at;
    *p++ = '"';
    *WriteHex(p, notes) = '"';
}

} // namespace

// Starts a level in first_, whose last element says whether the innermost open bracket is still
// empty. No comma is written here: the caller has already called Key or Item for the value this
// bracket begins.
void JsonWriter::Open(char bracket)
{
    out += bracket;
    first_.push_back(true);
}

void JsonWriter::Close(char bracket)
{
    const bool empty = first_.back();
    // The level goes before Newline runs, so in the pretty form the closing bracket is indented
    // like the line that opened it. An empty pair stays together as {} or [].
    first_.pop_back();
    if (!empty) Newline();
    out += bracket;
}

// Hands the collected text to the sink and empties it. The result covers the whole run so far, not
// just this piece. Without a sink nothing is dropped and the text keeps growing in out.
bool JsonWriter::Drain()
{
    if (sink && !out.empty()) {
        // After a failure the sink is not called again, but the text is still cleared below, so a
        // long run does not pile up in memory.
        if (!failed_ && !sink(out)) failed_ = true;
        out.clear(); // the capacity stays for the next piece
    }
    return !failed_;
}

void JsonWriter::Key(const char* key)
{
    // Pieces leave just before a key, when no one holds an offset or pointer into out. A piece may
    // therefore be longer than kPiece.
    if (sink && out.size() >= kPiece) Drain();
    Item();
    AppendString(out, key);
    out += pretty_ ? ": " : ":";
}

// Builds the comma, quoted key and colon in the caller's buffer, so that key and value can be
// appended together. Returns the length, or 0 when the caller must use Key instead. The buffer
// needs room for kPlainKey + 4 characters: the key, a comma, two quotes and a colon.
size_t JsonWriter::KeyInto(const char* key, char* buffer)
{
    // The checks that return 0 come before first_ is touched, so Key can still write the comma
    // itself.
    if (pretty_) return 0;
    const size_t length = std::strlen(key);
    if (length > kPlainKey) return 0;
    // A key with a character that needs escaping is left to Key, which writes it through
    // AppendString.
    for (size_t i = 0; i < length; ++i)
        if (static_cast<unsigned char>(key[i]) < 0x20 || key[i] == '"' || key[i] == '\\') return 0;
    if (sink && out.size() >= kPiece) Drain();
    size_t n = 0;
    if (!first_.back()) buffer[n++] = ',';
    first_.back() = false;
    buffer[n++] = '"';
    std::memcpy(buffer + n, key, length);
    n += length;
    buffer[n++] = '"';
    buffer[n++] = ':';
    return n;
}

// Starts a member or an array element: a comma unless it is the first in its bracket, then the
// line break of the pretty form. A bracket must be open, since first_ has no last element
// otherwise.
void JsonWriter::Item()
{
    if (!first_.back()) out += ',';
    first_.back() = false;
    Newline();
}

void JsonWriter::Text(const char* key, const std::string& sjis)
{
    char buffer[kPlainKey + 8];
    if (const size_t n = KeyInto(key, buffer)) out.append(buffer, n);
    else Key(key);
    // Shift-JIS and UTF-8 share their first 128 characters.
    if (IsAscii(sjis)) AppendString(out, sjis);
    else AppendString(out, utf8(sjis));
}

void JsonWriter::Number(const char* key, long long v)
{
    // A long long takes at most 20 characters with its sign, so it fits behind the longest key
    // that KeyInto accepts.
    char buffer[kPlainKey + 32];
    size_t n = KeyInto(key, buffer);
    // Key has then written straight to out, and the buffer holds nothing but the value because n
    // is 0.
    if (!n) Key(key);
    n = size_t(std::to_chars(buffer + n, buffer + sizeof buffer, v).ptr - buffer);
    out.append(buffer, n);
}

void JsonWriter::Bool(const char* key, bool v)
{
    char buffer[kPlainKey + 16];
    size_t n = KeyInto(key, buffer);
    if (!n) Key(key);
    const std::string_view word = v ? "true" : "false";
    std::memcpy(buffer + n, word.data(), word.size());
    out.append(buffer, n + word.size());
}

void JsonWriter::Newline()
{
    if (!pretty_) return;
    out += '\n';
    // Two spaces for each open bracket: inside an object within an array, a line starts with four.
    out.append(2 * first_.size(), ' ');
}


// Writes a site's values from longitude to URL into an object that the caller has opened. Flags
// are integers in the record and any value but zero becomes true. writeSiteCompact spells out the
// same fields in the same order, so a change here has to be made there too.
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

template <size_t N>
char* Put(char* at, const char (&literal)[N])
{
    // N counts the literal's closing zero, which is left out: "true" has N = 5 and moves the
    // position by 4.
    std::memcpy(at, literal, N - 1);
    return at + N - 1;
}

// The limit of 24 characters is enough for any long long, so the conversion cannot run out of
// room; the caller must have that much behind at.
char* PutNumber(char* at, long long v) { return std::to_chars(at, at + 24, v).ptr; }

char* PutBool(char* at, bool v) { return v ? Put(at, "true") : Put(at, "false"); }

// A site in the compact text, as the writer's calls below would write it,
// in one piece: {"kind":"site", its names, values, URL and notes}.
void writeSiteCompact(JsonWriter& w, const CLocationData& d)
{
    // Takes the place of the drain in Key, which is not called here. It has to come before the
    // text is grown, because the pointer used below must stay valid.
    if (w.sink && w.out.size() >= JsonWriter::kPiece) w.Drain();
    const std::string* texts[3] = {&d.m_strName1, &d.m_strName2, &d.m_strUrl};
    // Owns the converted texts that the views in utf point to, so it must live until the last
    // WriteString.
    std::string converted[3];
    std::string_view utf[3];
    // The 512 covers everything except strings and notes: 186 characters of fixed text, ten
    // numbers of at most 20 and three flags of at most 5 make 401. Adding fields means counting
    // again. Each note byte takes two digits.
    size_t need = 512 + 2 * d.m_Notes.size();
    for (int i = 0; i < 3; ++i) {
        // Shift-JIS and UTF-8 share their first 128 characters.
        utf[i] = IsAscii(*texts[i]) ? std::string_view(*texts[i]) : std::string_view(converted[i] = utf8(*texts[i]));
        need += WrittenStringBound(utf[i].size());
    }
    std::string& out = w.out;
    const size_t start = out.size();
    // Grown once to the upper bound and then filled through a plain pointer. Nothing may append to
    // out before the final resize, or the pointer would be lost.
    out.resize(start + need);
    char* p = out.data() + start;
    const CLocationOnEarth& pos = d.m_Position;
    p = Put(p, "{\"kind\":\"site\",\"name1\":");
    p = WriteString(p, utf[0]);
    p = Put(p, ",\"name2\":");
    p = WriteString(p, utf[1]);
    p = Put(p, ",\"longitude\":{\"east\":");
    p = PutBool(p, pos.m_iLongitudeE != 0);
    p = Put(p, ",\"d\":");
    p = PutNumber(p, pos.m_uiLongitudeD);
    p = Put(p, ",\"m\":");
    p = PutNumber(p, pos.m_uiLongitudeM);
    p = Put(p, ",\"s\":");
    p = PutNumber(p, pos.m_uiLongitudeS);
    p = Put(p, "},\"latitude\":{\"north\":");
    p = PutBool(p, pos.m_iLatitudeN != 0);
    p = Put(p, ",\"d\":");
    p = PutNumber(p, pos.m_uiLatitudeD);
    p = Put(p, ",\"m\":");
    p = PutNumber(p, pos.m_uiLatitudeM);
    p = Put(p, ",\"s\":");
    p = PutNumber(p, pos.m_uiLatitudeS);
    p = Put(p, "},\"elevation\":");
    p = PutNumber(p, pos.m_iLandHeight);
    p = Put(p, ",\"timeDifference\":{\"plus\":");
    p = PutBool(p, d.m_iTimeDifferencePlus != 0);
    p = Put(p, ",\"h\":");
    p = PutNumber(p, d.m_iTimeDifferenceH);
    p = Put(p, ",\"m\":");
    p = PutNumber(p, d.m_iTimeDifferenceM);
    p = Put(p, "},\"dstCode\":");
    p = PutNumber(p, d.m_iDstCode);
    p = Put(p, ",\"url\":");
    p = WriteString(p, utf[2]);
    p = Put(p, ",\"notes\":\"");
    p = WriteHex(p, d.m_Notes);
    p = Put(p, "\"}");
    // Cuts off the unused part of the estimate.
    out.resize(size_t(p - out.data()));
}

void writeSite(JsonWriter& w, const CLocationData& d)
{
    WriteSiteFields(w, d);
    w.Key("notes");
    // Appended right behind the key, bypassing the writer's calls. That works because a value
    // changes nothing in first_.
    AppendHexNotes(w.out, d.m_Notes);
}

} // namespace

// Writes the record start and everything below it, without recursion, so deep folders do not use
// up the call stack. A false result means a fault, with error set, or a stop asked for by onEntry,
// with cancelled set if given. The last piece of text is still in w.out on return, so a caller
// with a sink has to drain it.
bool treeToJson(CLocationFile& file, int start, JsonWriter& w, std::string& error, const EntryFn& onEntry,
                bool* cancelled)
{
    if (cancelled) *cancelled = false;
    // One mark for each slot of the file; a negative count is taken as none, and then any record
    // is a fault.
    std::vector<bool> visited(size_t(std::max(file.GetSlotCount(), 0)), false);
    CLocationData d(CLocationFile::GetNoteSize());
    CLocationDataPtr p;
    // One level per open folder: the next child to write, -1 when done.
    std::vector<int> pending;
    // Writes one record and moves the walk on. A site is finished here; a folder stays open with a
    // new level in pending, and the loop below closes its brackets.
    auto writeEntry = [&](int record) {
        // Links that leave the file or lead back to a record already written would give bad reads
        // or an endless walk. With these marks a record is written at most once.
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
            // Must be set before a folder pushes its own level, while the last element still
            // belongs to the parent. For the start record there is no level, so its next link is
            // ignored and its siblings are not written.
            pending.back() = p.m_iNext;
            w.Item();
        }
        // The short way writes its own braces and leaves the writer's levels untouched, so it fits
        // after the Item above. It makes no line breaks and so serves the compact form alone.
        if (!d.IsFolder() && !w.Pretty()) {
            writeSiteCompact(w, d);
            if (onEntry && !onEntry(d)) {
                if (cancelled) *cancelled = true;
                return false;
            }
            return true;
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
            // A folder without children gives -1 here, and the loop then closes it as an empty
            // list.
            pending.push_back(p.m_iChild);
        } else {
            writeSite(w, d);
            w.Close('}');
        }
        // Called after the entry's own fields are in the text. On a stop the brackets of open
        // folders stay unclosed, so the text is not complete JSON.
        if (onEntry && !onEntry(d)) {
            if (cancelled) *cancelled = true;
            return false;
        }
        return true;
    };
    // For a single site pending is still empty afterwards and the loop does not run.
    if (!writeEntry(start)) return false;
    while (!pending.empty()) {
        // A folder with sites B and C goes through the levels B, C, -1: each writeEntry replaces
        // the number with the next link, and -1 closes the list and the folder's object.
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


namespace {
// Blocks from this size on are mapped and filled in one call; from a huge
// page on they ask for huge pages (the memory is then found with far fewer
// misses of the address cache).
constexpr size_t kMapFrom = size_t(256) << 10;
// Has to be a power of two, as the masks below round with it.
constexpr size_t kHugePage = size_t(2) << 20;
#ifndef MADV_POPULATE_WRITE
// For system headers that do not define it. The results of the madvise calls are ignored, so a
// kernel that refuses it changes speed, not behaviour.
#define MADV_POPULATE_WRITE 23
#endif

// The real length of a mapping: 3 MiB becomes 4 MiB, while anything below 2 MiB stays as it is.
// MapBlock and UnmapBlock both use it, so what is given back matches what was mapped.
size_t MappedLength(size_t bytes) { return bytes >= kHugePage ? (bytes + kHugePage - 1) & ~(kHugePage - 1) : bytes; }
} // namespace

// Returns a block of at least the given size or throws std::bad_alloc. The size decides where the
// memory comes from, so UnmapBlock must get the same number. Mapped blocks start as zeros, but
// small ones from operator new do not.
void* MapBlock(size_t bytes)
{
    if (bytes < kMapFrom) return ::operator new(bytes);
    if (bytes < kHugePage) {
        void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        return p;
    }
    // Aligned to a huge page: map a huge page more and give back the ends.
    const size_t length = MappedLength(bytes);
    void* p = ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    char* raw = static_cast<char*>(p);
    // Rounds the address up to the next huge page boundary. If the mapping starts 0.5 MiB behind a
    // boundary, 1.5 MiB are given back in front and 0.5 MiB behind.
    char* block = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(raw) + kHugePage - 1) & ~(kHugePage - 1));
    if (block > raw) ::munmap(raw, size_t(block - raw));
    // Head and tail together make up the extra huge page, so exactly length bytes stay mapped.
    if (const size_t tail = size_t(raw + length + kHugePage - (block + length))) ::munmap(block + length, tail);
    ::madvise(block, length, MADV_HUGEPAGE);
    // Where the kernel cannot fill it in one call, pages come as touched.
    ::madvise(block, length, MADV_POPULATE_WRITE);
    return block;
}

// The size must be the one asked of MapBlock: it tells a mapping from an operator new block and
// gives the length to unmap.
void UnmapBlock(void* block, size_t bytes)
{
    if (bytes >= kMapFrom) ::munmap(block, MappedLength(bytes));
    else ::operator delete(block);
}

EntryList::Bytes::Bytes(Bytes&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0))
{
}

EntryList::Bytes& EntryList::Bytes::operator=(Bytes&& other) noexcept
{
    // Without this check, moving an object onto itself would free its own bytes first.
    if (this != &other) {
        Release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

// Gives the block back and leaves a valid empty state, so a second call does nothing. The capacity
// is the size MapBlock was given, which UnmapBlock needs.
void EntryList::Bytes::Release()
{
    if (data_) UnmapBlock(data_, capacity_);
    data_ = nullptr;
    size_ = capacity_ = 0;
}

// Can shorten but not lengthen: a larger n changes nothing. The memory is kept. FastReader uses it
// to drop texts it has just checked.
void EntryList::Bytes::resize(size_t n) { size_ = std::min(size_, n); }

void EntryList::Bytes::reserve(size_t n)
{
    // Grow counts from the used size, so n - size_ asks for n in total. The subtraction cannot
    // wrap, since n is above the capacity and the size is not.
    if (n > capacity_) Grow(n - size_);
}

void EntryList::Bytes::Grow(size_t more)
{
    // At least doubles, so many small appends do not copy the bytes each time: a full 4096 asked
    // for 10 more becomes 8192, while asked for 10000 more it becomes 14096.
    const size_t capacity = std::max({size_ + more, 2 * capacity_, size_t(4096)});
    // The new block is taken before the old one is released, so when it throws, the bytes held so
    // far are untouched. Pointers and views into the old block end here.
    char* data = static_cast<char*>(MapBlock(capacity));
    if (size_) std::memcpy(data, data_, size_);
    if (data_) UnmapBlock(data_, capacity_);
    data_ = data;
    capacity_ = capacity;
}

// Makes room without adding anything, unlike the overload with a parent, which adds an entry.
void EntryList::Reserve(size_t entries, size_t bytes)
{
    entries_.reserve(entries);
    bytes_.reserve(bytes);
}

void EntryList::clear()
{
    entries_.clear();
    bytes_.clear();
}

std::string_view EntryList::Name1(size_t i) const
{
    const Entry& e = entries_[i];
    // The view points into the shared bytes and is good until they grow.
    return std::string_view(bytes_.data() + e.at, e.name1);
}

// Adds an entry whose texts lie one after another in the shared bytes: name1, name2, URL and, for
// a site, the notes. The entry holds the start and the three text lengths; the notes' length is
// not stored. Fill reads in the same order, so the two must change together.
void EntryList::Append(int parent, const CLocationData& d)
{
    // The reference stays good because no other entry is added before this method returns.
    Entry& e = entries_[Reserve(parent)];
    e.at = bytes_.size();
    e.name1 = unsigned(d.m_strName1.size());
    e.name2 = unsigned(d.m_strName2.size());
    e.url = d.m_strUrl.size();
    bytes_.append(d.m_strName1);
    bytes_.append(d.m_strName2);
    bytes_.append(d.m_strUrl);
    e.folder = d.IsFolder();
    if (e.folder) return;
    const CLocationOnEarth& p = d.m_Position;
    e.east = p.m_iLongitudeE ? 1 : 0;
    // One byte is kept for each of these numbers. JsonReader has already limited them to 0..255,
    // so nothing is cut off for entries it appends.
    e.lonD = (unsigned char)p.m_uiLongitudeD;
    e.lonM = (unsigned char)p.m_uiLongitudeM;
    e.lonS = (unsigned char)p.m_uiLongitudeS;
    e.north = p.m_iLatitudeN ? 1 : 0;
    e.latD = (unsigned char)p.m_uiLatitudeD;
    e.latM = (unsigned char)p.m_uiLatitudeM;
    e.latS = (unsigned char)p.m_uiLatitudeS;
    e.elevation = p.m_iLandHeight;
    e.plus = d.m_iTimeDifferencePlus ? 1 : 0;
    e.tdH = (unsigned char)d.m_iTimeDifferenceH;
    e.tdM = (unsigned char)d.m_iTimeDifferenceM;
    e.dstCode = d.m_iDstCode;
    bytes_.append(reinterpret_cast<const char*>(d.m_Notes.data()), d.m_Notes.size());
}

// Adds an entry with just its parent set and returns its index. FastReader uses it to give a
// folder its place before its texts are known.
size_t EntryList::Reserve(int parent)
{
    entries_.emplace_back();
    entries_.back().parent = parent;
    return entries_.size() - 1;
}

// The reverse of Append. The notes of d must already have the size they had when stored, as that
// size says how many bytes are copied.
void EntryList::Fill(size_t i, CLocationData& d) const
{
    const Entry& e = entries_[i];
    const char* at = bytes_.data() + e.at;
    d.m_iKind = e.folder ? 1 : 0;
    d.m_strName1.assign(at, e.name1);
    at += e.name1;
    d.m_strName2.assign(at, e.name2);
    at += e.name2;
    d.m_strUrl.assign(at, e.url);
    at += e.url;
    // Callers reuse d from entry to entry, so a folder has to overwrite the values left by the
    // site before it.
    if (e.folder) {
        d.m_Position = CLocationOnEarth();
        d.m_iTimeDifferencePlus = 1;
        d.m_iTimeDifferenceH = d.m_iTimeDifferenceM = d.m_iDstCode = 0;
        std::fill(d.m_Notes.begin(), d.m_Notes.end(), 0);
        return;
    }
    d.m_Position.Set(e.east, e.lonD, e.lonM, e.lonS, e.north, e.latD, e.latM, e.latS, e.elevation);
    d.m_iTimeDifferencePlus = e.plus;
    d.m_iTimeDifferenceH = e.tdH;
    d.m_iTimeDifferenceM = e.tdM;
    d.m_iDstCode = e.dstCode;
    std::memcpy(d.m_Notes.data(), at, d.m_Notes.size());
}

// Walks the document with a stack of its own and appends entries in document order. A folder is
// appended before its children are taken up, so a child's parent index is smaller than its own.
bool JsonReader::ReadTree(int rootNode)
{
    struct Work {
        int node;
        int parent; // entry index of the folder, -1: the target
        bool root;
    };
    std::vector<Work> stack{{rootNode, -1, true}};
    CLocationData e(CLocationFile::GetNoteSize());
    const CLocationData fresh(CLocationFile::GetNoteSize());
    while (!stack.empty()) {
        const Work w = stack.back();
        stack.pop_back();
        // ReadEntry sets no more than kind, names and URL for a folder; without this reset a
        // folder would carry the previous site's values.
        e = fresh;
        if (!ReadEntry(w.node, w.parent, e)) return false;
        const bool folder = e.IsFolder();
        int self = -1;
        // A root folder stands for the target and is not added, so its children get parent -1. A
        // root that is a site is added like any other entry.
        if (!(w.root && folder)) {
            entries.Append(w.parent, e);
            self = int(entries.size() - 1);
        }
        if (!folder) continue;
        const int children = doc_.Member(w.node, "children");
        // A folder without this key is taken as empty.
        if (children < 0) continue;
        if (doc_.At(children).kind != Node::Array) return Fail(w.node, w.parent, Reason(IDS_CHILDREN_LIST));
        const std::span<const int> items = doc_.Items(children);
        // Pushed backwards so that they come off in order: for a, b, c the stack gives a first,
        // and a's whole subtree before b. addEntries takes the order of siblings from this.
        for (auto it = items.rbegin(); it != items.rend(); ++it) stack.push_back({*it, self, false});
    }
    return true;
}

// Builds the place named in a message, such as root/Folder/Site with the line. The parents are
// gathered from the inside out and then reversed. Their names are stored as Shift-JIS and need
// converting, while name is already UTF-8.
std::string JsonReader::Where(int node, int parent, const std::string& name) const
{
    std::vector<std::string_view> names;
    for (int p = parent; p >= 0; p = entries.Parent(size_t(p))) names.push_back(entries.Name1(size_t(p)));
    std::string where = "root";
    for (auto it = names.rbegin(); it != names.rend(); ++it) where += "/" + utf8(std::string(*it));
    if (!name.empty()) where += "/" + name;
    return Reason(IDS_WHERE, {where, std::to_string(doc_.LineOf(node))});
}

// Returns false in all cases, so a check can report and leave in one statement.
bool JsonReader::Fail(int node, int parent, const std::string& what, const std::string& name)
{
    error = Reason(IDS_WHERE_FAULT, {Where(node, parent, name), what});
    return false;
}

// Reads one object into data without its children. The name comes first so that later messages can
// name the entry, and the first fault found is the one reported.
bool JsonReader::ReadEntry(int node, int parent, CLocationData& data)
{
    if (doc_.At(node).kind != Node::Object) return Fail(node, parent, Reason(IDS_ENTRY_OBJECT));
    std::string name;
    if (!Text(node, "name1", name, true, parent, {})) return false;
    // A missing kind and one that is not a string both come back empty and end in the same
    // message.
    const std::string kind = TextOf(doc_.Member(node, "kind"));
    if (kind != "folder" && kind != "site") return Fail(node, parent, Reason(IDS_KIND), name);
    data.m_iKind = kind == "folder" ? 1 : 0;
    std::string text;
    if (!Sjis(node, parent, name, "name1", name, data.m_strName1, true)) return false;
    if (!Text(node, "name2", text, false, parent, name) ||
        !Sjis(node, parent, name, "name2", text, data.m_strName2, true))
        return false;
    if (!Text(node, "url", text, false, parent, name) ||
        !Sjis(node, parent, name, "url", text, data.m_strUrl, false))
        return false;
    // Keys that belong to sites are not looked at in a folder, so they are no fault here.
    if (data.IsFolder()) return true;

    const int lon = doc_.Member(node, "longitude"), lat = doc_.Member(node, "latitude"),
              td = doc_.Member(node, "timeDifference");
    // Slots 0 to 2 are the longitude, 3 to 5 the latitude, 6 the elevation, 7 and 8 the time
    // difference and 9 the dstCode. The calls below and the assignments after them must agree on
    // this.
    long long v[10];
    bool east, north, plus;
    // A missing object is passed on as a negative index, which Flag and Int report as a missing
    // field. The range 0..255 is what an Entry can hold in a byte; whether the values make sense
    // together is checked later.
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
    CLocationOnEarth& p = data.m_Position;
    p.Set(east ? 1 : 0, unsigned(v[0]), unsigned(v[1]), unsigned(v[2]), north ? 1 : 0, unsigned(v[3]),
          unsigned(v[4]), unsigned(v[5]), int(v[6]));
    data.m_iTimeDifferencePlus = plus ? 1 : 0;
    data.m_iTimeDifferenceH = int(v[7]);
    data.m_iTimeDifferenceM = int(v[8]);
    data.m_iDstCode = int(v[9]);
    // An empty text means no fault. The values must be in data by now, as the check reads them
    // from there.
    if (const std::string fault = sitefile::SiteValueFault(data, ruleCount_); !fault.empty())
        return Fail(node, parent, fault, name);
    const std::string notes = TextOf(doc_.Member(node, "notes"));
    const size_t n = size_t(CLocationFile::GetNoteSize());
    // Must come before the conversion, as std::stoi throws on text that does not start with a
    // digit. Upper-case digits are refused too.
    if (notes.size() != 2 * n || notes.find_first_not_of("0123456789abcdef") != std::string::npos)
        return Fail(node, parent, Reason(IDS_NOTES_DIGITS, {std::to_string(2 * n)}),
                    name);
    // Takes two digits at a time: "0a1f" gives the bytes 10 and 31.
    for (size_t i = 0; i < n; ++i) data.m_Notes[i] = uint8_t(std::stoi(notes.substr(2 * i, 2), nullptr, 16));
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
        // Callers pass the same string for several keys, so a missing optional key must not leave
        // the previous text behind. A key that is present but not a string is a fault even when
        // optional.
        out.clear();
        return true;
    }
    if (v < 0 || doc_.At(v).kind != Node::String)
        return Fail(node, parent, Reason(IDS_MUST_BE_STRING, {key}), name);
    out = doc_.Text(v);
    return true;
}

// Here node is the entry that a message points to, while object is the inner object that holds the
// key, negative when that is missing.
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
        // With replaceUnknown set, an unconvertible text is still taken. It counts once in
        // replaced, however many characters were changed.
        out = platform::Utf8ToCp932Lossy(text);
        ++replaced;
    }
    // The limit applies to Shift-JIS bytes, after conversion: two kanji are 6 bytes in UTF-8 but
    // count as 4. URLs are read with label false and have no limit here.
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
    // Written as a negation so that a value which compares false with everything, like NaN, is
    // refused too.
    if (!(d >= double(lo) && d <= double(hi)))
        return Fail(node, parent,
                    Reason(IDS_OUTSIDE, {field, std::to_string(d), std::to_string(lo), std::to_string(hi)}),
                    name);
    // So 3.0 passes as 3 and 3.5 is refused. After both checks the cast below is exact.
    if (d != std::floor(d)) return Fail(node, parent, Reason(IDS_WHOLE_NUMBER, {field}), name);
    out = (long long)d;
    return true;
}

namespace {

namespace od = simdjson::ondemand;

// The keys of an entry, one bit each.
enum EntryKey : unsigned {
    // Single bits, so that one unsigned can tell which keys an entry has had. FastReader uses this
    // to find repeated, missing and misplaced keys.
    kKind = 1u << 0,
    kName1 = 1u << 1,
    kName2 = 1u << 2,
    kUrl = 1u << 3,
    kLongitude = 1u << 4,
    kLatitude = 1u << 5,
    kElevation = 1u << 6,
    kTimeDifference = 1u << 7,
    kDstCode = 1u << 8,
    kNotes = 1u << 9,
    kChildren = 1u << 10,
};
constexpr unsigned kSiteKeys =
    kKind | kName1 | kName2 | kUrl | kLongitude | kLatitude | kElevation | kTimeDifference | kDstCode | kNotes;
constexpr unsigned kFolderKeys = kKind | kName1 | kName2 | kUrl | kChildren;

// The key as written (without its quotes); a key with an escape is none of ours.
std::string_view RawKey(od::raw_json_string key)
{
    // Points behind the opening quote. With an escaped quote the scan stops early, leaving a piece
    // that ends in a backslash and matches no known key.
    const char* r = key.raw();
    size_t n = 0;
    while (r[n] != '"') ++n;
    return std::string_view(r, n);
}

// Whether k is the literal (compared with a length known when compiling).
template <size_t N>
bool Is(std::string_view k, const char (&literal)[N])
{
    return k.size() == N - 1 && std::memcmp(k.data(), literal, N - 1) == 0;
}

// Whether two short texts are the same (without a call for each).
bool Same(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

unsigned EntryKeyOf(std::string_view k)
{
    // The length picks the candidates, so at most three comparisons are made. The result 0 stands
    // for an unknown key; a new key must go under its own length.
    switch (k.size()) {
    case 3: return Is(k, "url") ? unsigned(kUrl) : 0u;
    case 4: return Is(k, "kind") ? unsigned(kKind) : 0u;
    case 5: return Is(k, "name1") ? kName1 : Is(k, "name2") ? kName2 : Is(k, "notes") ? unsigned(kNotes) : 0u;
    case 7: return Is(k, "dstCode") ? unsigned(kDstCode) : 0u;
    case 8: return Is(k, "latitude") ? kLatitude : Is(k, "children") ? unsigned(kChildren) : 0u;
    case 9: return Is(k, "longitude") ? kLongitude : Is(k, "elevation") ? unsigned(kElevation) : 0u;
    case 14: return Is(k, "timeDifference") ? unsigned(kTimeDifference) : 0u;
    default: return 0;
    }
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A whole number within lo..hi, as JsonReader::Int takes it. A plain integer
// of up to nine digits is read from its text; any other number goes through
// simdjson (which reads it as the document would).
bool Whole(od::value v, double lo, double hi, int& out)
{
    // The token can have white space behind it, which is why spaces after the digits are accepted
    // below.
    const std::string_view token = v.raw_json_token();
    size_t i = token.size() && token[0] == '-' ? 1 : 0;
    const size_t first = i;
    // Nine digits give at most 999999999, so neither this sum nor the cast to int can overflow.
    long long n = 0;
    while (i < token.size() && i - first < 9 && token[i] >= '0' && token[i] <= '9') n = n * 10 + (token[i++] - '0');
    // Needs at least one digit and no leading zero: "0" is plain, "05" is not. A tenth digit, a
    // point or an exponent also ends the short way, so "12.0" is read as a double and still gives
    // 12.
    bool plain = i > first && (i - first == 1 || token[first] != '0');
    while (plain && i < token.size()) plain = IsSpace(token[i++]);
    if (plain) {
        if (first) n = -n;
        if (n < lo || n > hi) return false;
        out = int(n);
        return true;
    }
    double d = 0;
    if (v.get_double().get(d) != simdjson::SUCCESS) return false;
    if (!(d >= lo && d <= hi) || d != std::floor(d)) return false;
    out = int(d);
    return true;
}

// The text of a string value: straight from the JSON text when it holds no
// escape (and no control character), else unescaped by simdjson.
bool StringOf(od::value v, std::string_view& out)
{
    const std::string_view token = v.raw_json_token();
    if (token.size() >= 2 && token[0] == '"') {
        for (size_t i = 1; i < token.size(); ++i) {
            const char c = token[i];
            if (c == '"') {
                // A view into the input text, not a copy, so the input must outlive its use.
                out = token.substr(1, i - 1);
                return true;
            }
            if (c == '\\' || static_cast<unsigned char>(c) < 0x20) break;
        }
    }
    return v.get_string().get(out) == simdjson::SUCCESS;
}

// {"<flag>": BOOL, "<a>": N, "<b>": N[, "<c>": N]}, every key once, N in
// 0..255; letters are the one-letter keys of the numbers, in their order.
bool SmallObject(od::value v, std::string_view flagKey, std::string_view letters, unsigned char& flag,
                 unsigned char* values)
{
    od::object o;
    if (v.get_object().get(o) != simdjson::SUCCESS) return false;
    unsigned seen = 0;
    // Bit 0 is the flag and the bits above it are the letters. For "dms" this is (2 << 3) - 1 =
    // 15, for "hm" it is 7.
    const unsigned all = (2u << letters.size()) - 1;
    for (auto f : o) {
        od::field field;
        if (std::move(f).get(field) != simdjson::SUCCESS) return false;
        const std::string_view k = RawKey(field.key());
        unsigned bit = 0;
        if (k.size() == 1) {
            size_t i = 0;
            while (i < letters.size() && letters[i] != k[0]) ++i;
            if (i == letters.size()) return false;
            int n = 0;
            if (!Whole(field.value(), 0, 255, n)) return false;
            values[i] = (unsigned char)n;
            bit = 2u << i;
        } else if (Same(k, flagKey)) {
            bool b = false;
            if (field.value().get_bool().get(b) != simdjson::SUCCESS) return false;
            flag = b ? 1 : 0;
            bit = 1;
        } else {
            return false;
        }
        // A repeated key is left to the other reader. The order of the keys does not matter.
        if (seen & bit) return false;
        seen |= bit;
    }
    return seen == all;
}

// Reads the JSON form as this program writes it straight from simdjson's
// On-Demand reader, without a tree of values. Anything it does not take as
// it is (any fault, a key it does not know or sees twice, a key with an
// escape, a name Shift-JIS cannot hold) makes it give up (false), and the
// text goes to Document and JsonReader instead, which read any JSON and name
// faults exactly. What it takes it reads as they would.
class FastReader {
public:
    FastReader(EntryList& out, int ruleCount)
        : out_(out), ruleCount_(ruleCount), noteSize_(size_t(CLocationFile::GetNoteSize())),
          labelLength_(size_t(CLocationFile::GetLabelLength())), scratch_(CLocationFile::GetNoteSize())
    {
    }

    // Takes a text whose top object holds "root" and nothing else. When it returns false the list
    // may hold part of the tree, so the caller has to clear it before reading again.
    bool Read(od::parser& parser, const JsonInput& input)
    {
        const std::string_view text = input.Text();
        od::document doc;
        // Promises simdjson readable bytes past the end of the text. JsonInput::Make provides
        // them, so a text stored in another way must have the same room.
        if (parser.iterate(simdjson::padded_string_view(text.data(), text.size(), text.size() + simdjson::SIMDJSON_PADDING))
                .get(doc) != simdjson::SUCCESS)
            return false;
        od::object top;
        if (doc.get_object().get(top) != simdjson::SUCCESS) return false;
        od::object_iterator it, end;
        if (top.begin().get(it) != simdjson::SUCCESS || top.end().get(end) != simdjson::SUCCESS || !(it != end))
            return false;
        od::field field;
        if ((*it).get(field) != simdjson::SUCCESS || RawKey(field.key()) != "root") return false;
        od::object root;
        if (field.value().get_object().get(root) != simdjson::SUCCESS) return false;
        if (!ReadTree(root)) return false;
        // On-Demand moves forward through the text once, so this step has to wait until ReadTree
        // has used up the root object.
        ++it;
        if (it != end) return false; // a second key, or a fault after the root
        // Nothing after the value (the text is read to its end).
        return doc.current_location().error() == simdjson::OUT_OF_BOUNDS;
    }

private:
    // What an entry's keys gave, kept until its object ends.
    struct Pending {
        // The EntryKey bits met so far in this object.
        unsigned seen = 0;
        bool folder = false;
        // Views into the input text or the parser's string buffer. Both last until Finish has
        // copied them into the list.
        std::string_view name1, name2, url, notes;
        unsigned char east = 1, north = 1, plus = 1;
        unsigned char lon[3] = {}, lat[3] = {}, td[2] = {};
        int elevation = 0, dstCode = 0;
    };
    // One open entry: its keys being read, or its children.
    struct Frame {
        od::object_iterator field, fieldsEnd;
        od::array_iterator child, childrenEnd;
        bool inChildren = false;
        bool fieldTaken = false; // *field was read: step past it first
        bool childTaken = false;
        int parent = -1;         // the entry index of its folder, -1: the target
        int self = -1;           // its place in the list once reserved
        bool root = false;
        Pending p;
    };

    // Puts a new entry on the stack. This may move the other frames, so references to them must
    // not be used afterwards.
    bool Open(od::object o, int parent, bool root)
    {
        Frame f;
        if (o.begin().get(f.field) != simdjson::SUCCESS || o.end().get(f.fieldsEnd) != simdjson::SUCCESS)
            return false;
        f.parent = parent;
        f.root = root;
        stack_.push_back(std::move(f));
        return true;
    }

    // Each turn makes one step on the innermost entry: open its next child, read its next key, or
    // finish it. The stack replaces recursion, and an entry waits there while its children are
    // read.
    bool ReadTree(od::object root)
    {
        stack_.clear();
        if (!Open(root, -1, true)) return false;
        while (!stack_.empty()) {
            Frame& f = stack_.back();
            if (f.inChildren) {
                if (f.childTaken) {
                    // Put off until the child's frame is gone: the child is read from the same
                    // forward-moving text, and stepping earlier would skip it.
                    ++f.child;
                    f.childTaken = false;
                }
                if (f.child != f.childrenEnd) {
                    od::value v;
                    od::object o;
                    if ((*f.child).get(v) != simdjson::SUCCESS || v.get_object().get(o) != simdjson::SUCCESS)
                        return false;
                    // Has to be set before Open, which may move this frame.
                    f.childTaken = true;
                    const int self = f.self;
                    if (!Open(o, self, false)) return false; // f is gone from here on
                    continue;
                }
                // Keys may follow the list of children. The code goes on with them in the same
                // turn, first stepping past the "children" field itself.
                f.inChildren = false;
            }
            if (f.fieldTaken) {
                ++f.field;
                f.fieldTaken = false;
            }
            if (!(f.field != f.fieldsEnd)) {
                // An entry is checked and stored when its object ends, since its keys may come in
                // nearly any order.
                if (!Finish(f)) return false;
                stack_.pop_back();
                continue;
            }
            od::field field;
            if ((*f.field).get(field) != simdjson::SUCCESS) return false;
            f.fieldTaken = true;
            const unsigned key = EntryKeyOf(RawKey(field.key()));
            if (key == 0 || (f.p.seen & key)) return false;
            f.p.seen |= key;
            if (!ReadKey(f, key, field.value())) return false;
        }
        return true;
    }

    bool ReadKey(Frame& f, unsigned key, od::value v)
    {
        Pending& p = f.p;
        switch (key) {
        case kKind: {
            std::string_view kind;
            if (!StringOf(v, kind)) return false;
            // Two calls to Is settle the kind; any other word makes the reader give up.
            p.folder = Is(kind, "folder");
            if (!p.folder && !Is(kind, "site")) return false;
            return true;
        }
        case kName1: return StringOf(v, p.name1);
        case kName2: return StringOf(v, p.name2);
        case kUrl: return StringOf(v, p.url);
        case kNotes: return StringOf(v, p.notes);
        case kLongitude: return SmallObject(v, "east", "dms", p.east, p.lon);
        case kLatitude: return SmallObject(v, "north", "dms", p.north, p.lat);
        case kTimeDifference: return SmallObject(v, "plus", "hm", p.plus, p.td);
        case kElevation: return Whole(v, -65535, 65535, p.elevation);
        case kDstCode: return Whole(v, 0, 65535, p.dstCode);
        case kChildren: {
            // The entry's kind comes first; the folder takes its place
            // before its children.
            if (!(p.seen & kKind) || !p.folder) return false;
            od::array a;
            if (v.get_array().get(a) != simdjson::SUCCESS || a.begin().get(f.child) != simdjson::SUCCESS ||
                a.end().get(f.childrenEnd) != simdjson::SUCCESS)
                return false;
            // Reserving now puts the folder before its children in the list, though its texts are
            // filled in later by Finish. The root folder keeps -1, which its children then take as
            // their parent.
            if (!f.root) f.self = int(out_.Reserve(f.parent));
            // The children are not read here: the next turn of ReadTree opens the first one.
            f.inChildren = true;
            return true;
        }
        default: return false;
        }
    }

    // Appends text as Shift-JIS; false where JsonReader would find a fault.
    bool Sjis(std::string_view text, bool label)
    {
        EntryList::Bytes& store = out_.Store();
        // Shift-JIS and UTF-8 share their first 128 characters.
        unsigned char high = 0;
        bool nul = false;
        for (char c : text) {
            // One pass settles two questions: the top bit of high is set if a byte is not ASCII,
            // and nul tells of a zero byte.
            high |= static_cast<unsigned char>(c);
            nul |= c == '\0';
        }
        std::string_view bytes = text;
        if (high >= 0x80) {
            if (!platform::Utf8ToCp932(text, sjis_)) return false;
            bytes = sjis_;
            // Looked for again in the converted bytes, because those are what gets stored.
            nul = bytes.find('\0') != std::string_view::npos;
        }
        if ((label && bytes.size() > labelLength_) || nul) return false;
        store.append(bytes);
        return true;
    }

    // Checks the gathered keys and writes the entry to the list. Cheap checks of the keys come
    // first; a false result may leave texts behind in the store, which the caller of Read clears
    // along with the rest.
    bool Finish(const Frame& f)
    {
        const Pending& p = f.p;
        if (!(p.seen & kName1) || !(p.seen & kKind)) return false;
        // A site with children, or a folder with site values, is not taken here and goes to
        // JsonReader.
        if (p.seen & ~(p.folder ? kFolderKeys : kSiteKeys)) return false;
        // A missing name2 or URL is fine and is stored with length 0, as JsonReader does with an
        // empty text.
        constexpr unsigned kSiteNeeds = kSiteKeys & ~(kName2 | kUrl);
        if (!p.folder && (p.seen & kSiteNeeds) != kSiteNeeds) return false;
        if (!p.folder) {
            CLocationOnEarth& pos = scratch_.m_Position;
            scratch_.m_iKind = 0;
            pos.Set(p.east, p.lon[0], p.lon[1], p.lon[2], p.north, p.lat[0], p.lat[1], p.lat[2], p.elevation);
            scratch_.m_iTimeDifferencePlus = p.plus;
            scratch_.m_iTimeDifferenceH = p.td[0];
            scratch_.m_iTimeDifferenceM = p.td[1];
            scratch_.m_iDstCode = p.dstCode;
            if (!sitefile::SiteValueFault(scratch_, ruleCount_).empty()) return false;
            // Must hold before the loop below, which takes two digits for each byte without
            // looking at the length.
            if (p.notes.size() != 2 * noteSize_) return false;
        }
        if (f.root && p.folder) {
            // The root folder stands for the target: read, never added.
            EntryList::Bytes& store = out_.Store();
            const size_t size = store.size();
            // The texts are converted just to find faults, then the store is cut back to its
            // earlier size, so a bad root name still makes this reader give up.
            const bool ok = Sjis(p.name1, true) && Sjis(p.name2, true) && Sjis(p.url, false);
            store.resize(size);
            return ok;
        }
        // A folder that had a list of children already has its place; a site, or a folder without
        // the key, gets one now.
        const size_t index = f.self >= 0 ? size_t(f.self) : out_.Reserve(f.parent);
        EntryList::Bytes& store = out_.Store();
        // A folder with children gets here after them, so its texts lie behind theirs in the
        // store. That does no harm, as each entry records its own start.
        const size_t at = store.size();
        if (!Sjis(p.name1, true)) return false;
        const size_t name2At = store.size();
        if (!Sjis(p.name2, true)) return false;
        const size_t urlAt = store.size();
        if (!Sjis(p.url, false)) return false;
        EntryList::Entry& e = out_.At(index);
        e.at = at;
        e.name1 = unsigned(name2At - at);
        e.name2 = unsigned(urlAt - name2At);
        e.url = store.size() - urlAt;
        e.folder = p.folder;
        if (p.folder) return true;
        notes_.resize(noteSize_);
        for (size_t i = 0; i < noteSize_; ++i) {
            const int hi = HexDigit(p.notes[2 * i]), lo = HexDigit(p.notes[2 * i + 1]);
            if (hi < 0 || lo < 0) return false;
            // The first digit is the upper half: "a0" gives 10 << 4 | 0 = 160.
            notes_[i] = char(hi << 4 | lo);
        }
        store.append(notes_);
        e.east = p.east;
        e.lonD = p.lon[0];
        e.lonM = p.lon[1];
        e.lonS = p.lon[2];
        e.north = p.north;
        e.latD = p.lat[0];
        e.latM = p.lat[1];
        e.latS = p.lat[2];
        e.elevation = p.elevation;
        e.plus = p.plus;
        e.tdH = p.td[0];
        e.tdM = p.td[1];
        e.dstCode = p.dstCode;
        return true;
    }

    // The value of a lower-case hexadecimal digit, -1 for anything else.
    static int HexDigit(char c)
    {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    }

    EntryList& out_;
    int ruleCount_;
    size_t noteSize_, labelLength_;
    // Filled with a site's values so that SiteValueFault can check them. Its notes are not set, so
    // a check that read them would see nothing of the entry's.
    CLocationData scratch_;
    // Kept between entries so that their memory is used again.
    std::string sjis_, notes_;
    std::vector<Frame> stack_;
};

// Texts up to this size keep the thread's parser (and the memory it has
// touched) for the next read.
constexpr size_t kKeepParserUpTo = size_t(64) << 20;

} // namespace

JsonInput::~JsonInput() { Clear(); }

void JsonInput::Clear()
{
    // The block is longer than the text by the padding, and UnmapBlock needs the length that was
    // asked for, so block_ is passed and not size_.
    if (data_) UnmapBlock(data_, block_);
    data_ = nullptr;
    size_ = block_ = 0;
}

// Drops the old text and returns room for size bytes, which the caller fills. Returns null when
// there is no memory, and the input is then empty. The pointer is good until the next Make or
// Clear.
char* JsonInput::Make(size_t size)
{
    Clear();
    // Zeroed room after the text: the fast reader reads up to a padding past its end.
    block_ = size + simdjson::SIMDJSON_PADDING;
    try {
        data_ = static_cast<char*>(MapBlock(block_));
    } catch (const std::bad_alloc&) {
        block_ = 0;
        return nullptr;
    }
    // Needed because small blocks come from operator new and are not zeroed.
    std::memset(data_ + size, 0, simdjson::SIMDJSON_PADDING);
    size_ = size;
    return data_;
}

// The fast reader reports no reason when it fails, so ReadFault and error come from the second
// reading. On any fault entries is left empty.
ReadFault ReadSiteTree(const JsonInput& text, int ruleCount, bool replaceUnknown, EntryList& entries,
                       long long& replaced, std::string& error)
{
    replaced = 0;
    entries.clear();
    {
        // The thread keeps its parser for texts up to kKeepParserUpTo: the
        // memory it touched for one text (its list of the text's structure,
        // about a byte for every byte of text) serves the next one without
        // page faults, which on some machines cost more than the reading.
        std::unique_ptr<od::parser> own;
        // One for each thread, so threads do not share a parser's buffers.
        thread_local od::parser kept;
        od::parser* parser = &kept;
        if (text.Text().size() > kKeepParserUpTo) {
            // A parser for a large text is released at the end of this block, so its memory is not
            // held by the thread, nor during the second reading.
            own = std::make_unique<od::parser>();
            parser = own.get();
        }
        // Room for a list as the form this program writes needs (a site
        // takes about 300 bytes of text and 70 in the list).
        entries.Reserve(text.Text().size() / 256 + 16, text.Text().size() / 4 + 4096);
        FastReader fast(entries, ruleCount);
        // Here replaced is rightly 0: a name that cannot be converted makes the fast reader give
        // up, so replacing happens in JsonReader.
        if (fast.Read(*parser, text)) return ReadFault::None;
        // Removes what the fast reader added before it gave up.
        entries.clear();
    }
    Document doc;
    if (!doc.Parse(std::string(text.Text()), error)) return ReadFault::NotJson;
    const int rootNode = doc.Member(doc.Root(), "root");
    if (rootNode < 0 || doc.At(rootNode).kind != Node::Object) return ReadFault::NoRoot;
    JsonReader reader(doc, ruleCount);
    reader.replaceUnknown = replaceUnknown;
    if (!reader.ReadTree(rootNode)) {
        error = reader.error;
        return ReadFault::Entry;
    }
    replaced = reader.replaced;
    entries = std::move(reader.entries);
    return ReadFault::None;
}

// Adds the entries below the record target, in list order. Records added before a fault or a stop
// are not taken back here.
bool addEntries(CLocationFile& file, int target, const EntryList& entries, std::string& error,
                const EntryFn& onEntry, bool* cancelled)
{
    if (cancelled) *cancelled = false;
    // Both are indexed by entry: record holds the record number an entry received, lastChild the
    // record of a folder's latest child, with -1 for none yet. Since a parent comes earlier in the
    // list, its record number is known when a child needs it.
    std::vector<int, MappedAllocator<int>> record(entries.size(), -1), lastChild(entries.size(), -1);
    int lastOfTarget = -1;
    CLocationData d(CLocationFile::GetNoteSize());
    for (size_t i = 0; i < entries.size(); ++i) {
        entries.Fill(i, d);
        const int parent = entries.Parent(i);
        const int parentRecord = parent < 0 ? target : record[size_t(parent)];
        int& last = parent < 0 ? lastOfTarget : lastChild[size_t(parent)];
        // The first child is added below its parent, behind any children already there, and later
        // ones right after their sibling. With A and D at the top and B and C in A: A goes under
        // target, B under A, C after B and D after A.
        const bool ok = last == -1 ? file.AddRecord(parentRecord, &record[i], &d, CLocationFile::posLastChild)
                                   : file.AddRecord(last, &record[i], &d, CLocationFile::posNextSibling);
        if (!ok) {
            error = Reason(IDS_WRITING_FAILED, {utf8(d.m_strName1), file.GetLastErrorText()});
            return false;
        }
        // A reference into lastChild or to lastOfTarget, so the next entry with the same parent is
        // placed after this one.
        last = record[i];
        if (onEntry && !onEntry(d)) {
            if (cancelled) *cancelled = true;
            return false;
        }
    }
    return true;
}

int RuleCount()
{
    std::string bytes;
    // The reading function returns a text that is empty on success. If the rules cannot be read,
    // the count is 0 and no error is passed on.
    if (!dstrecord::ReadRulesFile(dstrecord::ShippedRulesFile(), bytes).empty())
        return 0;
    return int(dstrecord::CountRecords(bytes));
}

} // namespace sitejson
