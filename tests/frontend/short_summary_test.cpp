#include "frontend/short_summary.h"

#include <gtest/gtest.h>
#include <string>

namespace kestrand::testing {
namespace {

TSummaryFigures WithCodes(std::initializer_list<std::pair<unsigned, std::uint64_t>> codes) {
    TSummaryFigures figures;
    figures.Lf = 1;
    for (const auto& [code, count] : codes) {
        figures.Codes[code].Count = count;
    }
    return figures;
}

TEST(ShortSummaryTest, NamesTheThreeMostFrequentCodesLowerFirstAmongEquals) {
    const std::pair<TSummaryFigures, const char*> cases[] = {
        {WithCodes({}), "1 LF line end."},
        {WithCodes({{9, 1}}), "1 LF line end. Most frequent codes: 9 TAB once."},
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
    TSummaryFigures figures;
    EXPECT_EQ(ShortSummary(figures, "<#", "#>"), "No line ends.");
    figures.Before.Count = 1;
    EXPECT_EQ(ShortSummary(figures, "<#", "#>"),
              "No line ends. The input already contains \"<#\" once; other markers would keep "
              "the output unambiguous.");
    figures.After.Count = 3;
    figures.Hints = {THint::Utf16Le, THint::Utf8OrderMark};
    const std::string text = ShortSummary(figures, "<#", "#>");
    EXPECT_NE(text.find("contains \"<#\" once and \"#>\" 3 times;"), std::string::npos) << text;
    EXPECT_NE(text.find("The input looks like UTF-16LE"), std::string::npos) << text;
    EXPECT_EQ(text.find("byte-order mark"), std::string::npos) << "the byte-order mark is not told";
}

} // namespace
} // namespace kestrand::testing
