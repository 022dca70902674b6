#include "transcription/input_summary.h"
#include "transcription/utf8.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace kestrand::testing {
namespace {

using namespace std::string_literals;

// The summary as plainly as it can be made: the whole input in memory, one byte at a time,
// with every finding listed.
struct TReference {
    TSummaryFigures Figures;
    std::vector<TFinding> Findings;
};

TReference ReferenceSummary(std::string_view input, const std::string& before,
                            const std::string& after) {
    TReference reference;
    TSummaryFigures& figures = reference.Figures;
    const auto found = [&](TTally& tally, TFinding finding) {
        if (tally.Count++ == 0) {
            tally.First = finding.Place;
        }
        reference.Findings.push_back(finding);
    };
    std::uint64_t line = 1;
    std::uint64_t column = 1;
    std::size_t beforeFree = 0;
    std::size_t afterFree = 0;
    std::size_t decodedUntil = 0;
    std::size_t nulsAtEven = 0;
    std::size_t nulsAtOdd = 0;
    for (std::size_t i = 0; i < input.size(); ++i, ++column) {
        const TPlace place{line, column};
        for (auto [marker, free, tally] : {std::tuple{&before, &beforeFree, &figures.Before},
                                           std::tuple{&after, &afterFree, &figures.After}}) {
            if (!marker->empty() && i >= *free && input.substr(i).starts_with(*marker)) {
                if (tally->Count++ == 0) {
                    tally->First = place;
                }
                *free = i + marker->size();
            }
        }
        const auto byte = static_cast<unsigned char>(input[i]);
        const bool crBeforeLf = byte == '\r' && i + 1 < input.size() && input[i + 1] == '\n';
        if (byte == '\n') {
            ++(i > 0 && input[i - 1] == '\r' ? figures.CrLf : figures.Lf);
            ++line;
            column = 0;
        } else if (byte < 32 && !crBeforeLf) {
            if (byte == '\r') {
                ++figures.Cr;
            }
            if (byte == 0 && i < 4096) {
                ++(i % 2 == 0 ? nulsAtEven : nulsAtOdd);
            }
            found(figures.Codes[byte], {TFinding::TKind::Code, byte, place});
        } else if (byte >= 127 && i >= decodedUntil) {
            const std::string_view rest = input.substr(i, 4);
            const std::size_t length = byte == 127 ? 1 : Utf8CharacterLength(rest);
            decodedUntil = i + std::max<std::size_t>(length, 1);
            char32_t point = byte;
            if (length == 0) {
                found(figures.InvalidUtf8, {TFinding::TKind::InvalidUtf8, byte, place});
                continue;
            }
            if (length > 1) {
                point = static_cast<unsigned char>(rest[0]) & (0x7F >> length);
                for (std::size_t k = 1; k < length; ++k) {
                    point = point << 6 | (static_cast<unsigned char>(rest[k]) & 0x3F);
                }
            }
            const int index = WatchedIndex(point);
            if (index >= 0 && !(point == 0xFEFF && i == 0)) {
                found(figures.Characters[static_cast<std::size_t>(index)],
                      {TFinding::TKind::Character, point, place});
            }
        }
    }
    figures.LastLineUnterminated = !input.empty() && input.back() != '\n';
    figures.Lines = figures.CrLf + figures.Lf + (figures.LastLineUnterminated ? 1 : 0);
    const std::size_t sample = std::min<std::size_t>(input.size(), 4096);
    if (input.starts_with("\xFF\xFE") ||
        (sample >= 4 && nulsAtEven == 0 && 2 * nulsAtOdd >= sample / 2)) {
        figures.Hints.push_back(THint::Utf16Le);
    } else if (input.starts_with("\xFE\xFF") ||
               (sample >= 4 && nulsAtOdd == 0 && 2 * nulsAtEven >= sample - sample / 2)) {
        figures.Hints.push_back(THint::Utf16Be);
    }
    if (input.starts_with("\xEF\xBB\xBF")) {
        figures.Hints.push_back(THint::Utf8OrderMark);
    }
    return reference;
}

// Keeps every finding, or the first `wanted`.
class TFindingList final : public TFindingListener {
public:
    explicit TFindingList(std::size_t wanted = SIZE_MAX) : wanted_(wanted) {}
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
    for (std::size_t start = 0; start < input.size();) {
        const std::size_t size = nextSize();
        summary.Feed(input.substr(start, size));
        start += size;
    }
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
    for (const THint hint : f.Hints) {
        out << (hint == THint::Utf16Le   ? " | utf-16le"
                : hint == THint::Utf16Be ? " | utf-16be"
                                         : " | utf-8 bom");
    }
    return out.str();
}

struct TCase {
    const char* Name;
    std::string Input;
    std::string Expected;
    std::string Before = "<#";
    std::string After = "#>";
};

void PrintTo(const TCase& c, std::ostream* os) {
    *os << c.Name;
}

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
     "27 x2 at 2:3"},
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
    EXPECT_EQ(Describe(reference.Figures), c.Expected) << "the reference itself disagrees";
    for (std::size_t chunk = 1; chunk <= std::max<std::size_t>(c.Input.size(), 1); ++chunk) {
        TFindingList findings;
        const TSummaryFigures figures =
            SummaryInChunks(c.Input, {c.Before, c.After, true, &findings}, [&] { return chunk; });
        EXPECT_EQ(Describe(figures), c.Expected) << "chunks of " << chunk;
        EXPECT_EQ(figures, reference.Figures) << "chunks of " << chunk;
        EXPECT_EQ(findings.Findings, reference.Findings) << "chunks of " << chunk;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, InputSummaryTableTest, ::testing::ValuesIn(kCases),
                         [](const auto& row) { return std::string(row.param.Name); });

TEST(InputSummaryTest, CountsEachWatchedCharacterAtItsPlace) {
    for (std::size_t i = 0; i < kWatchedCharacters.size(); ++i) {
        const char32_t point = kWatchedCharacters[i];
        std::string encoded;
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
        summary.Feed("ab\n" + encoded + encoded);
        summary.Finish();
        EXPECT_EQ(summary.Figures().Characters[i], (TTally{2, {2, 1}}))
            << std::hex << static_cast<std::uint32_t>(point);
    }
}

TEST(InputSummaryTest, ListenerGetsTheFirstFindingsItAsksForAndTheCountsGoOn) {
    const std::string input = "\t\x01\r\xE2\x80\x8B\x02\t\x03\r\n";
    TFindingList firstTwo(2);
    TFindingList allButTabs;
    const auto feed = [&](TSummaryOptions options) {
        return SummaryInChunks(input, std::move(options), [] { return 1; });
    };
    const TSummaryFigures counted = feed({"", "", false, &firstTwo});
    feed({"", "", false, &allButTabs, ~(std::uint32_t{1} << '\t')});

    using enum TFinding::TKind;
    EXPECT_EQ(firstTwo.Findings, (std::vector<TFinding>{{Code, 9, {1, 1}}, {Code, 1, {1, 2}}}));
    EXPECT_EQ(counted.Codes[9].Count, 2u);
    EXPECT_EQ(counted.Codes[3].Count, 1u);
    EXPECT_EQ(counted.Characters, TSummaryFigures().Characters) << "characters not asked for";
    EXPECT_EQ(allButTabs.Findings,
              (std::vector<TFinding>{
                  {Code, 1, {1, 2}}, {Code, 13, {1, 3}}, {Code, 2, {1, 7}}, {Code, 3, {1, 9}}}));
}

// Random inputs drawn mostly from the bytes that matter, cut at random, against the reference,
// with either vector width.
TEST(InputSummaryDifferentialTest, MatchesTheReferenceOnRandomInputs) {
    std::mt19937 random(20261215);
    const auto pick = [&](std::size_t bound) {
        return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random);
    };
    const std::vector<std::string> pieces = {
        "\n", "\r", "\r\n", "\t", "\0"s, "\x1b", "<", "#", ">", "<#", "#>", "1", "a", "\x7f",
        "\xC2\x85", "\xC2\xA0", "\xE2\x80\x8B", "\xE2\x80", "\xEF\xBB\xBF", "\x80", "\xFF",
        "\xF0\x9F\x98\x80", "\xF0\x9F", "\xE2\x81\xA9", "\xC3\xA9",
        // overlong, a surrogate, past U+10FFFF
        "\xC0\xAF", "\xE0\x9F\xBF", "\xED\xA0\x80", "\xF0\x8F\xBF\xBF", "\xF4\x90\x80\x80", " ",
        // every code: once all are placed, the codes after them are only counted
        "\0\x01\x02\x03\x04\x05\x06\x07\x08\t\n\x0b\x0c\r\x0e\x0f\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f"s};
    for (int round = 0; round < 3000; ++round) {
        std::string input;
        for (std::size_t count = pick(round % 50 == 0   ? 3000
                                      : round % 10 == 0 ? 600
                                                        : 80);
             count > 0; --count) {
            input += pick(10) == 0 ? std::string(1 + pick(70), 'x') : pieces[pick(pieces.size())];
        }
        const std::string before = pieces[pick(pieces.size())] + (pick(2) ? "#" : "");
        const std::string after = pick(4) == 0 ? "" : pieces[pick(pieces.size())];
        const TReference reference = ReferenceSummary(input, before, after);
        const std::size_t longest = 1 + pick(200);
        const auto chunkSeed = static_cast<unsigned>(pick(1U << 30));
        // Without a listener, what only needs counting takes a shorter way.
        for (const auto& [widest, listened] : {std::pair{true, true}, std::pair{false, true},
                                               std::pair{true, false}, std::pair{false, false}}) {
            TFindingList findings;
            std::mt19937 chunkSizes(chunkSeed);
            const TSummaryFigures figures = SummaryInChunks(
                input, {before, after, true, listened ? &findings : nullptr, ~0U, widest}, [&] {
                    return 1 +
                           std::uniform_int_distribution<std::size_t>(0, longest - 1)(chunkSizes);
                });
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

// Chunks as large as the input's reads, whose counts outgrow what a vector lane holds.
TEST(InputSummaryDifferentialTest, MatchesTheReferenceOnLargeChunks) {
    std::string input;
    for (int line = 0; line < 600; ++line) { // a line end in the same lane of every block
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
