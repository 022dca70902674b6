/*
 * Walks the input once, byte by byte, counting markers, line ends, control codes and watched
 * characters and listing the findings, then guesses the encoding from the NULs and order marks
 * near the start. FilteredReference cuts that finished result down to what a set of options would
 * give, without looking at the input again.
 */
#include "reference_summary.h"

#include "transcription/utf8.h"

#include <algorithm>
#include <tuple>

namespace kestrand::testing {

using namespace std::string_literals;

TReference ReferenceSummary(std::string_view input, const std::string& before,
                            const std::string& after) {
    TReference reference;
    TSummaryFigures& figures = reference.Figures;
    // Findings stays in input order, which FilteredReference relies on to keep the earliest ones.
    const auto found = [&](TTally& tally, TFinding finding) {
        if (tally.Count++ == 0) {
            tally.First = finding.Place;
        }
        reference.Findings.push_back(finding);
    };
    std::uint64_t line = 1;
    std::uint64_t column = 1;
    // Where each marker may match next, so that matches of one marker do not overlap: "aa" counts
    // once in "aaa". The two positions are separate, so one marker may overlap the other.
    std::size_t beforeFree = 0;
    std::size_t afterFree = 0;
    std::size_t decodedUntil = 0;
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
            // The loop's ++column makes this 1 for the first byte of the next line.
            column = 0;
        } else if (byte < 32 && !crBeforeLf) {
            if (byte == '\r') {
                ++figures.Cr;
            }
            ++figures.MarkedCodes;
            found(figures.Codes[byte], {TFinding::TKind::Code, byte, place});
        } else if (byte >= 127 && i >= decodedUntil) {
            const std::string_view rest = input.substr(i, 4);
            const std::size_t length = byte == 127 ? 1 : Utf8CharacterLength(rest);
            // The rest of a valid character is skipped, while an invalid byte moves on by just
            // one, so the bytes after it are judged afresh.
            decodedUntil = i + std::max<std::size_t>(length, 1);
            char32_t point = byte;
            if (length == 0) {
                found(figures.InvalidUtf8, {TFinding::TKind::InvalidUtf8, byte, place});
                continue;
            }
            if (length > 1) {
                // The mask keeps the lead byte's own bits. For E2 82 AC the length is 3 and 0x7F
                // >> 3 is 0x0F, so point goes from 2 to 0x82 to 0x20AC.
                point = static_cast<unsigned char>(rest[0]) & (0x7F >> length);
                for (std::size_t k = 1; k < length; ++k) {
                    point = point << 6 | (static_cast<unsigned char>(rest[k]) & 0x3F);
                }
            }
            const int index = WatchedIndex(point);
            // An order mark at the very start is no finding; it becomes a hint below.
            if (index >= 0 && !(point == 0xFEFF && i == 0)) {
                found(figures.Characters[static_cast<std::size_t>(index)],
                      {TFinding::TKind::Character, point, place});
            }
        }
    }
    figures.LastLineUnterminated = !input.empty() && input.back() != '\n';
    figures.Lines = figures.CrLf + figures.Lf + (figures.LastLineUnterminated ? 1 : 0);
    // The NULs of the first 4 KiB at the places that are `place` modulo `step`, and how many
    // places those are.
    const std::string_view sample = input.substr(0, 4096);
    const auto nuls = [&](std::size_t place, std::size_t step) {
        std::size_t count = 0;
        for (std::size_t i = place; i < sample.size(); i += step) {
            count += sample[i] == '\0' ? 1 : 0;
        }
        return count;
    };
    // Rounds up: with 10 bytes, place 3 and step 4 it gives 10 / 4 = 2, for bytes 3 and 7. The
    // size check keeps the unsigned subtraction from wrapping.
    const auto places = [&](std::size_t place, std::size_t step) {
        return sample.size() > place ? (sample.size() - place + step - 1) / step : 0;
    };
    const auto mostlyNul = [&](std::size_t place) {
        return 2 * nuls(place, 4) >= places(place, 4);
    };
    // UTF-32 is tried before UTF-16 because its little-endian mark also begins with FF FE. The s
    // suffix keeps the NULs, at which a plain literal would end.
    if (input.starts_with("\xFF\xFE\0\0"s) ||
        (sample.size() >= 8 && nuls(0, 4) == 0 && mostlyNul(2) && mostlyNul(3))) {
        figures.Hints.push_back(THint::Utf32Le);
    } else if (input.starts_with("\0\0\xFE\xFF"s) ||
               (sample.size() >= 8 && nuls(3, 4) == 0 && mostlyNul(0) && mostlyNul(1))) {
        figures.Hints.push_back(THint::Utf32Be);
    } else if (input.starts_with("\xFF\xFE") ||
               (sample.size() >= 4 && nuls(0, 2) == 0 && 2 * nuls(1, 2) >= places(1, 2))) {
        figures.Hints.push_back(THint::Utf16Le);
    } else if (input.starts_with("\xFE\xFF") ||
               (sample.size() >= 4 && nuls(1, 2) == 0 && 2 * nuls(0, 2) >= places(0, 2))) {
        figures.Hints.push_back(THint::Utf16Be);
    }
    if (figures.Hints.empty() && input.substr(0, 8000).find('\0') != std::string_view::npos) {
        figures.Hints.push_back(THint::Binary);
    }
    if (input.starts_with("\xEF\xBB\xBF")) {
        figures.Hints.push_back(THint::Utf8OrderMark);
    }
    return reference;
}

TReference FilteredReference(const TReference& reference, const TSummaryOptions& options,
                             std::size_t wanted) {
    TReference filtered{reference.Figures, {}};
    if (!options.Characters) {
        filtered.Figures.Characters = {};
        filtered.Figures.InvalidUtf8 = {};
    }
    if (options.CodeCounting != TCodeCounting::Each) {
        // Only the separate counts go; MarkedCodes still holds the total of all codes.
        for (unsigned code = 0; code < 32; ++code) {
            if (code != '\t' && code != '\r') {
                filtered.Figures.Codes[code].Count = 0;
            }
        }
    }
    if (options.Listener == nullptr) {
        return filtered;
    }
    for (const TFinding& finding : reference.Findings) {
        // Bit n of ListenedCodes stands for code n, so a tab is looked up at bit 9. Invalid bytes
        // follow the Characters option, as watched characters do.
        const bool asked = finding.Kind == TFinding::TKind::Code
                               ? (options.ListenedCodes >> finding.Value & 1) != 0
                               : options.Characters;
        if (asked && filtered.Findings.size() < wanted) {
            filtered.Findings.push_back(finding);
        }
    }
    return filtered;
}

} // namespace kestrand::testing
