/*
 * Parses and formats the number and text fields of the converters without using the locale. The
 * parsers come in two kinds: lenient ones that take the leading number and give 0 when there is
 * none, and strict ones that refuse anything left over. ParseAngle and ParseUtcOffset build on the
 * strict ones and store their results only on success. The trimming and cutting functions return
 * views into the caller's text, which must outlive them.
 */
#include "components/converters/ConvartFields.h"

#include "platform/CodePage.h"

#include <charconv>
#include <climits>
#include <cmath>

namespace convart {

namespace {

size_t SkipBlanks(std::string_view field)
{
    size_t i = 0;
    while (i < field.size() && field[i] == ' ') ++i;
    return i;
}

// Stops at the first non-digit and gives 0 if there is no digit. The bound is tested after each
// digit, so the long long cannot overflow, and a longer number yields INT_MAX.
int DigitsFrom(std::string_view field, size_t i)
{
    long long v = 0;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) {
        v = v * 10 + (field[i] - '0');
        if (v > INT_MAX) return INT_MAX;
    }
    return int(v);
}

} // namespace

int ParseDigits(std::string_view field) { return DigitsFrom(field, SkipBlanks(field)); }

// Negating is always defined, since DigitsFrom returns 0 to INT_MAX. "-5x" gives -5.
int ParseInteger(std::string_view field)
{
    size_t i = SkipBlanks(field);
    bool negative = false;
    if (i < field.size() && (field[i] == '-' || field[i] == '+')) negative = field[i++] == '-';
    int v = DigitsFrom(field, i);
    return negative ? -v : v;
}

// Measures the number itself before calling from_chars, which does not take a leading "+" and
// would accept words such as "inf". "1.5e3" gives 1.5, as the scan ends at the "e".
double ParseDecimal(std::string_view field)
{
    size_t i = SkipBlanks(field);
    bool negative = false;
    if (i < field.size() && (field[i] == '-' || field[i] == '+')) negative = field[i++] == '-';
    size_t end = i;
    while (end < field.size() && field[end] >= '0' && field[end] <= '9') ++end;
    if (end < field.size() && field[end] == '.') {
        ++end;
        while (end < field.size() && field[end] >= '0' && field[end] <= '9') ++end;
    }
    double v = 0;
    auto r = std::from_chars(field.data() + i, field.data() + end, v, std::chars_format::fixed);
    if (r.ec != std::errc()) v = 0;
    return negative ? -v : v;
}

// Allows blanks in front but none behind, and no sign. A number too large still counts as valid
// and arrives as INT_MAX, so callers need a range check of their own.
bool ParseStrictDigits(std::string_view field, int* value)
{
    size_t i = SkipBlanks(field);
    if (i == field.size()) return false;
    for (size_t j = i; j < field.size(); ++j)
        if (field[j] < '0' || field[j] > '9') return false;
    *value = DigitsFrom(field, i);
    return true;
}

// Accepts "5." and ".5" but not "." alone: one digit on either side of the point is enough. Blanks
// at the end are refused, so callers trim first.
bool ParseStrictDecimal(std::string_view field, double* value)
{
    size_t i = SkipBlanks(field);
    if (i < field.size() && (field[i] == '-' || field[i] == '+')) ++i;
    size_t digits = 0;
    size_t j = i;
    for (; j < field.size() && field[j] >= '0' && field[j] <= '9'; ++j) ++digits;
    if (j < field.size() && field[j] == '.')
        for (++j; j < field.size() && field[j] >= '0' && field[j] <= '9'; ++j) ++digits;
    if (digits == 0 || j != field.size()) return false;
    *value = ParseDecimal(field);
    return std::isfinite(*value);
}

void SplitHours(double value, int* plus, int* hours, int* minutes)
{
    if (!std::isfinite(value)) value = 0;
    *plus = value >= 0 ? 1 : 0;
    // The fields hold far less; the bound only keeps the conversion defined.
    double magnitude = std::fmin(std::fabs(value), 1e6);
    double whole = std::floor(magnitude);
    int h = int(whole);
    // The small addition makes up for binary fractions: 8.2 hours leaves 11.99999999999996
    // minutes, which would otherwise be cut to 11.
    int m = int((magnitude - whole) * 60 + 1e-7);
    // The same addition can reach a full hour: 5.9999999999 gives 60 minutes and is carried to
    // 6:00.
    if (m >= 60) {
        m -= 60;
        ++h;
    }
    *hours = h;
    *minutes = m;
}

std::string_view TrimLeft(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    return text.substr(i);
}

std::string_view TrimRight(std::string_view text)
{
    size_t n = text.size();
    while (n > 0 && IsBlank(text[n - 1])) --n;
    return text.substr(0, n);
}

std::string_view Trim(std::string_view text) { return TrimRight(TrimLeft(text)); }

// Walks from the start because a byte in the middle of Shift-JIS text does not tell whether it
// begins a character. Two double-byte characters cut to 3 bytes leave 2.
std::string_view CutText(std::string_view text, size_t size)
{
    if (text.size() <= size) return text;
    size_t i = 0;
    while (i < size) {
        size_t step = platform::IsCp932LeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
        if (i + step > size) break;
        i += step;
    }
    return text.substr(0, i);
}

std::string_view UpToZero(std::string_view text)
{
    size_t zero = text.find('\0');
    return zero == std::string_view::npos ? text : text.substr(0, zero);
}

std::string FormatFixed(double value, int decimals, int width, bool zeroFill)
{
    char buffer[400];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    std::string digits(buffer, r.ec == std::errc() ? r.ptr : buffer);
    if (int(digits.size()) >= width) return digits;
    size_t pad = size_t(width) - digits.size();
    if (!zeroFill) return std::string(pad, ' ') + digits;
    // Zeros go between the sign and the digits: -5 with one decimal and width 6 becomes "-005.0".
    size_t sign = !digits.empty() && digits[0] == '-' ? 1 : 0;
    digits.insert(sign, pad, '0');
    return digits;
}

void AppendZeroFilled(std::string& out, long long value, int digits)
{
    // Called for every field of every exported site, so no locale, no allocation.
    char buffer[24];
    int n = 0;
    bool negative = value < 0;
    // Negating in unsigned arithmetic keeps the smallest long long defined.
    unsigned long long v = negative ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    do {
        buffer[n++] = char('0' + v % 10);
        v /= 10;
    } while (v);
    if (negative) out.push_back('-');
    // The sign counts towards the width, so -5 with three digits gives "-05".
    for (int i = n + (negative ? 1 : 0); i < digits; ++i) out.push_back('0');
    while (n > 0) out.push_back(buffer[--n]);
}

} // namespace convart

namespace convart {

bool ParseAngle(std::string_view text, unsigned limit, char positive, char negative, int* isPositive,
                unsigned* degrees, unsigned* minutes, unsigned* seconds)
{
    text = Trim(text);
    int sign = 0; // 0 none given, 1 positive, -1 negative
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        sign = text.front() == '+' ? 1 : -1;
        text = TrimLeft(text.substr(1));
    }
    if (!text.empty()) {
        // Clears the bit that distinguishes small from capital ASCII letters, so the caller has to
        // pass positive and negative as capitals.
        const char last = char(text.back() & ~0x20);
        if (last == positive || last == negative) {
            // A sign and a letter together, as in "-35N", are refused, since they could contradict
            // each other.
            if (sign != 0) return false;
            sign = last == positive ? 1 : -1;
            text = TrimRight(text.substr(0, text.size() - 1));
        }
    }
    if (text.empty() || text.front() == '+' || text.front() == '-') return false;
    long long total = 0; // whole seconds
    if (text.find(':') != std::string_view::npos) {
        int part[3] = {0, 0, 0};
        int count = 0;
        size_t from = 0;
        for (;;) {
            const size_t colon = text.find(':', from);
            std::string_view piece = text.substr(from, colon == std::string_view::npos ? colon : colon - from);
            // The count is tested first, so a fourth piece is refused before it could be stored
            // beyond part.
            if (count == 3 || piece.empty() || piece.front() == ' ' || !ParseStrictDigits(piece, &part[count]))
                return false;
            ++count;
            if (colon == std::string_view::npos) break;
            from = colon + 1;
        }
        if (count < 2 || part[0] > int(limit) || part[1] > 59 || part[2] > 59) return false;
        total = part[0] * 3600LL + part[1] * 60LL + part[2];
    } else {
        double value = 0;
        // Keeps llround in range; the exact limit is applied to the rounded seconds below. With a
        // limit of 90, 90.0001 rounds to 324000 seconds and passes, while 90.001 gives 324004 and
        // fails.
        if (text.front() == ' ' || !ParseStrictDecimal(text, &value) || !(value <= double(limit) + 1.0))
            return false;
        // Rounding once to whole seconds means that no part can come out as 60: 35.681236 gives
        // 128452, which is 35°40'52".
        total = std::llround(value * 3600.0);
    }
    if (total > static_cast<long long>(limit) * 3600) return false;
    *isPositive = sign >= 0 ? 1 : 0;
    *degrees = unsigned(total / 3600);
    *minutes = unsigned(total / 60 % 60);
    *seconds = unsigned(total % 60);
    return true;
}

// Six decimals are fine enough for ParseAngle to find the same second again: one second is written
// as 0.000278, and 0.000278 * 3600 = 1.0008 rounds to 1. Zero never gets a minus sign.
std::string FormatDegrees(int isPositive, unsigned degrees, unsigned minutes, unsigned seconds)
{
    const long long total = degrees * 3600LL + minutes * 60LL + seconds;
    // Whole millionths, so that no rounding of a double decides a digit.
    const long long micro = (total * 1000000 * 2 + 3600) / (3600 * 2);
    std::string out;
    if (!isPositive && total != 0) out.push_back('-');
    out += std::to_string(micro / 1000000);
    out.push_back('.');
    AppendZeroFilled(out, micro % 1000000, 6);
    return out;
}

// Takes "+09:00" as well as decimal hours: 5.75 is 345 minutes, thus 5:45. The sign is returned
// apart from the hours so that -0:30 keeps it, while a zero offset always counts as plus.
bool ParseUtcOffset(std::string_view text, int maxHours, int* plus, int* hours, int* minutes)
{
    text = Trim(text);
    int sign = 1;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        sign = text.front() == '+' ? 1 : -1;
        text = text.substr(1);
    }
    if (text.empty() || text.front() == ' ' || text.front() == '+' || text.front() == '-') return false;
    int h = 0, m = 0;
    if (const size_t colon = text.find(':'); colon != std::string_view::npos) {
        std::string_view mm = text.substr(colon + 1);
        // Minutes need two characters, so "9:5" is refused instead of being read as either 9:05 or
        // 9:50.
        if (colon == 0 || mm.size() != 2 || !ParseStrictDigits(text.substr(0, colon), &h) ||
            !ParseStrictDigits(mm, &m))
            return false;
    } else {
        double value = 0;
        if (!ParseStrictDecimal(text, &value) || !(value <= double(maxHours) + 1.0)) return false;
        const long long total = std::llround(value * 60.0);
        h = int(total / 60);
        m = int(total % 60);
    }
    if (h > maxHours || m > 59) return false;
    *plus = sign > 0 || (h == 0 && m == 0) ? 1 : 0;
    *hours = h;
    *minutes = m;
    return true;
}

std::string FormatUtcOffset(int plus, int hours, int minutes)
{
    std::string out(1, plus ? '+' : '-');
    AppendZeroFilled(out, hours, 2);
    out.push_back(':');
    AppendZeroFilled(out, minutes, 2);
    return out;
}

} // namespace convart
