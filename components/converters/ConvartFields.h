// Reading and writing the fields of the foreign formats: numbers in fixed
// columns, trimmed and cut texts, hours split into hours and minutes. None of
// it depends on the C locale, so a host that sets one cannot change a file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace convart {

// Decimal integer: leading blanks skipped, stops at the first non-digit,
// no digits read as 0. Saturates instead of overflowing.
int ParseDigits(std::string_view field);
// As ParseDigits, with an optional sign before the digits.
int ParseInteger(std::string_view field);
// Decimal fraction with optional sign ("-3.5", "+09.00", " 139.745"); 0 when
// nothing parses.
double ParseDecimal(std::string_view field);

// Strict forms for fixed columns that must hold a number and nothing else:
// leading blanks, then at least one digit (ParseStrictDecimal: an optional
// sign, digits and an optional fraction), up to the end of the field.
bool ParseStrictDigits(std::string_view field, int* value);
bool ParseStrictDecimal(std::string_view field, double* value);

// Splits a time difference in hours into sign, whole hours and whole minutes
// (truncated). Tolerates the last-bit error of values written as
// hours + minutes / 60, which would otherwise lose a minute.
void SplitHours(double value, int* plus, int* hours, int* minutes);

// White space of the line formats.
inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
std::string_view TrimLeft(std::string_view text);
std::string_view TrimRight(std::string_view text);
std::string_view Trim(std::string_view text);

// At most size bytes of a Shift-JIS text, never ending in half a character.
std::string_view CutText(std::string_view text, size_t size);
// The part of a text before its first zero byte.
std::string_view UpToZero(std::string_view text);

// value with the given number of decimals, right-aligned in width columns
// (zero-filled when zeroFill); as printf's "%*.*f" and "%0*.*f" in the C locale.
std::string FormatFixed(double value, int decimals, int width, bool zeroFill);
// Appends value as at least digits decimal digits, zero-filled ("%0*d").
void AppendZeroFilled(std::string& out, long long value, int digits);

// An angle as decimal degrees ("35.654", "-139.745") or as D:M:S or D:M
// ("35:39:14"), with an optional sign before it or a hemisphere letter after
// it ("35.6581N", "139:44:30 E"; positive/negative, either case), never both.
// Rounded to whole seconds; false when it does not parse or exceeds limit
// degrees.
bool ParseAngle(std::string_view text, unsigned limit, char positive, char negative, int* isPositive,
                unsigned* degrees, unsigned* minutes, unsigned* seconds);
// The angle as signed decimal degrees with six decimals, enough to give the
// whole seconds back ("-139.745000"); no sign for zero.
std::string FormatDegrees(int isPositive, unsigned degrees, unsigned minutes, unsigned seconds);
// A time difference as "+09:00", "-3:30", "+9" or decimal hours "5.75";
// false when it does not parse, the hours exceed maxHours or the minutes 59.
bool ParseUtcOffset(std::string_view text, int maxHours, int* plus, int* hours, int* minutes);
// "+09:00", "-03:30".
std::string FormatUtcOffset(int plus, int hours, int minutes);

} // namespace convart
