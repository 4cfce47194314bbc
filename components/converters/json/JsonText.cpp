/*
 * Turns JSON text into a flat table of nodes and writes strings back as JSON. Parse tries simdjson
 * first and hands whatever that refuses to the scanner, which either reads it or supplies the
 * error text. Both readers number values in the order they start, and LineOf depends on this: it
 * runs the scanner again to find positions that the fast reader did not keep. Nodes refer by index
 * to shared stores, where items_, keyFirst_ and keyLength_ run in parallel and must grow together.
 * WriteString and AppendString work without a Document.
 */
#include "components/converters/json/JsonText.h"

#include <simdjson.h>

#include "components/converters/json/SiteJsonStrings.h"

#include <cstdlib>
#include <cstring>

namespace sitejson {
namespace {

// The size of cp picks one to four bytes, the first carrying the top bits and each later one six
// more. U+20AC takes the three-byte branch and gives E2 82 AC. String turns lone surrogates away
// before calling this, so none is encoded.
void AppendUtf8(std::string& out, unsigned cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// A cursor over text it does not own. The reading methods move at forward and return false on
// failure; after a failure the position is good only for the message, not for reading on.
class Scanner {
public:
    explicit Scanner(std::string_view t) : t_(t) {}
    std::string_view t_;
    size_t at = 0;
    std::string error;

    bool Fail(unsigned what)
    {
        // Only the first failure is recorded. A caller can therefore add its own broader reason
        // after a nested call has failed without hiding the precise one.
        if (error.empty()) error = Reason(IDS_AT_BYTE, {Reason(what), std::to_string(at)});
        return false;
    }
    void Space()
    {
        while (at < t_.size() && (t_[at] == ' ' || t_[at] == '\t' || t_[at] == '\n' || t_[at] == '\r')) ++at;
    }
    bool Eat(char c)
    {
        // White space is skipped even when c does not follow, but nothing else is consumed, so a
        // caller can try ',' and then ']' at the same place.
        Space();
        if (at < t_.size() && t_[at] == c) {
            ++at;
            return true;
        }
        return false;
    }
    bool Hex4(unsigned& v)
    {
        // The length is checked once up front, which lets the loop read four characters without
        // further tests. "00e9" builds up 0, 0, 14 and then 14 * 16 + 9 = 233.
        if (at + 4 > t_.size()) return Fail(IDS_SHORT_U_ESCAPE);
        v = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = t_[at++];
            v <<= 4;
            if (c >= '0' && c <= '9') v |= unsigned(c - '0');
            else if (c >= 'a' && c <= 'f') v |= unsigned(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') v |= unsigned(c - 'A' + 10);
            else return Fail(IDS_BAD_U_ESCAPE);
        }
        return true;
    }
    bool String(std::string& out)
    {
        Space();
        if (at >= t_.size() || t_[at] != '"') return Fail(IDS_EXPECTED_STRING);
        ++at;
        out.clear();
        while (true) {
            // Plain characters are taken a run at a time.
            size_t run = at;
            // The cast matters where char is signed: bytes of multi-byte UTF-8 characters would be
            // negative there and look like control characters.
            while (run < t_.size() && t_[run] != '"' && t_[run] != '\\' &&
                   static_cast<unsigned char>(t_[run]) >= 0x20)
                ++run;
            out.append(t_.data() + at, run - at);
            at = run;
            if (at >= t_.size()) return Fail(IDS_UNTERMINATED_STRING);
            const char c = t_[at++];
            if (c == '"') return true;
            if (static_cast<unsigned char>(c) < 0x20) return Fail(IDS_CONTROL_CHARACTER);
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at >= t_.size()) return Fail(IDS_UNTERMINATED_STRING);
            switch (t_[at++]) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                unsigned cp = 0;
                if (!Hex4(cp)) return false;
                if (cp >= 0xD800 && cp < 0xDC00) {
                    unsigned low = 0;
                    if (at + 2 > t_.size() || t_[at] != '\\' || t_[at + 1] != 'u') return Fail(IDS_LONE_SURROGATE);
                    at += 2;
                    if (!Hex4(low)) return false;
                    if (low < 0xDC00 || low > 0xDFFF) return Fail(IDS_LONE_SURROGATE);
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                } else if (cp >= 0xDC00 && cp < 0xE000) {
                    return Fail(IDS_LONE_SURROGATE);
                }
                AppendUtf8(out, cp);
                break;
            }
            default: return Fail(IDS_BAD_ESCAPE);
            }
        }
    }
    bool Number(double& v)
    {
        const size_t start = at;
        if (at < t_.size() && t_[at] == '-') ++at;
        // Reports whether at least one digit was there, so "-", "1." and "1e" all fail.
        auto digits = [&] {
            const size_t from = at;
            while (at < t_.size() && t_[at] >= '0' && t_[at] <= '9') ++at;
            return at > from;
        };
        if (!digits()) return Fail(IDS_BAD_NUMBER);
        if (at < t_.size() && t_[at] == '.') {
            ++at;
            if (!digits()) return Fail(IDS_BAD_NUMBER);
        }
        if (at < t_.size() && (t_[at] == 'e' || t_[at] == 'E')) {
            ++at;
            if (at < t_.size() && (t_[at] == '+' || t_[at] == '-')) ++at;
            if (!digits()) return Fail(IDS_BAD_NUMBER);
        }
        // strtod needs a terminated string, which a view into the middle of the text is not, so
        // the token is copied.
        const std::string token(t_.substr(start, at - start));
        v = std::strtod(token.c_str(), nullptr);
        return true;
    }
    bool Word(std::string_view w)
    {
        // substr stops at the end of the text, so a cut-off "tru" simply compares unequal. What
        // follows the word is not looked at here; in "truex" the x is rejected by the step after
        // the value.
        if (t_.substr(at, w.size()) != w) return Fail(IDS_UNEXPECTED_CHARACTER);
        at += w.size();
        return true;
    }
};

} // namespace

// Returns an index rather than a reference because adding a node may move the whole table. The
// first node added is the root, which is why Root() is 0.
int Document::Add(Node::Kind kind)
{
    nodes_.emplace_back();
    nodes_.back().kind = kind;
    return int(nodes_.size() - 1);
}

// Leaves text_ alone, since both readers call this while holding a view of it. The line and offset
// caches are emptied in Parse instead.
void Document::Clear()
{
    nodes_.clear();
    items_.clear();
    keyFirst_.clear();
    keyLength_.clear();
    strings_.clear();
}

// Searches the keys in order, so for {"a":1,"a":2} the first value is found. The index must be
// that of an existing node: At does not check it, so a -1 returned from here has to be tested
// before it is passed on.
int Document::Member(int object, std::string_view key) const
{
    const Node& n = At(object);
    if (n.kind != Node::Object) return -1;
    for (size_t i = n.first; i < n.first + n.count; ++i)
        if (std::string_view(strings_.data() + keyFirst_[i], keyLength_[i]) == key) return items_[i];
    return -1;
}

// The view points into strings_ and lasts until the next Parse. An empty result can mean an empty
// string or a node of another kind.
std::string_view Document::Text(int node) const
{
    const Node& n = At(node);
    if (n.kind != Node::String) return {};
    return std::string_view(strings_.data() + n.first, n.count);
}

std::span<const int> Document::Items(int node) const
{
    const Node& n = At(node);
    if (n.kind != Node::Array && n.kind != Node::Object) return {};
    return std::span<const int>(items_.data() + n.first, n.count);
}

bool Document::Parse(std::string text, std::string& error)
{
    // The text is stored before reading because both readers work on views of text_ and LineOf
    // needs it later. The two caches describe the previous text and have to go with it.
    text_ = std::move(text);
    lineStarts_.clear();
    offsets_.clear();
    if (ParseFast(text_)) return true;
    return ParseByHand(text_, error);
}

bool Document::ParseFast(std::string_view text)
{
    Clear();
    // A text nested deeper than the parser's limit goes to the scanner, which
    // has none.
    if (text.size() >= simdjson::SIMDJSON_MAXSIZE_BYTES) return false;
    simdjson::dom::parser parser;
    // The second argument is the nesting limit: anything deeper than 4096 makes the parse fail,
    // and Parse then turns to the scanner.
    if (parser.allocate(text.size(), 4096) != simdjson::SUCCESS) return false;
    simdjson::dom::element root;
    // The last argument lets simdjson copy the text into a padded buffer, since it reads a little
    // past the end of its input. The elements belong to the local parser, so everything needed is
    // copied out before this method returns.
    if (parser.parse(text.data(), text.size(), true).get(root) != simdjson::SUCCESS) return false;
    // Room for about one value every 16 bytes (a site file's JSON form has
    // one every 20 to 30): the table grows rarely, never moving every node
    // at each doubling.
    nodes_.reserve(text.size() / 16 + 16);
    // Values are numbered in the order they start in the text, as the
    // scanner numbers them, so a value's number is the same either way.
    struct Open {
        bool object;
        size_t next; // the place in items_ of the container's next value
        simdjson::dom::array::iterator item, items;
        simdjson::dom::object::iterator member, members;
    };
    // An explicit stack takes the place of recursion. Of the two iterator pairs in an entry, only
    // the one chosen by its object flag is used.
    std::vector<Open> open;
    // A container's values get their places in items_ when it opens.
    const auto place = [&](int node, size_t count, bool object) {
        // Reserving the whole block on opening keeps a container's values together although nested
        // ones are read in between. For [[1],2] the outer array takes places 0 and 1 and the inner
        // one place 2, while the nodes are numbered outer 0, inner 1, then 2 and 3 for the
        // numbers.
        Node& n = nodes_[size_t(node)];
        n.first = items_.size();
        n.count = count;
        items_.resize(n.first + count, -1);
        keyFirst_.resize(items_.size(), 0);
        keyLength_.resize(items_.size(), 0);
        (void)object;
        return n.first;
    };
    bool ok = true;
    // Adds one value; a container is opened for its contents.
    const auto add = [&](simdjson::dom::element e) {
        int node = -1;
        switch (e.type()) {
        case simdjson::dom::element_type::OBJECT: {
            node = Add(Node::Object);
            const simdjson::dom::object object = e.get_object().value_unsafe();
            const size_t first = place(node, object.size(), true);
            open.push_back({true, first, {}, {}, object.begin(), object.end()});
            break;
        }
        case simdjson::dom::element_type::ARRAY: {
            node = Add(Node::Array);
            const simdjson::dom::array array = e.get_array().value_unsafe();
            const size_t first = place(node, array.size(), false);
            open.push_back({false, first, array.begin(), array.end(), {}, {}});
            break;
        }
        case simdjson::dom::element_type::STRING: {
            node = Add(Node::String);
            const std::string_view text = e.get_string().value_unsafe();
            nodes_[size_t(node)].first = strings_.size();
            nodes_[size_t(node)].count = text.size();
            strings_.append(text);
            break;
        }
        // All three number types end up as double, so integers beyond 2^53 may be rounded:
        // 9007199254740993 becomes 9007199254740992.
        case simdjson::dom::element_type::INT64:
            node = Add(Node::Number);
            nodes_[size_t(node)].number = double(e.get_int64().value_unsafe());
            break;
        case simdjson::dom::element_type::UINT64:
            node = Add(Node::Number);
            nodes_[size_t(node)].number = double(e.get_uint64().value_unsafe());
            break;
        case simdjson::dom::element_type::DOUBLE:
            node = Add(Node::Number);
            nodes_[size_t(node)].number = e.get_double().value_unsafe();
            break;
        case simdjson::dom::element_type::BOOL:
            node = Add(Node::Bool);
            nodes_[size_t(node)].boolean = e.get_bool().value_unsafe();
            break;
        case simdjson::dom::element_type::NULL_VALUE:
            node = Add(Node::Null);
            break;
        default:
            ok = false;
            return -1;
        }
        nodes_[size_t(node)].offset = kOffsetUnknown;
        return node;
    };
    add(root);
    // Each pass either drops a finished container or reads one value of the innermost one. Going
    // into a new container before its next sibling is what numbers the nodes in text order.
    while (ok && !open.empty()) {
        Open& top = open.back();
        if (top.object ? top.member == top.members : top.item == top.items) {
            open.pop_back();
            continue;
        }
        // Taken before add(), which may open a container and move the stack.
        const size_t at = top.next++;
        if (top.object) {
            const simdjson::dom::key_value_pair member = *top.member;
            // The iterator is advanced before add() because opening a container may move the stack
            // and leave top dangling.
            ++top.member;
            keyFirst_[at] = strings_.size();
            keyLength_[at] = member.key.size();
            strings_.append(member.key);
            const int node = add(member.value); // may grow items_
            items_[at] = node;
        } else {
            const simdjson::dom::element item = *top.item;
            ++top.item;
            const int node = add(item); // may grow items_
            items_[at] = node;
        }
    }
    // Clearing drops what was read up to the unknown type, so no partial table is left.
    if (!ok) Clear();
    return ok;
}

// The outer loop reads one value or opens a container; the inner loop then handles the commas and
// brackets after it. A key is read together with the '{' or ',' before it and waits in key until
// the next pass attaches it to its value.
bool Document::ParseByHand(std::string_view text, std::string& error)
{
    Clear();
    // About one value for every 24 bytes of a site file's JSON form: growing
    // the table once instead of moving every node at each doubling.
    nodes_.reserve(text.size() / 24 + 16);
    Scanner s(text);
    // Open containers, innermost last; a value read goes into the top one.
    // The values of the open containers wait in pending (with their keys)
    // and move into items_ together when their container closes.
    struct Open {
        int node;
        size_t pendingFrom;
    };
    std::vector<Open> open;
    std::vector<std::pair<std::string, int>> pending;
    // Moves the innermost container's values from the end of pending into items_. Inner containers
    // close first, so for [[1],2] the inner array gets place 0 and the outer one places 1 and 2.
    // The places differ from the fast reader's, but the node numbers are the same.
    const auto close = [&] {
        const Open o = open.back();
        open.pop_back();
        Node& n = nodes_[size_t(o.node)];
        n.first = items_.size();
        n.count = pending.size() - o.pendingFrom;
        for (size_t i = o.pendingFrom; i < pending.size(); ++i) {
            items_.push_back(pending[i].second);
            keyFirst_.push_back(strings_.size());
            keyLength_.push_back(pending[i].first.size());
            strings_ += pending[i].first;
        }
        pending.resize(o.pendingFrom);
    };
    std::string key, value;
    bool done = false;
    while (!done) {
        // Read one value (or open a container).
        s.Space();
        if (s.at >= text.size()) {
            s.Fail(IDS_UNEXPECTED_END);
            break;
        }
        const char c = text[s.at];
        int node;
        bool opened = false;
        const size_t valueAt = s.at;
        if (c == '{' || c == '[') {
            ++s.at;
            node = Add(c == '{' ? Node::Object : Node::Array);
            opened = true;
        } else if (c == '"') {
            node = Add(Node::String);
            if (!s.String(value)) break;
            nodes_[size_t(node)].first = strings_.size();
            nodes_[size_t(node)].count = value.size();
            strings_ += value;
        } else if (c == 't' || c == 'f') {
            node = Add(Node::Bool);
            nodes_[size_t(node)].boolean = c == 't';
            if (!s.Word(c == 't' ? "true" : "false")) break;
        } else if (c == 'n') {
            node = Add(Node::Null);
            if (!s.Word("null")) break;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            node = Add(Node::Number);
            // Passing a reference into nodes_ works because Number adds no nodes, so the table
            // cannot move during the call.
            if (!s.Number(nodes_[size_t(node)].number)) break;
        } else {
            s.Fail(IDS_UNEXPECTED_CHARACTER);
            break;
        }
        nodes_[size_t(node)].offset = valueAt;
        // The value joins its parent's pending list before a new container is pushed below. The
        // other way round, the container would count itself among its own values.
        if (!open.empty()) {
            const bool inObject = nodes_[size_t(open.back().node)].kind == Node::Object;
            pending.emplace_back(inObject ? std::move(key) : std::string(), node);
        }
        if (opened) {
            open.push_back({node, pending.size()});
            const bool object = c == '{';
            // An empty container closes at once and goes on to the step after a value. Otherwise
            // the next pass reads its first value, for an object after the key has been taken
            // here.
            if (s.Eat(object ? '}' : ']')) {
                close();
            } else if (object) {
                if (!s.String(key) || !s.Eat(':')) {
                    // This reason shows only when the colon is missing; if the key itself was bad,
                    // String has already recorded why.
                    s.Fail(IDS_EXPECTED_KEY);
                    break;
                }
                continue;
            } else {
                continue;
            }
        }
        // After a value: a comma continues the container, a bracket closes it.
        bool failed = false;
        // One run can close several containers, as at the end of [[1]]. An empty stack means the
        // root value is complete, which is also how a lone number or string ends. After a comma
        // the next pass must find a value, so [1,] fails at the bracket.
        while (true) {
            if (open.empty()) {
                done = true;
                break;
            }
            const bool object = nodes_[size_t(open.back().node)].kind == Node::Object;
            if (s.Eat(',')) {
                if (object && (!s.String(key) || !s.Eat(':'))) {
                    s.Fail(IDS_EXPECTED_KEY);
                    failed = true;
                }
                break;
            }
            if (s.Eat(object ? '}' : ']')) {
                close();
                continue;
            }
            s.Fail(object ? IDS_EXPECTED_OBJECT_END : IDS_EXPECTED_ARRAY_END);
            failed = true;
            break;
        }
        if (failed) break;
    }
    if (done) {
        // Only white space may follow the root value.
        s.Space();
        if (s.at != text.size()) s.Fail(IDS_TEXT_AFTER_VALUE);
    }
    if (!s.error.empty() || !done) {
        error = s.error.empty() ? Reason(IDS_AT_BYTE, {Reason(IDS_UNEXPECTED_END), std::to_string(s.at)}) : s.error;
        Clear();
        return false;
    }
    return true;
}

// Although const, this fills the mutable caches on first use, so calls on one document from
// several threads need a lock around them.
int Document::LineOf(int index) const
{
    size_t offset = At(index).offset;
    if (offset == kOffsetUnknown) {
        // The fast reader keeps no positions: the scanner, which numbers the
        // values in the same order, finds them once for every later question.
        if (offsets_.empty()) {
            Document scanned;
            std::string error;
            if (scanned.ParseByHand(text_, error))
                for (const Node& n : scanned.nodes_) offsets_.push_back(n.offset);
        }
        offset = size_t(index) < offsets_.size() ? offsets_[size_t(index)] : 0;
    }
    if (lineStarts_.empty()) {
        // The leading 0 stands for the first line and keeps the list from being empty, so it is
        // built only once. "a\nbc\n" gives 0, 2 and 5.
        lineStarts_.assign(1, 0);
        for (const char* p = text_.data(); (p = static_cast<const char*>(
                                                 std::memchr(p, '\n', size_t(text_.data() + text_.size() - p))));)
            lineStarts_.push_back(size_t(++p - text_.data()));
    }
    size_t lo = 0, hi = lineStarts_.size();
    while (hi - lo > 1) {
        const size_t mid = (lo + hi) / 2;
        (lineStarts_[mid] <= offset ? lo : hi) = mid;
    }
    return int(lo) + 1;
}

char* WriteString(char* at, std::string_view text)
{
    static const char* hex = "0123456789abcdef";
    *at++ = '"';
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        // Comparing the unsigned value lets UTF-8 bytes from 0x80 up through unchanged.
        if (u >= 0x20 && c != '"' && c != '\\') {
            *at++ = c;
        } else if (c == '"' || c == '\\') {
            *at++ = '\\';
            *at++ = c;
        } else if (c == '\n' || c == '\r' || c == '\t') {
            *at++ = '\\';
            *at++ = c == '\n' ? 'n' : c == '\r' ? 'r' : 't';
        } else {
            std::memcpy(at, "\\u00", 4);
            at[4] = hex[u >> 4];
            at[5] = hex[u & 15];
            at += 6;
        }
    }
    *at++ = '"';
    return at;
}

void AppendString(std::string& out, std::string_view text)
{
    const size_t at = out.size();
    // Grows out to the worst case, writes in place and cuts off the rest: for "ab" 14 bytes are
    // added and 4 remain. The text must not be a view into out, because the resize may move it.
    out.resize(at + WrittenStringBound(text.size()));
    out.resize(size_t(WriteString(out.data() + at, text) - out.data()));
}

} // namespace sitejson
