/*
 * Compares the sentences ShortSummary builds with expected text, from figures filled in by hand
 * and the two markers. No input is scanned here, so a failure points to the wording or to the
 * choice of what is told, not to the counting.
 */
#include "frontend/short_summary.h"

#include <gtest/gtest.h>
#include <string>

namespace kestrand::testing {
namespace {

// The single LF keeps the line-end sentence the same in all rows, whatever the codes. Counts are
// assigned, not added, so a code listed twice would keep its last count.
TSummaryFigures WithCodes(std::initializer_list<std::pair<unsigned, std::uint64_t>> codes) {
    TSummaryFigures figures;
    figures.Lines = 1;
    figures.Lf = 1;
    for (const auto& [code, count] : codes) {
        figures.Codes[code].Count = count;
    }
    return figures;
}

// In the last row 9 leads with 1,200, 1 and 27 tie at 5 and go by code, and 0, seen once, is the
// fourth and drops out. A lone code gets the shorter "Code:" wording.
TEST(ShortSummaryTest, NamesTheThreeMostFrequentCodesLowerFirstAmongEquals) {
    const std::pair<TSummaryFigures, const char*> cases[] = {
        {WithCodes({}), "1 LF line end. No control codes."},
        {WithCodes({{9, 1}}), "1 LF line end. Code: 9 TAB once."},
        {WithCodes({{27, 2}, {9, 2}}),
         "1 LF line end. Most frequent codes: 9 TAB twice, 27 ESC twice."},
        {WithCodes({{0, 1}, {1, 5}, {9, 1200}, {27, 5}}),
         "1 LF line end. Most frequent codes: 9 TAB 1,200 times, 1 SOH 5 times, 27 ESC 5 "
         "times."},
    };
    for (const auto& [figures, text] : cases) {
        EXPECT_EQ(ShortSummary(figures, "<#", "#>"), text);
    }
}

TEST(ShortSummaryTest, TellsOfMarkersInTheInputAndOfUtf16) {
    // One object gathers figures from step to step, so the order of the expectations matters.
    TSummaryFigures figures;
    EXPECT_EQ(ShortSummary(figures, "<#", "#>"), "Empty file.");
    figures.Lines = 1;
    // The one line counted has no end, hence "No line ends" although Lines is 1.
    figures.LastLineUnterminated = true;
    EXPECT_EQ(ShortSummary(figures, "<#", "#>"), "No line ends. No control codes.");
    figures.Before.Count = 1;
    EXPECT_EQ(ShortSummary(figures, "<#", "#>"),
              "No line ends. No control codes. The input already contains \"<#\" once; other "
              "markers would keep the output unambiguous.");
    figures.After.Count = 3;
    // Both hints are set at once to show that the UTF-16 one is told without the other.
    figures.Hints = {THint::Utf16Le, THint::Utf8OrderMark};
    const std::string text = ShortSummary(figures, "<#", "#>");
    EXPECT_NE(text.find("contains \"<#\" once and \"#>\" 3 times;"), std::string::npos) << text;
    EXPECT_NE(text.find("The input looks like UTF-16LE"), std::string::npos) << text;
    EXPECT_EQ(text.find("byte-order mark"), std::string::npos) << "the byte-order mark is not told";
}

// A binary file's line ends are chance: they are left out, and it is said to look binary.
TEST(ShortSummaryTest, TellsThatABinaryFileLooksBinaryInsteadOfItsLineEnds) {
    TSummaryFigures figures = WithCodes({{0, 40}, {13, 4}});
    // WithCodes has already set one LF, so there are line ends of two kinds that the text must
    // leave out, while CR still counts as a code.
    figures.Cr = 4;
    figures.Hints = {THint::Binary};
    EXPECT_EQ(ShortSummary(figures, "<#", "#>"),
              "Most frequent codes: 0 NUL 40 times, 13 CR 4 times. The input looks binary.");
}

} // namespace
} // namespace kestrand::testing
