/*
 * Checks TInputSummary, which is fed an input in pieces, against a simpler reference that gets the
 * whole input at once. SummaryInChunks drives each comparison: it cuts the input, feeds the pieces
 * in order, finishes and returns the figures, while a TFindingList collects the findings reported
 * on the way. Describe turns figures into one line of text, which the table of cases states by
 * hand and the random tests print on a mismatch. The table is tried at every chunk size up to the
 * input's length. TSummaryDraws then supplies random inputs, markers and cuts from a fixed seed,
 * and a last test feeds large chunks.
 */
#include "reference_summary.h"
#include "transcription/input_summary.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace kestrand::testing {
namespace {

using namespace std::string_literals;

// Keeps every finding, or the first `wanted`.
class TFindingList final : public TFindingListener {
public:
    explicit TFindingList(std::size_t wanted = SIZE_MAX) : wanted_(wanted) {}
    // The finding is stored before the answer is given, so the one that reaches the limit is kept.
    // With `wanted` 2 the first call returns true (1 < 2) and the second false (2 < 2). Later
    // calls are not refused here: a summary that went on calling would leave a longer list and
    // fail the comparison.
    bool Take(const TFinding& finding) override {
        Findings.push_back(finding);
        return Findings.size() < wanted_;
    }
    std::vector<TFinding> Findings;

private:
    std::size_t wanted_;
};

// Feeds `input` in chunks of the sizes `nextSize` gives (each at least 1).
template <class TNextSize>
TSummaryFigures SummaryInChunks(std::string_view input, TSummaryOptions options,
                                TNextSize nextSize) {
    TInputSummary summary(std::move(options));
    // An empty input is never fed, only finished. The size may reach past the end, since substr
    // cuts the last piece short: 70 bytes in chunks of 60 give pieces of 60 and 10. A size of 0
    // would loop forever.
    for (std::size_t start = 0; start < input.size();) {
        const std::size_t size = nextSize();
        summary.Feed(input.substr(start, size));
        start += size;
    }
    // Must follow the last piece: whether a final CR stands alone, or a final \xE2\x80 is cut off,
    // is known only once the input has ended.
    summary.Finish();
    return summary.Figures();
}

std::string Describe(const TTally& tally) {
    return " x" + std::to_string(tally.Count) + " at " + std::to_string(tally.First.Line) + ":" +
           std::to_string(tally.First.Column);
}

// The figures in one line, so that a table states them briefly.
std::string Describe(const TSummaryFigures& f) {
    std::ostringstream out;
    out << f.Lines << " lines, crlf " << f.CrLf << ", lf " << f.Lf << ", cr " << f.Cr;
    out << (f.LastLineUnterminated ? ", unterminated" : "") << (f.Mixed() ? ", mixed" : "");
    // The index is the control code itself, printed in decimal: a tab shows as 9, a lone CR as 13.
    // Codes that did not occur are left out, which keeps the expected texts short.
    for (std::size_t code = 0; code < f.Codes.size(); ++code) {
        if (f.Codes[code].Count > 0) {
            out << " | " << code << Describe(f.Codes[code]);
        }
    }
    if (f.Before.Count > 0) {
        out << " | before" << Describe(f.Before);
    }
    if (f.After.Count > 0) {
        out << " | after" << Describe(f.After);
    }
    // Characters runs parallel to kWatchedCharacters, so one index serves both. The cast is needed
    // because C++20 has no output of a char32_t to a narrow stream; the tally is already text and
    // is not affected by the switch to hex.
    for (std::size_t i = 0; i < f.Characters.size(); ++i) {
        if (f.Characters[i].Count > 0) {
            out << " | U+" << std::hex << std::uppercase
                << static_cast<std::uint32_t>(kWatchedCharacters[i]) << std::dec
                << Describe(f.Characters[i]);
        }
    }
    if (f.InvalidUtf8.Count > 0) {
        out << " | invalid" << Describe(f.InvalidUtf8);
    }
    // Hints are printed in the order they were found in the figures, so that order is part of what
    // is compared. A hint not named in the chain falls through to the text for the UTF-8 mark, so
    // a new one needs its own branch.
    for (const THint hint : f.Hints) {
        out << (hint == THint::Utf16Le   ? " | utf-16le"
                : hint == THint::Utf16Be ? " | utf-16be"
                : hint == THint::Utf32Le ? " | utf-32le"
                : hint == THint::Utf32Be ? " | utf-32be"
                : hint == THint::Binary  ? " | binary"
                                         : " | utf-8 bom");
    }
    return out.str();
}

// The markers have defaults so that a case names them only when it needs others. Input is a
// std::string because several cases hold NULs, which survive only in literals with the s suffix.
struct TCase {
    const char* Name;
    std::string Input;
    std::string Expected;
    std::string Before = "<#";
    std::string After = "#>";
};

// GoogleTest finds this by its name and prints a case through it, instead of dumping the raw bytes
// of the struct.
void PrintTo(const TCase& c, std::ostream* os) {
    *os << c.Name;
}

// Columns count bytes from 1, so a second U+FEFF after a three-byte mark and an x stands at 1:5. A
// lone CR is a marked code and ends no line. The two markers are looked for independently: in
// "1213 13", "1" is found at columns 1, 3 and 6 and "13" at 3 and 6, sharing bytes. One marker
// does not overlap itself: "<<" fits twice into five "<". Invalid UTF-8 is counted by the byte, so
// a cut-off \xE2\x80 adds 2.
const std::vector<TCase> kCases = {
    {"Empty", "", "0 lines, crlf 0, lf 0, cr 0"},
    {"CrLf", "a\r\nb\r\n", "2 lines, crlf 2, lf 0, cr 0"},
    {"Lf", "a\nb\n", "2 lines, crlf 0, lf 2, cr 0"},
    {"LoneCrIsMarked", "a\rb\r", "1 lines, crlf 0, lf 0, cr 2, unterminated | 13 x2 at 1:2"},
    {"Mixed", "a\r\nb\nc\r\n", "3 lines, crlf 2, lf 1, cr 0, mixed"},
    {"CrCrLf", "\r\r\n", "1 lines, crlf 1, lf 0, cr 1 | 13 x1 at 1:1"},
    {"LastLineWithoutLf", "a\nbc", "2 lines, crlf 0, lf 1, cr 0, unterminated"},
    {"CodesWithTheirFirstPlace", "ab\tc\n\x01\t\x1b\x1b\n"s + "\0"s,
     "3 lines, crlf 0, lf 2, cr 0, unterminated | 0 x1 at 3:1 | 1 x1 at 2:1 | 9 x2 at 1:3 | "
     "27 x2 at 2:3 | binary"},
    {"CodesPastTheFirstBlocks", std::string(70, 'x') + "\n" + std::string(130, 'y') + "\t\x7",
     "2 lines, crlf 0, lf 1, cr 0, unterminated | 7 x1 at 2:132 | 9 x1 at 2:131"},
    {"Markers", "x<#9#> <# #>\n#>",
     "2 lines, crlf 0, lf 1, cr 0, unterminated | before x2 at 1:2 | "
     "after x3 at 1:5"},
    {"MarkersDoNotOverlap", "<<<<<", "1 lines, crlf 0, lf 0, cr 0, unterminated | before x2 at 1:1",
     "<<", ">"},
    {"DigitsInTheMarkers", "1213 13\n",
     "1 lines, crlf 0, lf 1, cr 0 | before x3 at 1:1 | "
     "after x2 at 1:3",
     "1", "13"},
    {"ControlsInTheMarkers", "\t1\t\n",
     "1 lines, crlf 0, lf 1, cr 0 | 9 x2 at 1:1 | before x2 at "
     "1:1",
     "\t", "\n\n"},
    {"Utf16LeByItsOrderMark",
     "\xFF\xFE"
     "a",
     "1 lines, crlf 0, lf 0, cr 0, unterminated | invalid x2 at 1:1 | utf-16le"},
    {"Utf16LeByItsNuls", "a\0b\0\n\0"s,
     "2 lines, crlf 0, lf 1, cr 0, unterminated | 0 x3 at 1:2 | utf-16le"},
    {"Utf16BeByItsNuls", "\0a\0b"s,
     "1 lines, crlf 0, lf 0, cr 0, unterminated | 0 x2 at 1:1 | "
     "utf-16be"},
    // UTF-32 by its order mark, which begins like UTF-16's, or by NULs at three bytes of four,
    // at least at the two highest in text beyond Latin.
    {"Utf32LeByItsOrderMark", "\xFF\xFE\0\0a\0\0\0"s,
     "1 lines, crlf 0, lf 0, cr 0, unterminated | 0 x5 at 1:3 | invalid x2 at 1:1 | utf-32le"},
    {"Utf32BeByItsNuls", "\0\0\0a\0\0\0b"s,
     "1 lines, crlf 0, lf 0, cr 0, unterminated | 0 x6 at 1:1 | utf-32be"},
    {"Utf32LeBeyondLatinByItsNuls", "\x2d\x4e\0\0\x87\x65\0\0"s,
     "1 lines, crlf 0, lf 0, cr 0, unterminated | 0 x4 at 1:3 | invalid x1 at 1:5 | utf-32le"},
    {"Utf16LeIsNoUtf32", "a\0b\0c\0d\0"s,
     "1 lines, crlf 0, lf 0, cr 0, unterminated | 0 x4 at 1:2 | utf-16le"},
    // Binary by a NUL in the first 8,000 bytes, where no UTF-16 or UTF-32 shows.
    {"NulAfterTheFirst8000BytesIsNoSignOfBinary", std::string(8000, 'x') + "\0"s,
     "1 lines, crlf 0, lf 0, cr 0, unterminated | 0 x1 at 1:8001"},
    {"NulAtTheLastOfThe8000BytesIsBinary", std::string(7999, 'x') + "\0"s,
     "1 lines, crlf 0, lf 0, cr 0, unterminated | 0 x1 at 1:8000 | binary"},
    {"Utf8OrderMarkIsAHintNotACharacter", "\xEF\xBB\xBFx\xEF\xBB\xBF",
     "1 lines, crlf 0, lf 0, cr 0, unterminated | U+FEFF x1 at 1:5 | utf-8 bom"},
    {"HiddenCharacters", "a\x7f\xC2\x85\n\xE2\x80\x8B\xE2\x80\xAE\xE2\x81\xA6\xC2\xA0",
     "2 lines, crlf 0, lf 1, cr 0, unterminated | U+7F x1 at 1:2 | U+85 x1 at 1:3 | "
     "U+A0 x1 at 2:10 | U+200B x1 at 2:1 | U+202E x1 at 2:4 | U+2066 x1 at 2:7"},
    {"OtherCharactersPass", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
     "1 lines, crlf 0, lf 0, cr 0, "
     "unterminated"},
    {"InvalidUtf8", "a\xFF\xE2\x80z\xC0\xAF\xED\xA0\x80\xE2\x80",
     "1 lines, crlf 0, lf 0, cr 0, unterminated | invalid x10 at 1:2"},
};

class InputSummaryTableTest : public ::testing::TestWithParam<TCase> {};

TEST_P(InputSummaryTableTest, IsTheSameWhereverTheReadsAreCut) {
    const TCase& c = GetParam();
    const TReference reference = ReferenceSummary(c.Input, c.Before, c.After);
    // The reference is held to the text written by hand first, so a failure tells whether the
    // reference or the summary went astray.
    EXPECT_EQ(Describe(reference.Figures), c.Expected) << "the reference itself disagrees";
    // Size 1 splits every CRLF, marker and multi-byte character, and the largest size feeds the
    // input whole. The lower bound of 1 gives the empty case its one round.
    for (std::size_t chunk = 1; chunk <= std::max<std::size_t>(c.Input.size(), 1); ++chunk) {
        TFindingList findings;
        const TSummaryFigures figures =
            SummaryInChunks(c.Input, {c.Before, c.After, true, &findings}, [&] { return chunk; });
        EXPECT_EQ(Describe(figures), c.Expected) << "chunks of " << chunk;
        // Compares the figures themselves as well, so the check does not depend on what the text
        // chooses to show.
        EXPECT_EQ(figures, reference.Figures) << "chunks of " << chunk;
        EXPECT_EQ(findings.Findings, reference.Findings) << "chunks of " << chunk;
    }
}

// The names become part of the test names, so each must be unique and made of letters, digits and
// underscores only.
INSTANTIATE_TEST_SUITE_P(Cases, InputSummaryTableTest, ::testing::ValuesIn(kCases),
                         [](const auto& row) { return std::string(row.param.Name); });

TEST(InputSummaryTest, CountsEachWatchedCharacterAtItsPlace) {
    for (std::size_t i = 0; i < kWatchedCharacters.size(); ++i) {
        const char32_t point = kWatchedCharacters[i];
        std::string encoded;
        // Encodes the character as UTF-8 by hand: U+0085 becomes C2 85 and U+200B becomes E2 80
        // 8B. There is no four-byte form, so a watched character from U+10000 up would need
        // another branch.
        if (point < 0x80) {
            encoded = static_cast<char>(point);
        } else if (point < 0x800) {
            encoded = {static_cast<char>(0xC0 | point >> 6),
                       static_cast<char>(0x80 | (point & 0x3F))};
        } else {
            encoded = {static_cast<char>(0xE0 | point >> 12),
                       static_cast<char>(0x80 | (point >> 6 & 0x3F)),
                       static_cast<char>(0x80 | (point & 0x3F))};
        }
        TInputSummary summary;
        // The line before it puts the first occurrence at 2:1 and keeps U+FEFF away from the start
        // of the input, where it would count as an order mark. The second occurrence shows that
        // the count grows while the first place stays.
        summary.Feed("ab\n" + encoded + encoded);
        summary.Finish();
        EXPECT_EQ(summary.Figures().Characters[i], (TTally{2, {2, 1}}))
            << std::hex << static_cast<std::uint32_t>(point);
    }
}

TEST(InputSummaryTest, ListenerGetsTheFirstFindingsItAsksForAndTheCountsGoOn) {
    // The tabs stand at columns 1 and 8, the lone CR at 3, the three bytes of U+200B at 4 to 6,
    // and the codes 2 and 3 at 7 and 9. The closing CRLF is a line end and no finding.
    const std::string input = "\t\x01\r\xE2\x80\x8B\x02\t\x03\r\n";
    TFindingList firstTwo(2);
    TFindingList allButTabs;
    const auto feed = [&](TSummaryOptions options) {
        return SummaryInChunks(input, std::move(options), [] { return 1; });
    };
    const TSummaryFigures counted = feed({"", "", false, &firstTwo});
    // The mask has one bit for each code below 32; clearing bit 9 leaves tabs unreported while the
    // other codes still reach the listener.
    feed({"", "", false, &allButTabs, ~(std::uint32_t{1} << '\t')});

    using enum TFinding::TKind;
    EXPECT_EQ(firstTwo.Findings, (std::vector<TFinding>{{Code, 9, {1, 1}}, {Code, 1, {1, 2}}}));
    // The second tab and the code 3 come after the listener has declined more, so these counts
    // show that counting went on without it.
    EXPECT_EQ(counted.Codes[9].Count, 2u);
    EXPECT_EQ(counted.Codes[3].Count, 1u);
    EXPECT_EQ(counted.Characters, TSummaryFigures().Characters) << "characters not asked for";
    EXPECT_EQ(allButTabs.Findings,
              (std::vector<TFinding>{
                  {Code, 1, {1, 2}}, {Code, 13, {1, 3}}, {Code, 2, {1, 7}}, {Code, 3, {1, 9}}}));
}

// Inputs drawn mostly from the bytes that matter, markers drawn from the same pieces, and the
// sizes of the chunks they come in.
class TSummaryDraws {
public:
    explicit TSummaryDraws(unsigned seed) : random_(seed) {}

    // Gives 0 to bound - 1. The bound must be at least 1, as 0 would wrap around to the largest
    // size.
    std::size_t Pick(std::size_t bound) {
        return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random_);
    }
    std::string Input(int round) {
        std::string input;
        // The counts are of pieces, not bytes, and may be 0, which gives an empty input. Multiples
        // of 50 are tested first because they are multiples of 10 too; the few long inputs keep
        // the whole run short.
        for (std::size_t count = Pick(round % 50 == 0   ? 3000
                                      : round % 10 == 0 ? 600
                                                        : 80);
             count > 0; --count) {
            input += Pick(10) == 0 ? std::string(1 + Pick(70), 'x') : Piece();
        }
        return input;
    }
    // Never empty, since no piece is, whereas After is empty about one time in four.
    std::string Before() { return Piece() + (Pick(2) ? "#" : ""); }
    std::string After() { return Pick(4) == 0 ? "" : Piece(); }
    // Chunk sizes from 1 to a longest drawn once per input, repeatable for every setting.
    auto ChunkSizes() {
        const std::size_t longest = 1 + Pick(200);
        // The lambda owns its generator, so every copy of it starts the same sequence of sizes
        // afresh.
        return [longest, sizes = std::mt19937(static_cast<unsigned>(Pick(1U << 30)))]() mutable {
            return 1 + std::uniform_int_distribution<std::size_t>(0, longest - 1)(sizes);
        };
    }

private:
    const std::string& Piece() {
        // Neighbours join into new things: "\r" and "\n" make a CRLF, "<" and "#" a marker, and
        // the cut-off "\xE2\x80" followed by "\x80" a valid character. The s suffix keeps the NULs
        // in the pieces that hold them.
        static const std::vector<std::string> pieces = {
            "\n", "\r", "\r\n", "\t", "\0"s, "\x1b", "<", "#", ">", "<#", "#>", "1", "a", "\x7f",
            "\xC2\x85", "\xC2\xA0", "\xE2\x80\x8B", "\xE2\x80", "\xEF\xBB\xBF", "\x80", "\xFF",
            "\xF0\x9F\x98\x80", "\xF0\x9F", "\xE2\x81\xA9", "\xC3\xA9",
            // overlong, a surrogate, past U+10FFFF
            "\xC0\xAF", "\xE0\x9F\xBF", "\xED\xA0\x80", "\xF0\x8F\xBF\xBF", "\xF4\x90\x80\x80", " ",
            // every code: once all are placed, the codes after them are only counted
            "\0\x01\x02\x03\x04\x05\x06\x07\x08\t\n\x0b\x0c\r\x0e\x0f\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f"s};
        return pieces[Pick(pieces.size())];
    }

    // All draws share this one generator, so adding, removing or reordering a draw changes every
    // input after it.
    std::mt19937 random_;
};

// Random inputs cut at random, against the reference, with either vector width.
TEST(InputSummaryDifferentialTest, MatchesTheReferenceOnRandomInputs) {
    TSummaryDraws draw(20261215);
    for (int round = 0; round < 3000; ++round) {
        const std::string input = draw.Input(round);
        const std::string before = draw.Before();
        const std::string after = draw.After();
        const TReference reference = ReferenceSummary(input, before, after);
        // Passed by value below, so all four settings see the same cuts and differ only in vector
        // width and listener.
        const auto chunkSizes = draw.ChunkSizes();
        // Without a listener, what only needs counting takes a shorter way.
        for (const auto& [widest, listened] : {std::pair{true, true}, std::pair{false, true},
                                               std::pair{true, false}, std::pair{false, false}}) {
            TFindingList findings;
            const TSummaryFigures figures = SummaryInChunks(
                input, {before, after, true, listened ? &findings : nullptr, ~0U, widest},
                chunkSizes);
            // The text comes first because it is readable. ASSERT ends the test at the first
            // mismatch, and the round number is enough to find the same input again.
            ASSERT_EQ(Describe(figures), Describe(reference.Figures))
                << "round " << round << (widest ? ", widest" : ", baseline")
                << (listened ? "" : ", no listener");
            ASSERT_EQ(figures, reference.Figures) << "round " << round;
            if (listened) {
                ASSERT_EQ(findings.Findings, reference.Findings) << "round " << round;
            }
        }
    }
}

// The settings --check uses, against the reference filtered the same way: characters looked for
// or not, codes allowed (not listened for), and a listener that stops after the first few
// findings, from which on the summary only counts.
TEST(InputSummaryDifferentialTest, MatchesTheReferenceWithTheSettingsOfACheck) {
    TSummaryDraws draw(20261218);
    for (int round = 0; round < 3000; ++round) {
        const std::string input = draw.Input(round);
        const std::string before = draw.Pick(2) ? draw.Before() : "";
        const std::string after = before.empty() ? "" : draw.After();
        std::uint32_t listened = ~0U;
        // Takes out up to three codes; the same one may be drawn twice, which then removes fewer.
        for (std::size_t allowed = draw.Pick(4); allowed > 0; --allowed) {
            listened &= ~(1U << draw.Pick(32));
        }
        const std::size_t wanted = draw.Pick(3) == 0 ? SIZE_MAX : 1 + draw.Pick(20);
        const bool characters = draw.Pick(2) != 0;
        const bool widest = draw.Pick(2) != 0;
        const TCodeCounting counting =
            draw.Pick(2) != 0 ? TCodeCounting::Each : TCodeCounting::Total;
        TFindingList findings(wanted);
        // Holds a pointer to `findings`, which must outlive the summary. SummaryInChunks takes the
        // options by value, so the same set serves the reference and the summary.
        const TSummaryOptions options{before,   after,  characters, &findings,
                                      listened, widest, counting};
        const TReference expected =
            FilteredReference(ReferenceSummary(input, before, after), options, wanted);
        const TSummaryFigures figures = SummaryInChunks(input, options, draw.ChunkSizes());
        ASSERT_EQ(Describe(figures), Describe(expected.Figures))
            << "round " << round << (characters ? "" : ", no characters")
            << (counting == TCodeCounting::Each ? "" : ", the total of the codes");
        ASSERT_EQ(figures, expected.Figures) << "round " << round;
        // Also fails if the summary reports anything after the listener has returned false, as the
        // list would then be longer than expected.
        ASSERT_EQ(findings.Findings, expected.Findings)
            << "round " << round << ", " << wanted << " wanted";
    }
}

// Chunks as large as the input's reads, whose counts outgrow what a vector lane holds.
TEST(InputSummaryDifferentialTest, MatchesTheReferenceOnLargeChunks) {
    std::string input;
    for (int line = 0; line < 600; ++line) { // a line end in the same lane of every block
        // 62 and 2 make 64 bytes, so each CR and LF falls at the same offset within its 64 bytes,
        // 600 times over, more than the 255 a single byte can count.
        input += std::string(62, 'x') + "\r\n";
    }
    // Runs of nothing but what the lanes count: every byte of a block, and so every vector of
    // it, adds to the same lanes.
    for (const char* run : {"\n", "\t", "\r", "\r\n"}) {
        for (int i = 0; i < 20000; ++i) {
            input += run;
        }
    }
    for (int line = 0; line < 20000; ++line) {
        input += line % 7 == 0 ? "a\tb\n" : line % 11 == 0 ? "\x01c\r" : "text\tmore\r\n";
    }
    const TReference reference = ReferenceSummary(input, "<#", "#>");
    for (const bool widest : {true, false}) {
        // The whole input at once, then a large chunk that still cuts it, then 4097, one more than
        // a multiple of 64, so that each cut falls one byte further along within a block.
        for (const std::size_t chunk : {input.size(), std::size_t{256} * 1024, std::size_t{4097}}) {
            const TSummaryFigures figures = SummaryInChunks(
                input, {"<#", "#>", true, nullptr, ~0U, widest}, [&] { return chunk; });
            EXPECT_EQ(figures, reference.Figures)
                << "chunks of " << chunk << (widest ? "" : ", baseline");
        }
    }
}

} // namespace
} // namespace kestrand::testing
