/*
 * Composes the short summary from figures already gathered, without reading the input itself.
 * ShortSummary collects sentences in a fixed order, namely line ends, control codes, markers and
 * hints, and joins those that are not empty with single spaces. Empty input is answered at once
 * with one sentence of its own. The helpers return whole sentences, full stop included, so the
 * joining step adds nothing but the spaces.
 */
#include "frontend/short_summary.h"

#include "transcription/summary_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <numeric>
#include <vector>

namespace kestrand {

namespace {

constexpr std::size_t kCodesShown = 3;

// The text must not be empty, since its first character is read and replaced. The cast to unsigned
// char is needed because toupper is undefined for negative values.
std::string Sentence(std::string text) {
    text.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(text.front())));
    return text + ".";
}

// "Most frequent codes: 9 TAB 412 times, 27 ESC once.", the lower code first among equals;
// "Code: 27 ESC once." where there is one, "No control codes." where there is none.
std::string CodesSentence(const TSummaryFigures& figures) {
    std::array<unsigned, 32> codes{};
    std::iota(codes.begin(), codes.end(), 0U);
    // Sorts code numbers, not counts. Stability matters: the numbers start in ascending order, so
    // codes with equal counts stay that way and the output does not vary.
    std::ranges::stable_sort(codes, [&](unsigned a, unsigned b) {
        return figures.Codes[a].Count > figures.Codes[b].Count;
    });
    // After the sort, a count in first place and none in second means that exactly one code
    // occurs.
    const bool one = figures.Codes[codes[0]].Count > 0 && figures.Codes[codes[1]].Count == 0;
    std::string text;
    for (std::size_t i = 0; i < kCodesShown && figures.Codes[codes[i]].Count > 0; ++i) {
        text += i > 0 ? ", " : one ? "Code: " : "Most frequent codes: ";
        text += std::to_string(codes[i]);
        text += ' ';
        text += CodeName(codes[i]);
        text += ' ';
        text += TimesText(figures.Codes[codes[i]].Count);
    }
    return text.empty() ? "No control codes." : text + ".";
}

// 'The input already contains "<#" 3 times; other markers would keep the output unambiguous.'
std::string MarkersSentence(const TSummaryFigures& figures, std::string_view before,
                            std::string_view after) {
    std::vector<std::string> found;
    for (const auto& [marker, tally] :
         {std::pair{before, &figures.Before}, std::pair{after, &figures.After}}) {
        if (tally->Count > 0) {
            std::string item = "\"";
            item += marker;
            item += "\" ";
            item += TimesText(tally->Count);
            found.push_back(std::move(item));
        }
    }
    if (found.empty()) {
        return {};
    }
    // At most two items are found, so front and back name them both; with a single one they are
    // the same, hence the size check.
    return "The input already contains " + found.front() +
           (found.size() > 1 ? " and " + found.back() : "") +
           "; other markers would keep the output unambiguous.";
}

} // namespace

std::string ShortSummary(const TSummaryFigures& figures, std::string_view before,
                         std::string_view after) {
    if (figures.Empty()) {
        return "Empty file.";
    }
    // A binary file's line ends would be chance: it is told to look binary instead.
    std::vector<std::string> sentences;
    if (!figures.LooksBinary()) {
        sentences.push_back(Sentence(LineEndsText(figures)));
    }
    sentences.push_back(CodesSentence(figures));
    sentences.push_back(MarkersSentence(figures, before, after));
    for (const THint hint : figures.Hints) {
        if (hint != THint::Utf8OrderMark) {
            std::string sentence = "The input ";
            sentence += HintText(hint);
            sentences.push_back(sentence + ".");
        }
    }
    std::string text;
    for (const std::string& sentence : sentences) {
        // MarkersSentence is empty when neither marker occurs; skipping it here avoids a double
        // space.
        if (!sentence.empty()) {
            text += (text.empty() ? "" : " ") + sentence;
        }
    }
    return text;
}

} // namespace kestrand
