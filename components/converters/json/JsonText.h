// A small JSON reader and writer for the JSON form of site files. The reader
// keeps no recursion (a folder tree may be as deep as the site file allows)
// and stores every value in one flat table.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sitejson {

// One value of the document. The texts of strings and the values of arrays
// and objects live in the document's shared stores (Document::Text,
// Document::Items), so a node is small and holds no memory of its own.
struct Node {
    enum Kind : unsigned char { Null, Bool, Number, String, Array, Object } kind = Null;
    bool boolean = false;
    size_t offset = 0; // where the value starts in the text
    double number = 0;
    size_t first = 0;  // String: its text's start in the text store; Array, Object: its first value's place
    size_t count = 0;  // String: its text's length in bytes; Array, Object: how many values
};

class Document {
public:
    // False with "what at byte N" in error when text is not one JSON value.
    // The document keeps the text (take it with std::move) to tell lines.
    bool Parse(std::string text, std::string& error);
    const Node& At(int index) const { return nodes_[size_t(index)]; }
    int Root() const { return 0; }
    // The value of key in an object node, -1 when absent.
    int Member(int object, std::string_view key) const;
    // The text of a string node (UTF-8, escapes resolved).
    std::string_view Text(int node) const;
    // The values of an array or object node, in their order.
    std::span<const int> Items(int node) const;
    // The 1-based line of a node in the text it was parsed from.
    int LineOf(int index) const;

    // Node::offset of a value read by the fast reader, which does not say
    // where values start; LineOf finds it when it is asked.
    static constexpr size_t kOffsetUnknown = size_t(-1);

private:
    int Add(Node::Kind kind);
    // The fast reader (simdjson); false, with nothing kept, for any text it
    // does not take, which the scanner below then reads (and names the fault).
    bool ParseFast(std::string_view text);
    // The scanner: reads any JSON and says exactly what is wrong where.
    bool ParseByHand(std::string_view text, std::string& error);
    void Clear();

    std::string text_;
    std::vector<Node> nodes_;
    // The values of every array and object, each container's together, and
    // for an object's the start and length of their keys in strings_.
    std::vector<int> items_;
    std::vector<size_t> keyFirst_, keyLength_;
    std::string strings_; // the texts of strings and keys, one after another
    // Filled when first needed: where each line and each value starts.
    mutable std::vector<size_t> lineStarts_;
    mutable std::vector<size_t> offsets_;
};

// Appends text (UTF-8) as a quoted JSON string.
void AppendString(std::string& out, std::string_view text);
// The most bytes WriteString writes for a text of size bytes.
constexpr size_t WrittenStringBound(size_t size) { return 2 + 6 * size; }
// Writes text as a quoted JSON string at at; returns where it ends.
char* WriteString(char* at, std::string_view text);

} // namespace sitejson
