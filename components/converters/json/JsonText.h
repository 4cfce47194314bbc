// A small JSON reader and writer for the JSON form of site files. The reader
// keeps no recursion (a folder tree may be as deep as the site file allows)
// and stores every value in one flat table.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sitejson {

struct Node {
    enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
    size_t offset = 0; // where the value starts in the text
    bool boolean = false;
    double number = 0;
    std::string text;                                // String
    std::vector<int> items;                          // Array: node indices
    std::vector<std::pair<std::string, int>> members; // Object: key, node index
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
    std::string text_;
    std::vector<Node> nodes_;
    // Filled when first needed: where each line and each value starts.
    mutable std::vector<size_t> lineStarts_;
    mutable std::vector<size_t> offsets_;
};

// Appends text (UTF-8) as a quoted JSON string.
void AppendString(std::string& out, std::string_view text);

} // namespace sitejson
