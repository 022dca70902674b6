/*
 * Turns the figures gathered about an input into a report, as lines for people or as one JSON
 * object for scripts; both are returned as strings, and the caller does the writing. SummaryText
 * collects finished lines and puts the same prefix before each at the end. SummaryJson joins
 * fragments that are already valid JSON. Both list control codes and watched characters only where
 * their count is above zero, and both read a tally's first place only in that case.
 */
#include "cli/summary_report.h"

#include "cli/complaint.h"
#include "cli/quoted_name.h"
#include "transcription/summary_text.h"
#include "transcription/utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace kestrand {

namespace {

std::string PlaceText(const TPlace& place) {
    return std::to_string(place.Line) + ":" + std::to_string(place.Column);
}

// "3 times, first at 7:12" or "once, at 7:12".
std::string TallyText(const TTally& tally) {
    // The count must be above zero, as each caller checks: with no occurrence there is no first
    // place to show.
    return TimesText(tally.Count) + (tally.Count == 1 ? ", at " : ", first at ") +
           PlaceText(tally.First);
}

// A marker in double quotes, or as the shell would read it back when it holds bytes that
// would steer the terminal.
std::string MarkerText(std::string_view marker) {
    const std::string quoted = QuotedName(marker);
    // QuotedName returns a name that needs no quoting unchanged and lengthens any other, so
    // equality tells the two cases apart. The marker <b> is shown as "<b>", while an a followed by
    // the escape byte is shown as 'a'$'\033' with no double quotes around it.
    return quoted == marker ? "\"" + quoted + "\"" : quoted;
}

std::string JoinedText(const std::vector<std::string>& parts, std::string_view separator) {
    std::string text;
    for (const std::string& part : parts) {
        // The separator depends on the text so far being non-empty, so an empty first part would
        // get none after it. No parts give an empty string, which SummaryJson relies on to write
        // {} and [].
        text += (text.empty() ? "" : std::string(separator)) + part;
    }
    return text;
}

// A JSON string: bytes that are not UTF-8 become U+FFFD; quotes, backslashes, the control
// characters (C0, DEL and C1, which a terminal may take as commands) and the hidden and
// reordering characters become escapes, which a JSON reader turns back into the same ones.
std::string JsonString(std::string_view bytes) {
    std::string text = "\"";
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = Utf8CharacterLength(bytes.substr(at));
        const auto byte = static_cast<unsigned char>(bytes[at]);
        if (length == 0) {
            text += "\\ufffd";
            ++at;
            continue;
        }
        if (byte == '"' || byte == '\\') {
            text += '\\';
            text += bytes[at];
        } else if (const char32_t point = Utf8CodePoint(bytes.substr(at, length));
                   point < 32 || WatchedIndex(point) >= 0) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(point));
            text += escape;
        } else {
            text += bytes.substr(at, length);
        }
        at += length;
    }
    return text + "\"";
}

// The parts one after the other (which GCC 12 warns about less than a chain of + does).
std::string Concatenated(std::initializer_list<std::string_view> parts) {
    // The parts are copied before the call returns. Callers pass views of temporaries, such as
    // std::to_string results, which live only until the end of the calling expression, so no view
    // may be kept.
    std::string text;
    for (const std::string_view part : parts) {
        text += part;
    }
    return text;
}

std::string JsonTally(const TTally& tally) {
    const std::string first = tally.Count == 0
                                  ? "null"
                                  : Concatenated({"[", std::to_string(tally.First.Line), ",",
                                                  std::to_string(tally.First.Column), "]"});
    return Concatenated({"{\"count\":", std::to_string(tally.Count), ",\"first\":", first, "}"});
}

// Only the key is quoted and escaped here. The value is inserted as it stands, so it must already
// be JSON.
std::string JsonMember(std::string_view key, std::string_view value) {
    return Concatenated({JsonString(key), ":", value});
}

std::string JsonBool(bool value) {
    return value ? "true" : "false";
}

} // namespace

std::string SummaryText(std::string_view name, const TSummaryFigures& figures,
                        std::string_view before, std::string_view after) {
    std::vector<std::string> lines;
    if (figures.Empty()) {
        // An empty input gets this line alone in place of line figures, and one that looks binary
        // gets neither.
        lines.emplace_back("empty file");
    } else if (!figures.LooksBinary()) { // whose "lines" and line ends would be chance
        lines.push_back(GroupedNumber(figures.Lines) +
                        (figures.Lines == 1 ? " line; " : " lines; ") + LineEndsText(figures) +
                        (figures.LastLineUnterminated ? "; the last line has no LF" : ""));
    }
    std::vector<std::string> codes;
    // The index is the control code itself, so the codes come out in ascending order.
    for (unsigned code = 0; code < figures.Codes.size(); ++code) {
        if (figures.Codes[code].Count > 0) {
            codes.push_back(std::to_string(code) + " " + std::string(CodeName(code)) + " " +
                            TallyText(figures.Codes[code]));
        }
    }
    if (!codes.empty()) {
        // An empty input has already been described as such, so the absence of codes is mentioned
        // only for one that has content, binary-looking or not.
        lines.push_back((codes.size() == 1 ? "code: " : "codes: ") + JoinedText(codes, "; "));
    } else if (!figures.Empty()) {
        lines.emplace_back("no control codes");
    }
    std::vector<std::string> markers;
    // Pairs each marker's text with a pointer to its own tally, so one loop body serves both and
    // no tally is copied.
    for (const auto& [marker, tally] :
         {std::pair{before, &figures.Before}, std::pair{after, &figures.After}}) {
        if (tally->Count > 0) {
            markers.push_back(MarkerText(marker) + " " + TallyText(*tally));
        }
    }
    if (!markers.empty()) {
        lines.push_back("markers already in the input: " + JoinedText(markers, "; ") +
                        "; the output cannot be read back unambiguously");
    }
    std::vector<std::string> characters;
    for (std::size_t i = 0; i < figures.Characters.size(); ++i) {
        if (figures.Characters[i].Count > 0) {
            // Characters runs parallel to kWatchedCharacters: the same index must mean the same
            // character in both, here and in SummaryJson.
            const char32_t point = kWatchedCharacters[i];
            characters.push_back(CodePointLabel(point) + " " + std::string(CharacterName(point)) +
                                 " " + TallyText(figures.Characters[i]));
        }
    }
    // Invalid bytes have no code point to label, so they are added after the characters but share
    // their line.
    if (figures.InvalidUtf8.Count > 0) {
        characters.push_back("not UTF-8 " + TallyText(figures.InvalidUtf8));
    }
    if (!characters.empty()) {
        lines.push_back("hidden or reordering characters: " + JoinedText(characters, "; "));
    }
    for (const THint hint : figures.Hints) {
        lines.emplace_back(HintText(hint));
    }
    // The name is quoted so that a line feed in it can't break the prefix and start a line that
    // seems to come from the program.
    const std::string prefix = std::string(kProgram) + ": " + QuotedName(name) + ": ";
    std::string text;
    for (const std::string& line : lines) {
        text += prefix + line + "\n";
    }
    return text;
}

// The name's bytes in base64 (RFC 4648, with padding).
std::string Base64(std::string_view bytes) {
    constexpr std::string_view kDigits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        // One to three bytes are left for this group; the missing ones are filled with zero bits
        // below.
        const std::size_t taken = std::min<std::size_t>(3, bytes.size() - at);
        std::uint32_t group = 0;
        for (std::size_t i = 0; i < 3; ++i) {
            group = group << 8 | (i < taken ? static_cast<unsigned char>(bytes[at + i]) : 0U);
        }
        for (std::size_t i = 0; i < 4; ++i) {
            // A group of n bytes gives n + 1 digits, and = fills the rest. For the single byte A
            // (0x41) the group is 0x410000, whose top two sixes of bits are both 16, so the result
            // is QQ==.
            text += i <= taken ? kDigits[group >> (18 - 6 * i) & 63] : '=';
        }
    }
    return text;
}

// A file name kept whole: a string where it is UTF-8, else its bytes, as ripgrep gives them.
std::string JsonName(std::string_view name) {
    for (std::size_t at = 0; at < name.size();) {
        const std::size_t length = Utf8CharacterLength(name.substr(at));
        // One invalid byte sends the whole name to base64, since JsonString would replace that
        // byte and lose the real name. A followed by 0xFF gives {"bytes":"Qf8="}; readers tell the
        // forms apart by string or object.
        if (length == 0) {
            return Concatenated({"{\"bytes\":\"", Base64(name), "\"}"});
        }
        at += length;
    }
    return JsonString(name);
}

std::string SummaryJson(std::string_view name, const TSummaryFigures& figures) {
    std::vector<std::string> codes;
    for (std::size_t code = 0; code < figures.Codes.size(); ++code) {
        if (figures.Codes[code].Count > 0) {
            // JSON keys must be strings, so code 27 is written as "27".
            codes.push_back(JsonMember(std::to_string(code), JsonTally(figures.Codes[code])));
        }
    }
    std::vector<std::string> characters;
    for (std::size_t i = 0; i < figures.Characters.size(); ++i) {
        if (figures.Characters[i].Count > 0) {
            characters.push_back(JsonMember(CodePointLabel(kWatchedCharacters[i]),
                                            JsonTally(figures.Characters[i])));
        }
    }
    // Added even when the count is zero, unlike the characters above, so scripts can count on the
    // key.
    characters.push_back(JsonMember("invalid_utf8", JsonTally(figures.InvalidUtf8)));
    std::vector<std::string> hints;
    for (const THint hint : figures.Hints) {
        hints.push_back(JsonString(HintText(hint)));
    }
    // The line feed at the end is the only raw one: JsonString escapes those in names and hints.
    // The line figures are given for binary-looking input too, unlike in SummaryText.
    return "{\"file\":" + JsonName(name) + ",\"lines\":" + std::to_string(figures.Lines) +
           ",\"line_ends\":{\"crlf\":" + std::to_string(figures.CrLf) +
           ",\"lf\":" + std::to_string(figures.Lf) + ",\"cr\":" + std::to_string(figures.Cr) +
           ",\"last_line_unterminated\":" + JsonBool(figures.LastLineUnterminated) +
           "},\"mixed\":" + JsonBool(figures.Mixed()) + ",\"codes\":{" + JoinedText(codes, ",") +
           "},\"markers_in_input\":{\"before\":" + JsonTally(figures.Before) +
           ",\"after\":" + JsonTally(figures.After) + "},\"unicode\":{" +
           JoinedText(characters, ",") + "},\"hints\":[" + JoinedText(hints, ",") + "]}\n";
}

} // namespace kestrand
