#include "feed_in_chunks.h"
#include "reference_summary.h"
#include "reference_transcription.h"
#include "string_sink.h"
#include "transcription/transcriber.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace kestrand::testing {
namespace {

using namespace std::string_literals;

using TVectorWidth = TTranscriber::TVectorWidth;

// Feeds `input` in chunks of `chunkSize` bytes through an engine whose buffer holds
// `bufferSize` bytes, so held-back tails meet both chunk and buffer boundaries.
std::string TranscribeInChunks(const std::string& input, const std::string& before,
                               const std::string& after, std::size_t chunkSize,
                               std::size_t bufferSize = TTranscriber::kDefaultBufferSize) {
    TStringSink sink;
    TTranscriber transcriber(before, after, sink, bufferSize);
    FeedInChunks(transcriber, input, [chunkSize] { return chunkSize; });
    return sink.Bytes;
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
    {"EmptyInputGivesNothing", "", ""},
    {"CrLfLines", "A\r\nB\r\n", "A\r\nB\r\n"},
    {"LfLines", "A\nB", "A\r\nB\r\n"},
    {"CrInsideLineStaysVisible", "A\rB\n", "A<#13#>B\r\n"},
    {"CrAtTheVeryEndStaysVisible", "A\r", "A<#13#>\r\n"},
    {"CrCrLfIsCutOnce", "A\r\r\n", "A<#13#>\r\n"},
    {"CrCrLfAloneIsCutOnce", "\r\r\n", "<#13#>\r\n"},
    {"EmptyLinesAreKept", "\n\n", "\r\n\r\n"},
    {"LoneCrLfIsAnEmptyLine", "\r\n", "\r\n"},
    {"TabAndNul", "x\ty\0z"s, "x<#9#>y<#0#>z\r\n"},
    {"HighControlCodes", "\x1a\x1b\x1f", "<#26#><#27#><#31#>\r\n"},
    {"BytesFrom127UpAreCopied", "\x7f\x80\xff", "\x7f\x80\xff\r\n"},
    {"TypedCrMarkerIsCutToo", "ab<#13#>\n", "ab\r\n"},
    {"TypedCrMarkerAloneLeavesAnEmptyLine", "<#13#>\n", "\r\n"},
    {"CutNeverReachesIntoThePreviousLine", "<#1\n3#>\n", "<#1\r\n3#>\r\n"},
    {"MarkerAssembledFromExpansionAndText",
     "\x01"
     "3\n",
     "\r\n", "3", "3"},
    {"OneCharacterMarkers", "a\tb\r\n", "a[9]b\r\n", "[", "]"},
    {"MarkersHoldingLineBreaks", "\t\r\n", "\n9\r\r\n", "\n", "\r"},
    {"MarkersHoldingNul", "\x01\r\n"s,
     "\0"
     "1\0\r\n"s,
     "\0"s, "\0"s},
    {"LongMarkers", "\r\r\n\t", "<<<<13>>>>\r\n<<<<9>>>>\r\n", "<<<<", ">>>>"},
};

class TranscriberTableTest : public ::testing::TestWithParam<TCase> {};

TEST_P(TranscriberTableTest, GivesTheSameBytesWhateverTheChunkAndBufferSizes) {
    const TCase& c = GetParam();
    EXPECT_EQ(ReferenceTranscription(c.Input, c.Before, c.After), c.Expected)
        << "the reference itself disagrees";
    for (std::size_t chunk = 1; chunk <= std::max<std::size_t>(c.Input.size(), 1); ++chunk) {
        EXPECT_EQ(TranscribeInChunks(c.Input, c.Before, c.After, chunk), c.Expected)
            << "chunks of " << chunk;
        EXPECT_EQ(TranscribeInChunks(c.Input, c.Before, c.After, chunk, 1), c.Expected)
            << "chunks of " << chunk << ", smallest buffer";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TranscriberTableTest, ::testing::ValuesIn(kCases),
                         [](const auto& row) { return std::string(row.param.Name); });

// A CR LF pair ends its line, so a CR marker that only spans it is not cut at the next LF:
// "<13" then CR LF then LF, with the markers "<" and CR LF, is "<13", a line end and an empty
// line. The pair falls on every place of the blocks: before the LF in one block, as the last
// bytes of a block, across two, and across the last block and the bytes after the blocks.
TEST(TranscriberTest, APairEndsTheLineForTheCutWhereverTheBlocksFall) {
    for (const std::size_t after : {100, 200}) {
        for (std::size_t offset = 0; offset < 140; ++offset) {
            const std::string input =
                std::string(offset, 'x') + "<13\r\n\n" + std::string(after, 'y');
            const std::string expected =
                std::string(offset, 'x') + "<13\r\n\r\n" + std::string(after, 'y') + "\r\n";
            ASSERT_EQ(ReferenceTranscription(input, "<", "\r\n"), expected) << "the reference";
            for (const auto width : {TVectorWidth::Widest, TVectorWidth::Baseline}) {
                TStringSink sink;
                TTranscriber transcriber("<", "\r\n", sink, TTranscriber::kDefaultBufferSize,
                                         width);
                transcriber.Feed(input);
                transcriber.Finish();
                EXPECT_EQ(sink.Bytes, expected) << offset << " bytes before, " << after << " after";
            }
        }
    }
}

// Random numbers, and texts drawn mostly from the bytes that matter (LF, CR, digits, marker
// characters).
class TRandomDraws {
public:
    explicit TRandomDraws(unsigned seed) : random_(seed) {}

    std::size_t Pick(std::size_t bound) {
        return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random_);
    }

    std::string Text(std::size_t minLength, std::size_t maxLength) {
        std::string text(minLength + Pick(maxLength - minLength + 1), '\0');
        std::generate(text.begin(), text.end(), [this] { return Byte(); });
        return text;
    }

private:
    char Byte() {
        static const std::string telling = "\n\n\r\r1133<#>[]a\t\0"s;
        return Pick(8) == 0 ? static_cast<char>(Pick(256)) : telling[Pick(telling.size())];
    }

    std::mt19937 random_;
};

// Markers and an input drawn at random, with the reference's answer.
struct TDrawnCase {
    std::string Before;
    std::string After;
    std::string Input;
    std::string Expected;

    TDrawnCase(TRandomDraws& draw, std::size_t longestInput)
        : Before(draw.Text(1, 4)), After(draw.Text(1, 4)), Input(draw.Text(0, longestInput)),
          Expected(ReferenceTranscription(Input, Before, After)) {}
};

// What a pass that counts should find: the codes, their first places and the line ends, as the
// summary's reference finds them.
TMarkedCodes ReferenceMarks(const std::string& input) {
    const TSummaryFigures figures = ReferenceSummary(input, "", "").Figures;
    return {figures.Codes, figures.CrLf, figures.Lf};
}

// The marks in one line, so that a failure shows where they part.
std::string Describe(const TMarkedCodes& marked) {
    std::ostringstream text;
    text << "crlf " << marked.CrLf << ", lf " << marked.Lf;
    for (std::size_t code = 0; code < marked.Codes.size(); ++code) {
        const TTally& tally = marked.Codes[code];
        if (tally.Count > 0 || tally.First.Line > 0) {
            text << " | " << code << " x" << tally.Count << " at " << tally.First.Line << ":"
                 << tally.First.Column;
        }
    }
    return text.str();
}

// Short inputs in short chunks through small buffers: the byte-at-a-time path, with held-back
// tails at every chunk and buffer boundary. Every other round counts the codes too, which must
// not change a byte.
TEST(TranscriberDifferentialTest, MatchesTheReferenceOnRandomInputs) {
    TRandomDraws draw(20261215);
    for (int round = 0; round < 5000; ++round) {
        const TDrawnCase c(draw, 300);
        TStringSink sink;
        TTranscriber transcriber(c.Before, c.After, sink, 1 + draw.Pick(64));
        const bool counting = round % 2 == 1;
        if (counting) {
            transcriber.CountCodes();
        }
        FeedInChunks(transcriber, c.Input, [&] { return 1 + draw.Pick(40); });
        ASSERT_EQ(sink.Bytes, c.Expected) << "round " << round;
        if (counting) {
            ASSERT_EQ(Describe(transcriber.Marked()), Describe(ReferenceMarks(c.Input)))
                << "round " << round;
        }
    }
}

// Long inputs in long chunks through larger buffers: the block path, whose blocks meet chunk
// and buffer boundaries too, with either vector width; every other round counts too.
TEST(TranscriberDifferentialTest, BlockPathMatchesTheReferenceWithEitherVectorWidth) {
    TRandomDraws draw(20261216);
    for (int round = 0; round < 2000; ++round) {
        const TDrawnCase c(draw, 3000);
        const std::size_t bufferSize = 1 + draw.Pick(8192);
        const std::size_t longestChunk = 1 + draw.Pick(1500);
        const auto chunkSeed = static_cast<unsigned>(draw.Pick(1u << 30));

        const bool counting = round % 2 == 1;
        for (const auto width : {TVectorWidth::Widest, TVectorWidth::Baseline}) {
            TStringSink sink;
            TTranscriber transcriber(c.Before, c.After, sink, bufferSize, width);
            if (counting) {
                transcriber.CountCodes();
            }
            TRandomDraws chunkSizes(chunkSeed);
            FeedInChunks(transcriber, c.Input, [&] { return 1 + chunkSizes.Pick(longestChunk); });
            ASSERT_EQ(sink.Bytes, c.Expected)
                << "round " << round << (width == TVectorWidth::Widest ? ", widest" : ", baseline");
            if (counting) {
                ASSERT_EQ(Describe(transcriber.Marked()), Describe(ReferenceMarks(c.Input)))
                    << "round " << round
                    << (width == TVectorWidth::Widest ? ", widest" : ", baseline");
            }
        }
    }
}

} // namespace
} // namespace kestrand::testing
