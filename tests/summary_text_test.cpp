/*
 * Checks the wording of the summary's texts: counts, line-end figures, and names of codes and
 * characters. Each test compares returned text with literals and shares no state with the others,
 * so a change in wording must be matched here.
 */
#include "transcription/summary_text.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace kestrand::testing {
namespace {

TEST(SummaryTextTest, CountsReadAsWords) {
    const std::pair<std::uint64_t, const char*> times[] = {
        {0, "0 times"}, {1, "once"}, {2, "twice"}, {3, "3 times"}, {1234, "1,234 times"}};
    for (const auto& [count, text] : times) {
        EXPECT_EQ(TimesText(count), text) << count;
    }
    // The largest 64-bit value has 20 digits, so its first group holds two, 18, before six groups
    // of three.
    const std::pair<std::uint64_t, const char*> grouped[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {1234567, "1,234,567"},
        {std::numeric_limits<std::uint64_t>::max(), "18,446,744,073,709,551,615"}};
    for (const auto& [number, text] : grouped) {
        EXPECT_EQ(GroupedNumber(number), text) << number;
    }
}

TEST(SummaryTextTest, LineEndsAreToldByKindOneAndMany) {
    struct TLineEnds {
        std::uint64_t CrLf;
        std::uint64_t Lf;
        std::uint64_t Cr;
        const char* Text;
    };
    // Kinds with a zero count are left out, and the plural follows the total: 1, 1 and 1 give
    // "line ends". LF beside another kind adds ": mixed"; 5 CR LF with 2 CR does not.
    const TLineEnds cases[] = {
        {0, 0, 0, "no line ends"},
        {0, 1, 0, "1 LF line end"},
        {2, 0, 0, "2 CR LF line ends"},
        {0, 0, 1, "1 CR line end"},
        {1200, 3, 0, "1,200 CR LF and 3 LF line ends: mixed"},
        {1, 1, 1, "1 CR LF, 1 LF and 1 CR line ends: mixed"},
        {5, 0, 2, "5 CR LF and 2 CR line ends"},
    };
    for (const TLineEnds& c : cases) {
        TSummaryFigures figures;
        figures.CrLf = c.CrLf;
        figures.Lf = c.Lf;
        figures.Cr = c.Cr;
        EXPECT_EQ(LineEndsText(figures), c.Text);
    }
}

TEST(SummaryTextTest, CodesAndCharactersHaveTheirNames) {
    EXPECT_EQ(CodeName(0), "NUL");
    EXPECT_EQ(CodeName(9), "TAB");
    EXPECT_EQ(CodeName(27), "ESC");
    EXPECT_EQ(CodeName(31), "US");
    // Short values are padded to four hex digits.
    EXPECT_EQ(CodePointLabel(0x7F), "U+007F");
    EXPECT_EQ(CodePointLabel(0x200B), "U+200B");
    EXPECT_EQ(CharacterName(0x200B), "ZWSP");
}

} // namespace
} // namespace kestrand::testing
