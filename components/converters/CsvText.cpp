/*
 * Builds single CSV fields and splits a CSV text into rows. The writing functions append to the
 * caller's string and leave commas and line ends to the caller. Reader makes one pass over a text
 * it does not copy, so that text must outlive it; each Next moves m_Pos past one row and keeps the
 * line count for RowLine.
 */
#include "components/converters/CsvText.h"

namespace convart::csv {

void AppendField(std::string& out, std::string_view field)
{
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        out.append(field);
        return;
    }
    out.push_back('"');
    for (char c : field) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
}

namespace {

bool StartsFormula(char c) { return c == '=' || c == '+' || c == '-' || c == '@'; }

// The second case keeps the mark reversible: '=1 is written as ''=1 and read back as '=1. Without
// it, TextFieldValue would turn the unmarked '=1 into =1.
bool NeedsMark(std::string_view field)
{
    if (field.empty()) return false;
    if (StartsFormula(field[0])) return true;
    return field[0] == '\'' && field.size() > 1 && (StartsFormula(field[1]) || field[1] == '\'');
}

} // namespace

void AppendTextField(std::string& out, std::string_view field)
{
    if (!NeedsMark(field)) {
        AppendField(out, field);
        return;
    }
    out.append("\"'");
    for (char c : field) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
}

std::string_view TextFieldValue(std::string_view field)
{
    // The quote goes only when the rest would have needed a mark, so 'abc stays as it is.
    return field.size() > 1 && field[0] == '\'' && NeedsMark(field.substr(1)) ? field.substr(1) : field;
}

Reader::Reader(std::string_view text) : m_Text(text)
{
    if (m_Text.substr(0, 3) == "\xEF\xBB\xBF") m_Pos = 3;
}

Reader::Result Reader::Next(std::vector<std::string>& fields)
{
    // The strings of the last row are used again: rows of the same width
    // allocate nothing.
    size_t used = 0;
    const Result result = Fill(fields, used);
    // Drops strings left over from a wider row; at the end of the text the vector becomes empty.
    fields.resize(used);
    return result;
}

Reader::Result Reader::Fill(std::vector<std::string>& fields, size_t& used)
{
    // A line break at the end of the text therefore adds no empty row, while a last row of "a,"
    // still gives two fields.
    if (m_Pos >= m_Text.size()) return kEnd;
    m_llRowLine = m_llLine;
    const size_t n = m_Text.size();
    for (;;) {
        if (used == fields.size()) fields.emplace_back();
        std::string& field = fields[used++];
        field.clear();
        if (m_Pos < n && m_Text[m_Pos] == '"') {
            ++m_Pos;
            for (;;) {
                const size_t quote = m_Text.find('"', m_Pos);
                if (quote == std::string_view::npos) return kBadQuote;
                std::string_view part = m_Text.substr(m_Pos, quote - m_Pos);
                // The size is checked before the copy, counting what earlier parts of the same
                // field have added.
                if (field.size() + part.size() > kMaxFieldBytes) return kTooLong;
                // Line breaks inside quotes do not end the row but still count, or RowLine would
                // be wrong for the rows after it.
                for (char c : part)
                    if (c == '\n') ++m_llLine;
                field.append(part);
                m_Pos = quote + 1;
                // Two quotes in a row stand for one, and the field goes on; a single one closes
                // it.
                if (m_Pos < n && m_Text[m_Pos] == '"') {
                    field.push_back('"');
                    ++m_Pos;
                    continue;
                }
                break;
            }
        } else {
            // (a loop of its own: find_first_of looks each byte up in the set
            // with a call of its own)
            size_t stop = m_Pos;
            while (stop < n && m_Text[stop] != ',' && m_Text[stop] != '\n' && m_Text[stop] != '"') ++stop;
            if (stop < n && m_Text[stop] == '"') return kBadQuote;
            // (one byte more for the CR of a CR LF, which is no part of the field)
            if (stop - m_Pos > kMaxFieldBytes + 1) return kTooLong;
            field.assign(m_Text.substr(m_Pos, stop - m_Pos));
            m_Pos = stop;
            // The CR of a CR LF ends the line, not the field.
            if (m_Pos < n && m_Text[m_Pos] == '\n' && !field.empty() && field.back() == '\r') field.pop_back();
        }
        if (m_Pos >= n) return kRow;
        const char c = m_Text[m_Pos];
        if (c == ',') {
            ++m_Pos;
            continue;
        }
        // A CR can turn up here only after a closing quote, since an unquoted field takes it in
        // and drops it above.
        if (c == '\r' && m_Pos + 1 < n && m_Text[m_Pos + 1] == '\n') ++m_Pos;
        else if (c == '\r' && m_Pos + 1 == n) {
            ++m_Pos;
            return kRow;
        }
        // Other text after the closing quote, as in "a"b, is refused.
        if (m_Text[m_Pos] != '\n') return kBadQuote;
        ++m_Pos;
        ++m_llLine;
        return kRow;
    }
}

} // namespace convart::csv
