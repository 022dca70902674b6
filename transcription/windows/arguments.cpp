#include "transcription/arguments.h"

#include "transcription/utf16.h"
#include "transcription/windows/name_patterns.h"

#include <memory>
#include <string_view>
#include <system_error>
#include <windows.h>

namespace kestrand {

namespace {

// The arguments after the program's name, read by the rules CommandLineToArgvW documents,
// each with whether a `*` or `?` stands outside double quotes in it.
std::vector<std::pair<std::wstring, bool>> ScanArguments(std::wstring_view line) {
    const auto blank = [](wchar_t c) { return c == L' ' || c == L'\t'; };
    // The program's name ends at its closing quote, or else at the first blank.
    std::size_t i = 0;
    if (!line.empty() && line[0] == L'"') {
        i = std::min(line.find(L'"', 1), line.size() - 1) + 1;
    }
    while (i < line.size() && !blank(line[i])) {
        ++i;
    }
    std::vector<std::pair<std::wstring, bool>> arguments;
    for (;;) {
        while (i < line.size() && blank(line[i])) {
            ++i;
        }
        if (i == line.size()) {
            return arguments;
        }
        auto& [text, pattern] = arguments.emplace_back();
        for (bool quoted = false; i < line.size() && (quoted || !blank(line[i]));) {
            const std::size_t backslashes = line.find_first_not_of(L'\\', i) - i;
            if (backslashes > 0) {
                // Before a quote they are halved, an odd one making the quote a character.
                const bool beforeQuote =
                    i + backslashes < line.size() && line[i + backslashes] == L'"';
                text.append(beforeQuote ? backslashes / 2 : backslashes, L'\\');
                i += backslashes;
                if (beforeQuote && backslashes % 2 == 1) {
                    text += L'"';
                    ++i;
                }
            } else if (line[i] == L'"') {
                // Two quotes within quotes are one quote character.
                if (quoted && i + 1 < line.size() && line[i + 1] == L'"') {
                    text += L'"';
                    ++i;
                } else {
                    quoted = !quoted;
                }
                ++i;
            } else {
                pattern = pattern || (!quoted && (line[i] == L'*' || line[i] == L'?'));
                text += line[i++];
            }
        }
    }
}

} // namespace

// main's own arguments are in the ANSI code page, which cannot hold every name. MinGW's getopt
// names the program after the C runtime's own first argument, whatever it is given.
std::vector<TArgument> ProgramArguments(int, char*[], const char* programName) {
    const wchar_t* const line = ::GetCommandLineW();
    int count = 0;
    wchar_t** words = ::CommandLineToArgvW(line, &count);
    if (words == nullptr) {
        throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(),
                                "CommandLineToArgvW");
    }
    const std::unique_ptr<wchar_t*, decltype(&::LocalFree)> owned(words, &::LocalFree);
    // The words are the system's; which of them are patterns only a reading of the line can
    // tell. Where the two readings part (the odd uses of quotes the documentation leaves
    // open), nothing is taken for a pattern.
    const auto scanned = ScanArguments(line);
    const bool agreed = scanned.size() + 1 == static_cast<std::size_t>(count) &&
                        std::equal(scanned.begin(), scanned.end(), words + 1,
                                   [](const auto& argument, const wchar_t* word) {
                                       return argument.first == word;
                                   });
    std::vector<TArgument> arguments;
    arguments.reserve(static_cast<std::size_t>(count));
    arguments.push_back({programName});
    for (int i = 1; i < count; ++i) {
        arguments.push_back({ToUtf8(words[i]), agreed && scanned[i - 1].second});
    }
    __argv[0] = const_cast<char*>(programName);
    return arguments;
}

std::vector<std::string> FileNames(const TArgument& argument) {
    return argument.Pattern ? MatchingNames(argument.Text) : std::vector{argument.Text};
}

} // namespace kestrand
