// What kestrand-cli writes for a person, shown on a console whose code page cannot hold it:
// the characters arrive, and the conversion's own bytes stay bytes. Read back from the console
// itself, which under Wine needs a display.

#include "cli_path.h"
#include "scratch_folder.h"
#include "started_process.h"
#include "transcription/closing_period.h"
#include "transcription/file_error.h"
#include "transcription/utf16.h"

#include <gtest/gtest.h>

namespace kestrand::testing {
namespace {

const std::string kCli = CliPath();
const std::string kName = "caf\u00E9\u20AC\U0001F600.txt";

// The lines a screen buffer shows, without the blanks after them, up to the last one written.
std::vector<std::string> ShownLines(HANDLE screen) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    EXPECT_TRUE(::GetConsoleScreenBufferInfo(screen, &info));
    const auto width = static_cast<std::size_t>(info.dwSize.X);
    std::vector<std::string> lines;
    std::wstring row(width, L' ');
    for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
        DWORD read = 0;
        EXPECT_TRUE(::ReadConsoleOutputCharacterW(screen, row.data(), static_cast<DWORD>(width),
                                                  COORD{0, y}, &read));
        const std::wstring_view shown(row.data(), read);
        lines.push_back(ToUtf8(shown.substr(0, shown.find_last_not_of(L' ') + 1)));
    }
    while (!lines.empty() && lines.back().empty()) {
        lines.pop_back();
    }
    return lines;
}

struct TConsoleCase {
    const char* Name;
    std::vector<std::string> Arguments;
    std::vector<std::string> Shown; // its first lines
};

void PrintTo(const TConsoleCase& c, std::ostream* os) {
    *os << c.Name;
}

const std::vector<TConsoleCase> kConsoleCases = {
    {"FindingsAndFailures",
     {"--check", kName, "missing\u20AC.txt"},
     {kName + ":1:3: 9 TAB",
      "kestrand-cli: " +
          WithClosingPeriod("Cannot open missing\u20AC.txt: " + ReasonText(ERROR_FILE_NOT_FOUND))}},
    {"Summary",
     {"--summary", kName, "NUL"},
     {"kestrand-cli: " + kName + ": 1 line; 1 LF line end",
      "kestrand-cli: " + kName + ": code: 9 TAB once, at 1:3"}},
    {"UsageError", {"--color=\u20AC"}, {"kestrand-cli: invalid argument '\u20AC' for '--color'"}},
    // The file's bytes C3 A9 (é) in code page 850.
    {"ConversionBytes", {"--color=never", kName}, {"\u251C\u00AE<#9#>b"}},
};

class WindowsConsoleTest : public ::testing::TestWithParam<TConsoleCase> {
protected:
    static void SetUpTestSuite() {
        ::FreeConsole();
        ASSERT_TRUE(::AllocConsole());
        // Western Europe's console code page, which has é but neither € nor 😀.
        ASSERT_TRUE(::SetConsoleOutputCP(850));
    }
};

TEST_P(WindowsConsoleTest, ShowsTextAsCharactersAndOutputAsBytes) {
    TScratchFolder scratch;
    WriteFile(ToUtf16(kName), "\xC3\xA9\tb\n");
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    const THandle screen(::CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE,
                                                     FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                                                     CONSOLE_TEXTMODE_BUFFER, nullptr));
    ASSERT_TRUE(screen);
    std::vector<std::string> command{kCli};
    command.insert(command.end(), GetParam().Arguments.begin(), GetParam().Arguments.end());

    TStartedProcess(CommandLine(command), 0, screen.Get()).Wait();

    const std::vector<std::string> shown = ShownLines(screen.Get());
    const std::vector<std::string>& expected = GetParam().Shown;
    ASSERT_GE(shown.size(), expected.size()) << ::testing::PrintToString(shown);
    EXPECT_EQ(
        std::vector(shown.begin(), shown.begin() + static_cast<std::ptrdiff_t>(expected.size())),
        expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowsConsoleTest, ::testing::ValuesIn(kConsoleCases),
                         [](const auto& row) { return std::string(row.param.Name); });

} // namespace
} // namespace kestrand::testing
