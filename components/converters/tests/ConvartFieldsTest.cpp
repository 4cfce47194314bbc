/*
 * Checks the small helpers that the line formats share, each against a table of inputs and
 * expected results: reading numbers, splitting hours, cutting Shift-JIS text, formatting without
 * printf, and telling folder, end and site lines apart. The tests touch no files and share no
 * state, so they can run in any order. SCOPED_TRACE or a streamed value names the failing row,
 * since the loops go on after a mismatch.
 */
#include "components/converters/ConvartFields.h"
#include "components/converters/FolderOutline.h"

#include <cstdio>
#include <gtest/gtest.h>

using namespace convart;

TEST(ConvartFields, NumbersReadAsTheFormatsWriteThem)
{
    // One text goes through all three readers. ParseDigits knows no sign, so "-12" gives 0 where
    // ParseInteger gives -12; both stop at the first other character ("007x9" is 7) and hold
    // 99999999999 at 2147483647, while ParseDecimal keeps it whole.
    struct Case {
        const char* text;
        int digits, integer;
        double decimal;
    } cases[] = {
        {"  42", 42, 42, 42},     {"007x9", 7, 7, 7},   {"", 0, 0, 0},           {"-12", 0, -12, -12},
        {"+09.50", 0, 9, 9.5},    {" 139.745", 139, 139, 139.745}, {"-3.5\0\0", 0, -3, -3.5},
        {"99999999999", 2147483647, 2147483647, 99999999999.0},   {"abc", 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseDigits(c.text), c.digits);
        EXPECT_EQ(ParseInteger(c.text), c.integer);
        EXPECT_DOUBLE_EQ(ParseDecimal(c.text), c.decimal);
    }
}

// The sign travels apart from the size: -3.5 is plus 0, 3 hours, 30 minutes. Zero counts as plus,
// and 1e300 is held at 1000000 hours.
TEST(ConvartFields, HoursSplitIntoSignHoursAndTruncatedMinutes)
{
    // The double nearest to 1/60, written out so that the products below carry the same rounding
    // as a file's reader would meet.
    constexpr double kOneSixtieth = 0.016666666666666666;
    struct Case {
        double value;
        int plus, hours, minutes;
    } cases[] = {
        {-3.5, 0, 3, 30},
        {9, 1, 9, 0},
        {0, 1, 0, 0},
        {5.75, 1, 5, 45},
        {9.99, 1, 9, 59},
        // Written as hours + minutes / 60, these land a hair below the minute.
        {45 * kOneSixtieth, 1, 0, 45},
        {-(0 + 59 * kOneSixtieth), 0, 0, 59},
        {1e300, 1, 1000000, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // Starting from -1, which no row expects, shows an output that SplitHours left unset.
        int plus = -1, hours = -1, minutes = -1;
        SplitHours(c.value, &plus, &hours, &minutes);
        EXPECT_EQ(plus, c.plus);
        EXPECT_EQ(hours, c.hours);
        EXPECT_EQ(minutes, c.minutes);
    }
    // Goes through every minute of an hour, since which products fall just under the whole minute
    // depends on m. Truncation alone would turn such an m into m - 1, yet 9.99 must still give 59
    // and not round up.
    for (int m = 0; m < 60; ++m) {
        int plus, hours, minutes;
        SplitHours(m * kOneSixtieth, &plus, &hours, &minutes);
        EXPECT_EQ(minutes, m);
    }
}

TEST(ConvartFields, TextsAreCutOnCharacterBoundaries)
{
    const std::string kanji = "\x8A\xCF\x91\xAA"; // two double-byte characters
    // Three bytes would end on 0x91, the first half of the second character, so the cut falls back
    // to two.
    EXPECT_EQ(CutText(kanji, 3), "\x8A\xCF");
    EXPECT_EQ(CutText("a" + kanji, 4), "a\x8A\xCF");
    EXPECT_EQ(CutText("abc", 2), "ab");
    EXPECT_EQ(CutText("abc", 5), "abc");
    EXPECT_EQ(Trim("  a b \r\t"), "a b");
    // The length 5 is given outright because a view made from the bare literal would already end
    // at the zero.
    EXPECT_EQ(UpToZero(std::string_view("ab\0cd", 5)), "ab");
}

TEST(ConvartFields, FixedFormattingMatchesPrintfInTheCLocale)
{
    struct Case {
        double value;
        int decimals, width;
        bool zero;
        // Must say the same as decimals, width and zero in its row, as snprintf makes the expected
        // text from it. 123.4567 shows that the width is only a minimum: %05.2f gives the six
        // characters 123.46.
        const char* format;
    } cases[] = {
        {139.745, 3, 7, false, "%7.3f"}, {5.2, 3, 7, false, "%7.3f"},  {35.6538888, 3, 6, false, "%6.3f"},
        {9.0, 2, 5, true, "%05.2f"},     {3.5, 2, 5, true, "%05.2f"},  {12.75, 2, 5, true, "%05.2f"},
        {180.0, 3, 7, false, "%7.3f"},   {0.0005, 3, 7, false, "%7.3f"}, {123.4567, 2, 5, true, "%05.2f"},
    };
    for (const auto& c : cases) {
        char expected[64];
        std::snprintf(expected, sizeof expected, c.format, c.value);
        EXPECT_EQ(FormatFixed(c.value, c.decimals, c.width, c.zero), expected) << c.format << ' ' << c.value;
    }
    std::string out;
    // Filled to 3, 7 gives 007; 1234 is wider than 2 and stays whole; -5 filled to 5 gives -0005,
    // the sign counted in the width.
    AppendZeroFilled(out, 7, 3);
    AppendZeroFilled(out, 1234, 2);
    AppendZeroFilled(out, -5, 5);
    EXPECT_EQ(out, "0071234-0005");
}

// A folder's level is its number of @ signs less one, so @@@ is level 2. The sign counts only at
// the start of the line after blanks: a@b is a site.
TEST(FolderOutline, LinesClassifyAfterLeadingBlanks)
{
    struct Case {
        const char* line;
        CFolderOutline::Kind kind;
        int level;
        const char* rest;
    } cases[] = {
        {"@A", CFolderOutline::kFolder, 0, "A"},     {"  @@@B c", CFolderOutline::kFolder, 2, "B c"},
        {"#", CFolderOutline::kEnd, 0, ""},          {" \t# trailing", CFolderOutline::kEnd, 0, ""},
        {"Tokyo", CFolderOutline::kSite, 0, "Tokyo"}, {"a@b", CFolderOutline::kSite, 0, "a@b"},
    };
    for (const auto& c : cases) {
        auto line = CFolderOutline::Classify(c.line);
        EXPECT_EQ(line.kind, c.kind) << c.line;
        if (c.kind != CFolderOutline::kEnd) {
            EXPECT_EQ(line.rest, c.rest) << c.line;
        }
        if (c.kind == CFolderOutline::kFolder) {
            EXPECT_EQ(line.level, c.level) << c.line;
        }
    }
    CFolderOutline reader;
    reader.Apply(CFolderOutline::Classify("@@@x"));
    EXPECT_EQ(reader.Level(), 2);
    // Five end lines are more than the three levels that @@@ stands for, so the surplus ones have
    // nothing left to close.
    for (int i = 0; i < 5; ++i) reader.Apply(CFolderOutline::Classify("#"));
    EXPECT_EQ(reader.Level(), CFolderOutline::kNone) << "surplus end lines never go below the target";
    EXPECT_EQ(CFolderOutline::FolderLine(1, "B"), "@@B");
}
