// Comma-separated values as RFC 4180 has them: fields separated by commas,
// records by CR LF (a bare LF is read too), and a field quoted with '"' when
// it holds a comma, a quote ("" inside) or a line break.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace convart::csv {

// Appends one field, quoted only when it needs to be.
void AppendField(std::string& out, std::string_view field);
// Appends a text field (a name, a path, a link) that a spreadsheet program
// must not take for a formula: one that starts with =, +, - or @ gets a "'"
// before it, as spreadsheet programs expect, and is quoted; so does one that
// starts with "'" and one of those (or another "'"), which keeps it apart.
void AppendTextField(std::string& out, std::string_view field);
// The text of a field AppendTextField wrote: the leading "'" it added goes.
std::string_view TextFieldValue(std::string_view field);

// No field of a site list is longer; a longer one is refused before it is
// copied (a 60 MB field cost seconds and gigabytes further on).
inline constexpr size_t kMaxFieldBytes = 64 * 1024;

class Reader {
public:
    // kTooLong: a field over kMaxFieldBytes.
    enum Result { kRow, kEnd, kBadQuote, kTooLong };

    // A UTF-8 byte order mark at the start is skipped.
    explicit Reader(std::string_view text);
    // The next record's fields; kBadQuote for a quote inside an unquoted
    // field, text after a closing quote, or a quote that is never closed.
    Result Next(std::vector<std::string>& fields);
    // The line (from 1) where the record read last starts.
    long long RowLine() const { return m_llRowLine; }
    // The bytes read so far, for progress.
    size_t Offset() const { return m_Pos; }

private:
    Result Fill(std::vector<std::string>& fields, size_t& used);
    std::string_view m_Text;
    size_t m_Pos = 0;
    long long m_llLine = 1;
    long long m_llRowLine = 0;
};

} // namespace convart::csv
