// The JSON form of a site file's tree: {"root": ENTRY}, each entry an object
// with its kind, names and values, a folder's entries in "children". The
// command-line tool and the json converter share this one copy.
#pragma once

#include "components/converters/json/JsonText.h"
#include "sitefile/LocationFile.h"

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
    // piece of about a mebibyte at a time (and at Drain), so a large export
    // never holds its whole text. A false answer is kept in Failed().
    std::function<bool(std::string_view piece)> sink;
    bool Drain();
    bool Failed() const { return failed_; }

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

// One entry read from JSON, validated before anything is written. Entries
// are kept in walk order with the index of their folder (-1: the target).
struct FlatEntry {
    CLocationData data{CLocationFile::GetNoteSize()};
    int parent = -1;
};

class JsonReader {
public:
    JsonReader(const Document& doc, int ruleCount) : doc_(doc), ruleCount_(ruleCount) {}
    std::string error;
    std::vector<FlatEntry> entries;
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
    bool ReadEntry(int node, FlatEntry& e);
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

// Adds the entries in walk order: each folder's children after it, in order.
// A false answer of onEntry stops with *cancelled set and no message.
bool addEntries(CLocationFile& file, int target, std::vector<FlatEntry>& entries, std::string& error,
                const EntryFn& onEntry = {}, bool* cancelled = nullptr);

// The number of rules in the program's rules file; 0 when it cannot be read.
int RuleCount();

} // namespace sitejson
