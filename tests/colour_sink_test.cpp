/*
 * Tests the sink that puts colour sequences around the codes in transcribed text.
 * ReferenceTranscription makes the text to colour, and Coloured feeds it to a TColourSink in
 * pieces and returns what the sink hands on. One test compares fixed cases at every piece size;
 * the other draws random text and markers and checks that taking the colour out again gives back
 * the plain text.
 */
#include "cli/colour_sink.h"
#include "reference_transcription.h"
#include "string_sink.h"

#include <gtest/gtest.h>
#include <random>
#include <string>

namespace kestrand::testing {
namespace {

// What the sink hands on when the transcribed bytes arrive in pieces of `piece` bytes.
std::string Coloured(const std::string& transcribed, const std::string& before,
                     const std::string& after, std::size_t piece) {
    TStringSink out;
    TColourSink colour(before, after, out);
    // A piece of 0 would never end this loop. substr cuts the last piece down to what is left.
    for (std::size_t at = 0; at < transcribed.size(); at += piece) {
        colour.Write(std::string_view(transcribed).substr(at, piece));
    }
    // Has to come before the bytes are read. Only the closing marker proves a code, yet the colour
    // goes before the opening one, so an unfinished `<#9` at the end of a piece has to be held
    // back until more arrives or the text ends.
    colour.Finish();
    return out.Bytes;
}

std::string WithoutColour(std::string text) {
    for (const std::string_view sequence : {TColourSink::kColour, TColourSink::kReset}) {
        for (auto at = text.find(sequence); at != std::string::npos; at = text.find(sequence)) {
            text.erase(at, sequence.size());
        }
    }
    return text;
}

struct TColourCase {
    const char* Name;
    std::string Input;
    std::string Before;
    std::string After;
    std::string Expected; // C marks kColour, R kReset
};

void PrintTo(const TColourCase& c, std::ostream* os) {
    *os << c.Name;
}

// In TabAndCr the lone CR becomes a code while CR LF stays a line end. In OneCharacterMarkers the
// typed `[9]` is coloured like the real tab, as the two read the same. The last row stays plain:
// 10 is the line feed, which ends a line instead, 05 has a leading zero, 32 is past the last code,
// 31, and `<#9` is not closed.
const std::vector<TColourCase> kColourCases = {
    {"TabAndCr", "a\tb\rc\r\n", "<#", "#>", "aC<#9#>RbC<#13#>Rc\r\n"},
    {"TwoDigitsAndNul", std::string("\x1f\0", 2), "<#", "#>", "C<#31#>RC<#0#>R\r\n"},
    {"DigitsInTheMarkers", "\x01\x0b", "3", "#", "C31#RC311#R\r\n"},
    {"OneCharacterMarkers", "\t[9]", "[", "]", "C[9]RC[9]R\r\n"},
    {"TextThatOnlyLooksLikeACode", "<#10#><#05#><#32#><#9", "<#", "#>",
     "<#10#><#05#><#32#><#9\r\n"},
};

class ColourSinkTest : public ::testing::TestWithParam<TColourCase> {};

TEST_P(ColourSinkTest, WrapsEachCodeWhateverThePieces) {
    const TColourCase& c = GetParam();
    std::string expected;
    // Every capital C or R is replaced, so a case cannot have these letters in its text.
    for (const char ch : c.Expected) {
        expected += ch == 'C'   ? std::string(TColourSink::kColour)
                    : ch == 'R' ? std::string(TColourSink::kReset)
                                : std::string(1, ch);
    }
    const std::string transcribed = ReferenceTranscription(c.Input, c.Before, c.After);
    for (std::size_t piece = 1; piece <= transcribed.size(); ++piece) {
        EXPECT_EQ(Coloured(transcribed, c.Before, c.After, piece), expected) << piece;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ColourSinkTest, ::testing::ValuesIn(kColourCases),
                         [](const auto& row) { return std::string(row.param.Name); });

// Over random inputs, markers and pieces, colour adds its sequences and changes nothing else,
// and it colours at least every control byte the text keeps visible.
TEST(ColourSinkRandomTest, AddsNothingButColour) {
    std::mt19937 random(20261215);
    // The length 17 takes in the literal's closing NUL, so NUL is drawn too.
    const std::string alphabet = std::string("ab<#>[]0139\t\r\n\x01\x1f", 17);
    auto text = [&](std::size_t most) {
        std::string drawn(random() % (most + 1), ' ');
        for (char& c : drawn) {
            c = alphabet[random() % alphabet.size()];
        }
        return drawn;
    };
    for (int round = 0; round < 3000; ++round) {
        const std::string input = text(60);
        std::string before = text(3);
        std::string after = text(3);
        std::erase_if(before, [](char c) { return c < 32; });
        std::erase_if(after, [](char c) { return c < 32; });
        // A marker may be drawn empty or be emptied by the filter above; such rounds are skipped.
        if (before.empty() || after.empty()) {
            continue;
        }
        const std::string plain = ReferenceTranscription(input, before, after);
        const std::string coloured = Coloured(plain, before, after, 1 + random() % 16);
        ASSERT_EQ(WithoutColour(coloured), plain) << "round " << round;
        // Counts only tab, 1 and 31, which become codes wherever they stand; CR may belong to a
        // line end, and NUL is left out. The number is a lower bound, as text that reads like a
        // code is coloured too.
        const auto controls = std::count_if(input.begin(), input.end(), [](char c) {
            return c == '\t' || c == '\x01' || c == '\x1f';
        });
        std::size_t colours = 0;
        for (auto at = coloured.find(TColourSink::kColour); at != std::string::npos;
             at = coloured.find(TColourSink::kColour, at + 1)) {
            ++colours;
        }
        ASSERT_GE(colours, static_cast<std::size_t>(controls)) << "round " << round;
    }
}

} // namespace
} // namespace kestrand::testing
