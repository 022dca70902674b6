/*
 * Turns the figures and findings of an input summary into English wording: names for control codes
 * and watched characters, advice on encodings, and counts. The functions keep no state and return
 * their text for the caller to place. Counts in the wording go through GroupedNumber, so that they
 * look alike in TimesText and LineEndsText.
 */
#include "transcription/summary_text.h"

#include "transcription/encoding_advice.h"

#include <array>
#include <cstdio>
#include <vector>

namespace kestrand {

namespace {

constexpr std::array<std::string_view, 32> kCodeNames = {
    "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "TAB", "LF",
    "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
    "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};

// In the order of kWatchedCharacters.
constexpr std::array<std::string_view, kWatchedCharacters.size()> kCharacterNames = {
    "DEL",  "PAD",  "HOP",  "BPH", "NBH", "IND", "NEL",   "SSA",  "ESA", "HTS", "HTJ",
    "VTS",  "PLD",  "PLU",  "RI",  "SS2", "SS3", "DCS",   "PU1",  "PU2", "STS", "CCH",
    "MW",   "SPA",  "EPA",  "SOS", "SGC", "SCI", "CSI",   "ST",   "OSC", "PM",  "APC",
    "NBSP", "ZWSP", "ZWNJ", "ZWJ", "LRM", "RLM", "LSEP",  "PSEP", "LRE", "RLE", "PDF",
    "LRO",  "RLO",  "LRI",  "RLI", "FSI", "PDI", "ZWNBSP"};

} // namespace

// `code` must be below 32; at() throws std::out_of_range for anything larger.
std::string_view CodeName(unsigned code) {
    return kCodeNames.at(code);
}

// Pads to at least four hex digits and lets longer values grow: 0x85 gives U+0085, 0x1F600 gives
// U+1F600. Eight digits at most, with prefix and NUL, take 11 of the 16 bytes.
std::string CodePointLabel(char32_t point) {
    char label[16];
    std::snprintf(label, sizeof label, "U+%04X", static_cast<unsigned>(point));
    return label;
}

std::string_view CharacterName(char32_t point) {
    return kCharacterNames.at(static_cast<std::size_t>(WatchedIndex(point)));
}

std::string HintText(THint hint) {
    const auto encoded = [](std::string_view encoding) {
        return "looks like " + std::string(encoding) + "; convert it first, e.g. " +
               ConversionExample(encoding);
    };
    switch (hint) {
    case THint::Utf16Le:
        return encoded("UTF-16LE");
    case THint::Utf16Be:
        return encoded("UTF-16BE");
    case THint::Utf32Le:
        return encoded("UTF-32LE");
    case THint::Utf32Be:
        return encoded("UTF-32BE");
    case THint::Utf8OrderMark:
        return "starts with a UTF-8 byte-order mark";
    case THint::Binary:
        return "looks binary";
    }
    return {};
}

std::string GroupedNumber(std::uint64_t number) {
    std::string digits = std::to_string(number);
    // Works from the right, so an inserted comma never shifts a position still to come: 1234567
    // gets commas at 4 and then 1, giving 1,234,567. The index is signed because it may pass below
    // zero, which ends the loop.
    for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3) {
        digits.insert(static_cast<std::size_t>(at), 1, ',');
    }
    return digits;
}

std::string TimesText(std::uint64_t count) {
    if (count == 1 || count == 2) {
        return count == 1 ? "once" : "twice";
    }
    return GroupedNumber(count) + " times";
}

// Kinds with a zero count are left out. With 1200 CR LF, 3 LF and no CR the text is "1,200 CR LF
// and 3 LF line ends", followed by ": mixed" if Mixed() says so.
std::string LineEndsText(const TSummaryFigures& figures) {
    std::vector<std::string> kinds;
    for (const auto& [count, name] : {std::pair{figures.CrLf, "CR LF"}, std::pair{figures.Lf, "LF"},
                                      std::pair{figures.Cr, "CR"}}) {
        if (count > 0) {
            kinds.push_back(GroupedNumber(count) + " " + name);
        }
    }
    if (kinds.empty()) {
        return "no line ends";
    }
    std::string text = kinds.front();
    for (std::size_t i = 1; i < kinds.size(); ++i) {
        text += (i + 1 == kinds.size() ? " and " : ", ") + kinds[i];
    }
    // Singular only when all kinds together come to one.
    const bool one = figures.CrLf + figures.Lf + figures.Cr == 1;
    return text + (one ? " line end" : " line ends") + (figures.Mixed() ? ": mixed" : "");
}

} // namespace kestrand
