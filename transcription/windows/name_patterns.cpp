/*
 * Expands wildcard patterns into file names. MatchingNames splits a pattern into folder and last
 * part, lists the folder, keeps the names MatchesPattern accepts, and sorts them before putting
 * the folder back in front. Matching works on UTF-16 with letter case folded. ErrorForName serves
 * a pattern that came back unexpanded and then failed as a name.
 */
#include "transcription/windows/name_patterns.h"

#include "transcription/utf16.h"
#include "transcription/windows/full_path.h"

#include <algorithm>
#include <memory>
#include <windows.h>

namespace kestrand {

namespace {

bool IsWildcard(wchar_t c) {
    return c == L'*' || c == L'?';
}

// The length of the character at `at`, in UTF-16 units.
std::size_t CharacterLength(std::wstring_view text, std::size_t at) {
    // A surrogate without its partner counts as one, so a step never passes the end of the text.
    return IS_HIGH_SURROGATE(text[at]) && at + 1 < text.size() && IS_LOW_SURROGATE(text[at + 1])
               ? 2
               : 1;
}

// In capitals, as Windows folds letter case to compare names.
std::wstring Capitals(std::wstring_view text) {
    std::wstring folded(text);
    // LCMapStringEx refuses a length of 0, so empty text is returned as it is.
    if (!folded.empty()) {
        ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, text.data(),
                        static_cast<int>(text.size()), folded.data(),
                        static_cast<int>(folded.size()), nullptr, nullptr, 0);
    }
    return folded;
}

// Where the last part of a name begins: after its last separator, or after a drive's colon.
std::size_t LastPartStart(std::string_view name) {
    // `docs\*.txt` gives 5, `C:*.txt` gives 2 and `*.txt` gives 0.
    const std::size_t separator = name.find_last_of("\\/");
    if (separator != std::string_view::npos) {
        return separator + 1;
    }
    return name.size() >= 2 && name[1] == ':' ? 2 : 0;
}

// A search handle is ended by FindClose, not CloseHandle, so THandle cannot own it.
struct TFindClose {
    void operator()(HANDLE search) const { ::FindClose(search); }
};

} // namespace

bool MatchesPattern(std::wstring_view name, std::wstring_view pattern) {
    const std::wstring text = Capitals(name);
    const std::wstring wanted = Capitals(pattern);
    // The last `*` seen and where in the text its run of characters ends for now: on a
    // mismatch after it, the run takes one character more.
    std::size_t star = std::wstring::npos;
    std::size_t runEnd = 0;
    std::size_t p = 0;
    for (std::size_t t = 0; t < text.size();) {
        if (p < wanted.size() && wanted[p] == L'*') {
            star = p++;
            runEnd = t;
        } else if (p < wanted.size() && wanted[p] == L'?') {
            t += CharacterLength(text, t);
            ++p;
        } else if (p < wanted.size() && wanted[p] == text[t]) {
            ++t;
            ++p;
        } else if (star != std::wstring::npos) {
            // Only the last `*` is retried, since a longer run for an earlier one would just leave
            // less text to match. With `*.htm` and `page.html`, `.HTM` matches after a run of 4
            // but leaves `L`, so the run grows to the end of the text and `.HTM` stays unmatched:
            // false.
            runEnd += CharacterLength(text, runEnd);
            t = runEnd;
            p = star + 1;
        } else {
            return false;
        }
    }
    // The text is used up, so what is left of the pattern must be able to match nothing.
    return std::all_of(wanted.begin() + static_cast<std::ptrdiff_t>(p), wanted.end(),
                       [](wchar_t c) { return c == L'*'; });
}

std::vector<std::string> MatchingNames(const std::string& pattern) {
    const std::size_t lastPart = LastPartStart(pattern);
    const std::string folder = pattern.substr(0, lastPart);
    const std::wstring wanted = ToUtf16(pattern.substr(lastPart));
    // The whole folder is listed and filtered here, because the system's own matching would also
    // look at short names.
    const auto listed = FullPath(folder + "*");
    if (std::ranges::any_of(ToUtf16(folder), IsWildcard) || !listed) {
        return {pattern};
    }
    WIN32_FIND_DATAW found;
    const HANDLE first =
        ::FindFirstFileExW(listed->c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                           FIND_FIRST_EX_LARGE_FETCH);
    if (first == INVALID_HANDLE_VALUE) {
        return {pattern};
    }
    const std::unique_ptr<void, TFindClose> search(first);
    std::vector<std::wstring> names;
    // The first name is already in `found` when the search opens, so it is handled before the next
    // is asked for.
    do {
        const std::wstring_view name = found.cFileName;
        if (name != L"." && name != L".." && MatchesPattern(name, wanted)) {
            names.emplace_back(name);
        }
    } while (::FindNextFileW(search.get(), &found));
    if (names.empty()) {
        return {pattern};
    }
    std::ranges::sort(names, [](const std::wstring& a, const std::wstring& b) {
        const auto compare = [&a, &b](BOOL ignoreCase) {
            return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                          static_cast<int>(b.size()), ignoreCase);
        };
        const int caseless = compare(TRUE);
        // Names that differ only in case are ordered by their exact units, `B.txt` (66) before
        // `b.txt` (98), so the result does not depend on the order of listing.
        return caseless != CSTR_EQUAL ? caseless == CSTR_LESS_THAN
                                      : compare(FALSE) == CSTR_LESS_THAN;
    });
    std::vector<std::string> matches;
    matches.reserve(names.size());
    for (const std::wstring& name : names) {
        matches.push_back(folder + ToUtf8(name));
    }
    return matches;
}

unsigned long ErrorForName(const std::string& name, unsigned long error) {
    // The prefixes of the system's own spellings hold a `?` of their own.
    std::string_view spelt = name;
    // Otherwise the `?` in `\\?\C:\a|b` would pass for a wildcard, and an invalid name would be
    // told as a missing file.
    if (spelt.starts_with("\\\\?\\") || spelt.starts_with("\\\\.\\")) {
        spelt.remove_prefix(4);
    }
    return error == ERROR_INVALID_NAME && spelt.find_first_of("*?") != std::string_view::npos
               ? ERROR_FILE_NOT_FOUND
               : error;
}

} // namespace kestrand
