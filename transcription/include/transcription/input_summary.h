#pragma once

#include "transcription/marked_codes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kestrand {

// Characters that pass the conversion unmarked but hide or reorder text: DEL, the C1 controls
// written in UTF-8, the no-break space, the zero-width and direction marks, the line and
// paragraph separators, the embeddings, overrides and isolates, and U+FEFF after the start.
inline constexpr std::array<char32_t, 51> kWatchedCharacters = {
    0x7F,   0x80,   0x81,   0x82,   0x83,   0x84,   0x85,   0x86,   0x87,   0x88,   0x89,
    0x8A,   0x8B,   0x8C,   0x8D,   0x8E,   0x8F,   0x90,   0x91,   0x92,   0x93,   0x94,
    0x95,   0x96,   0x97,   0x98,   0x99,   0x9A,   0x9B,   0x9C,   0x9D,   0x9E,   0x9F,
    0xA0,   0x200B, 0x200C, 0x200D, 0x200E, 0x200F, 0x2028, 0x2029, 0x202A, 0x202B, 0x202C,
    0x202D, 0x202E, 0x2066, 0x2067, 0x2068, 0x2069, 0xFEFF};

// What the input's first bytes suggest about its encoding. Binary: a NUL in the first 8,000
// bytes and no sign of UTF-16 or UTF-32 (the rule git uses).
enum class THint { Utf16Le, Utf16Be, Utf32Le, Utf32Be, Utf8OrderMark, Binary };

// What one pass over the input found.
struct TSummaryFigures {
    std::uint64_t Lines = 0; // LFs, and a last line without one
    std::uint64_t CrLf = 0;
    std::uint64_t Lf = 0; // LF without a CR before it
    std::uint64_t Cr = 0; // CR without an LF after it, which the output marks
    bool LastLineUnterminated = false;
    // The codes the output marks, by value; LF's stays empty, and CR's counts lone CRs.
    std::array<TTally, 32> Codes{};
    std::uint64_t MarkedCodes = 0; // all of them
    // The markers as they already occur in the input, without overlap.
    TTally Before;
    TTally After;
    // By their place in kWatchedCharacters.
    std::array<TTally, kWatchedCharacters.size()> Characters{};
    TTally InvalidUtf8; // bytes that begin no UTF-8 character
    std::vector<THint> Hints;

    bool Mixed() const { return CrLf > 0 && Lf > 0; }
    bool Empty() const { return Lines == 0; }
    bool LooksBinary() const {
        for (const THint hint : Hints) {
            if (hint == THint::Binary) {
                return true;
            }
        }
        return false;
    }
    bool operator==(const TSummaryFigures&) const = default;
};

// One byte the output marks, or one watched character or byte that is not UTF-8.
struct TFinding {
    enum class TKind { Code, Character, InvalidUtf8 };
    TKind Kind;
    std::uint32_t Value; // the code, the code point, or the byte
    TPlace Place;

    bool operator==(const TFinding&) const = default;
};

// Takes findings in the order of the input, for as long as it wants more.
class TFindingListener {
public:
    // False once no more are wanted; the summary then only counts.
    virtual bool Take(const TFinding& finding) = 0;

protected:
    ~TFindingListener() = default;
};

// How the summary counts the codes the output marks.
enum class TCodeCounting {
    Each,  // each on its own, and their total (MarkedCodes)
    Total, // only tabs and lone CRs on their own, and the total
    // Not at all, nor the CRs: a conversion counts and places them and the line ends on its
    // own pass and hands them to Finish. Nor are they listened for.
    Caller,
};

struct TSummaryOptions {
    // The markers looked for in the input; an empty one is not looked for.
    std::string Before;
    std::string After;
    // Whether the watched characters and the bytes that are not UTF-8 are looked for.
    bool Characters = true;
    // Gets every finding (codes in ListenedCodes, and characters when they are looked for).
    TFindingListener* Listener = nullptr;
    std::uint32_t ListenedCodes = ~std::uint32_t{0};
    // The widest vector instructions this CPU has, or the baseline every CPU of the
    // architecture has; the figures are the same either way.
    bool WidestVectors = true;
    TCodeCounting CodeCounting = TCodeCounting::Each;
};

// Summarises an input while it streams past, in chunks of any size, in constant memory: line
// ends, the codes the output marks, the markers already in the input, and encoding hints.
class TInputSummary {
public:
    explicit TInputSummary(TSummaryOptions options = {});
    ~TInputSummary();
    TInputSummary(const TInputSummary&) = delete;
    TInputSummary& operator=(const TInputSummary&) = delete;

    void Feed(std::string_view chunk);
    // Settles what the last bytes left open; Figures is complete from then on.
    void Finish();
    // The same, with the codes and line ends of the caller's own pass (TCodeCounting::Caller).
    void Finish(const TMarkedCodes& marked);
    const TSummaryFigures& Figures() const;

private:
    struct TState;
    std::unique_ptr<TState> state_;
};

// The place in kWatchedCharacters of a code point, or -1.
int WatchedIndex(char32_t codePoint);

} // namespace kestrand
