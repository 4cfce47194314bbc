// The JSON form of a site file's tree: {"root": ENTRY}, each entry an object
// with its kind, names and values, a folder's entries in "children". The
// command-line tool and the json converter share this one copy.
#pragma once

#include "components/converters/json/JsonText.h"
#include "sitefile/LocationFile.h"

#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sitejson {

// Writes the JSON text compact, or indented two spaces a level.
class JsonWriter {
public:
    explicit JsonWriter(bool pretty) : pretty_(pretty) {}
    std::string out;
    // Where the text goes as it grows: with a sink, out is handed over a
    // piece of about kPiece bytes at a time (and at Drain), so a large export
    // never holds its whole text (and out stays in the cache). A false answer
    // is kept in Failed().
    std::function<bool(std::string_view piece)> sink;
    static constexpr size_t kPiece = size_t(64) << 10;
    bool Drain();
    bool Failed() const { return failed_; }
    bool Pretty() const { return pretty_; }

    void Open(char bracket);
    void Close(char bracket);
    void Key(const char* key);
    // Before a value inside an array.
    void Item();
    void Text(const char* key, const std::string& sjis);
    void Number(const char* key, long long v);
    void Bool(const char* key, bool v);

private:
    void Newline();
    // Writes what Key writes into buffer (at least kPlainKey + 4 bytes) and
    // says how long it is; 0 when Key must write it (indented text, a key
    // with characters to escape).
    static constexpr size_t kPlainKey = 32;
    size_t KeyInto(const char* key, char* buffer);
    bool pretty_;
    bool failed_ = false;
    std::vector<bool> first_;
};

// Called after each entry written or added; false stops the run.
using EntryFn = std::function<bool(const CLocationData& entry)>;

// The subtree of start as JSON, walked without recursion; a damaged file
// (links out of range or in a circle) stops the walk with a message. A false
// answer of onEntry stops it with *cancelled set and no message.
// A site's position, time difference, rule and link as the JSON format
// writes them (the fields after the names, notes not included).
void WriteSiteFields(JsonWriter& w, const CLocationData& d);

bool treeToJson(CLocationFile& file, int start, JsonWriter& w, std::string& error, const EntryFn& onEntry = {},
                bool* cancelled = nullptr);

// Large blocks are mapped and filled in one call: memory touched for the
// first time a page at a time costs more than the reading that fills it.
void* MapBlock(size_t bytes);
void UnmapBlock(void* block, size_t bytes);
template <class T>
struct MappedAllocator {
    using value_type = T;
    MappedAllocator() = default;
    template <class U>
    MappedAllocator(const MappedAllocator<U>&) noexcept {}
    T* allocate(size_t n) { return static_cast<T*>(MapBlock(n * sizeof(T))); }
    void deallocate(T* p, size_t n) noexcept { UnmapBlock(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const MappedAllocator<U>&) const noexcept { return true; }
};

// The entries read from JSON, validated before anything is written, in walk
// order with the index of their folder (-1: the target). One flat list: the
// texts (Shift-JIS) and notes of all entries share one store.
class EntryList {
public:
    struct Entry {
        size_t at = 0;             // the entry's bytes in the store: name1, name2, url, notes
        unsigned name1 = 0, name2 = 0;
        size_t url = 0;
        int parent = -1;
        bool folder = false;
        unsigned char east = 1, lonD = 0, lonM = 0, lonS = 0, north = 1, latD = 0, latM = 0, latS = 0;
        unsigned char plus = 1, tdH = 0, tdM = 0;
        int elevation = 0;
        int dstCode = 0;
    };
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void clear();
    const Entry& operator[](size_t i) const { return entries_[i]; }
    std::string_view Name1(size_t i) const;
    int Parent(size_t i) const { return entries_[i].parent; }
    // Appends an entry (the names and URL in Shift-JIS; a folder's values are
    // not kept).
    void Append(int parent, const CLocationData& d);
    // Puts entry i into d (a folder's values as a fresh entry has them).
    void Fill(size_t i, CLocationData& d) const;

    // For the fast reader: a place for an entry filled later, and the bytes
    // of its texts added one after another.
    size_t Reserve(int parent);
    Entry& At(size_t i) { return entries_[i]; }
    // The bytes of all entries, one after another.
    class Bytes {
    public:
        Bytes() = default;
        ~Bytes() { Release(); }
        Bytes(Bytes&& other) noexcept;
        Bytes& operator=(Bytes&& other) noexcept;
        size_t size() const { return size_; }
        const char* data() const { return data_; }
        void append(const char* bytes, size_t n)
        {
            if (n > capacity_ - size_) Grow(n);
            if (n) std::memcpy(data_ + size_, bytes, n);
            size_ += n;
        }
        void append(std::string_view bytes) { append(bytes.data(), bytes.size()); }
        void resize(size_t n); // shorter only
        void reserve(size_t n);
        void clear() { size_ = 0; }

    private:
        void Grow(size_t more);
        void Release();
        char* data_ = nullptr;
        size_t size_ = 0, capacity_ = 0;
    };
    Bytes& Store() { return bytes_; }
    // Room for about this many entries and bytes without growing.
    void Reserve(size_t entries, size_t bytes);

private:
    std::vector<Entry, MappedAllocator<Entry>> entries_;
    Bytes bytes_;
};

class JsonReader {
public:
    JsonReader(const Document& doc, int ruleCount) : doc_(doc), ruleCount_(ruleCount) {}
    std::string error;
    EntryList entries;
    // Characters Shift-JIS cannot hold become "?" (counted in replaced)
    // instead of refusing the entry.
    bool replaceUnknown = false;
    long long replaced = 0;

    // Reads the tree under node; the root folder itself stands for the target
    // folder (its children are added), a root site is added as it is.
    bool ReadTree(int rootNode);

private:
    std::string Where(int node, int parent, const std::string& name) const;
    bool Fail(int node, int parent, const std::string& what, const std::string& name = {});
    bool ReadEntry(int node, int parent, CLocationData& e);
    std::string TextOf(int node) const;
    bool Text(int node, const char* key, std::string& out, bool required, int parent, const std::string& name);
    bool Sjis(int node, int parent, const std::string& name, const char* key, const std::string& text,
              std::string& out, bool label);
    bool Flag(int node, int object, const char* key, const char* field, bool& out, int parent, const std::string& name);
    bool Int(int node, int object, const char* key, const char* field, long long lo, long long hi, long long& out,
             int parent, const std::string& name);

    const Document& doc_;
    int ruleCount_;
};

// The text of a JSON file as the readers want it: followed by zeroed room
// that the fast reader may read past the end. Its memory is mapped and
// filled in whole when it is made (fresh pages faulted in one by one cost
// more than the reading).
class JsonInput {
public:
    JsonInput() = default;
    ~JsonInput();
    JsonInput(const JsonInput&) = delete;
    JsonInput& operator=(const JsonInput&) = delete;
    // Room for size bytes of text, to be written at Data(); nullptr when
    // there is no memory for it.
    char* Make(size_t size);
    char* Data() { return data_; }
    std::string_view Text() const { return {data_, size_}; }

    // Gives the memory back.
    void Clear();

private:
    char* data_ = nullptr;
    size_t size_ = 0, block_ = 0;
};

// Why ReadSiteTree refused a text.
enum class ReadFault { None, NotJson, NoRoot, Entry };

// Reads the JSON form of a tree into entries. A text in the form this program
// writes is read straight by simdjson's On-Demand reader; anything else (or
// any fault) is read by Document and JsonReader, which name the fault:
// error is the parser's "what at byte N" for NotJson, JsonReader's message
// for Entry. replaced counts names made Shift-JIS with "?".
ReadFault ReadSiteTree(const JsonInput& text, int ruleCount, bool replaceUnknown, EntryList& entries,
                       long long& replaced, std::string& error);

// Adds the entries in walk order: each folder's children after it, in order.
// A false answer of onEntry stops with *cancelled set and no message.
bool addEntries(CLocationFile& file, int target, const EntryList& entries, std::string& error,
                const EntryFn& onEntry = {}, bool* cancelled = nullptr);

// The number of rules in the program's rules file; 0 when it cannot be read.
int RuleCount();

} // namespace sitejson
