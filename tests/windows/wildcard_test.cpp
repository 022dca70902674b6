// Patterns in file arguments, which on Windows the program expands itself, and the NUL device.

#include "cli_path.h"
#include "fixtures.h"
#include "scratch_folder.h"
#include "started_process.h"
#include "transcription/closing_period.h"
#include "transcription/file_error.h"
#include "transcription/windows/name_patterns.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace kestrand::testing {
namespace {

const std::string kCli = CliPath();

TEST(WindowsPatternTest, MatchesAsWindowsComparesNames) {
    const struct {
        const wchar_t* Name;
        const wchar_t* Pattern;
        bool Matches;
    } cases[] = {
        {L"a.c", L"*.c", true},
        {L"A.C", L"*.c", true},
        {L"\u00E9t\u00E9.txt", L"\u00C9T\u00C9*", true}, // letter case beyond ASCII
        {L"page.html", L"*.htm", false},                 // not through its short name
        {L"ab", L"a?", true},
        {L"a", L"a?", false},
        {L"a\U0001F600b", L"a?b", true}, // one character, two UTF-16 units
        {L"abcbd", L"a*b?", true},       // the run of the star found again after a miss
        {L"abcbdx", L"a*b?", false},
        {L"", L"*", true},
        {L"x", L"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MatchesPattern(c.Name, c.Pattern), c.Matches)
            << ToUtf8(c.Name) << " against " << ToUtf8(c.Pattern);
    }
}

std::string Missing(const std::string& text) {
    return "kestrand-cli: " + WithClosingPeriod(text + ": " + ReasonText(ERROR_FILE_NOT_FOUND)) +
           "\n";
}

struct TPatternCase {
    const char* Name;
    const char* Arguments; // after the program's name, as typed at a prompt
    int ExitCode;
    std::string Out;
    std::string Err;
};

void PrintTo(const TPatternCase& c, std::ostream* os) {
    *os << c.Arguments;
}

// In a folder holding a.c, B.c, D.c, e.c, c.h and sub\d.c, each with a tab, made in another
// order than their names', which a folder may list them in.
const std::vector<TPatternCase> kPatternCases = {
    // In name order, letter case aside.
    {"NameOrder", "--check *.c", 1,
     "a.c:1:2: 9 TAB\nB.c:1:2: 9 TAB\nD.c:1:2: 9 TAB\ne.c:1:2: 9 TAB\n", ""},
    {"FolderAsWritten", "--check sub\\?.c sub/*", 1, "sub\\d.c:1:1: 9 TAB\nsub/d.c:1:1: 9 TAB\n",
     ""},
    // Quoted, a star is the character: no file has it in its name.
    {"Quoted", "--check \"*.c\" a\"*\".c", 2, "",
     Missing("Cannot open *.c") + Missing("Cannot open a*.c")},
    {"MatchingNothing", "--check *.zz", 2, "", Missing("Cannot open *.zz")},
    {"MissingInput", "*.zz out.txt", 1, "", Missing("Could not open input file *.zz")},
    // The names of a conversion too, but never an option's value.
    {"Conversion", "-b * -a ? ?.h", 0, "h*9?\r\n", ""},
};

class WindowsPatternCliTest : public ::testing::TestWithParam<TPatternCase> {};

TEST_P(WindowsPatternCliTest, ExpandsUnquotedPatternsInNames) {
    const TPatternCase& c = GetParam();
    TScratchFolder scratch;
    for (const char* name : {"e.c", "B.c", "D.c", "a.c"}) {
        WriteFile(name, "x\tb\n");
    }
    WriteFile("c.h", "h\t");
    std::filesystem::create_directory("sub");
    WriteFile("sub/d.c", "\t");

    const TProcessResult result = RunCommandLine("\"" + kCli + "\" " + c.Arguments);

    EXPECT_EQ(result.ExitCode, c.ExitCode);
    EXPECT_EQ(result.Out, c.Out);
    EXPECT_EQ(result.Err, c.Err);
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowsPatternCliTest, ::testing::ValuesIn(kPatternCases),
                         [](const auto& row) { return std::string(row.param.Name); });

// Two names for a conversion's one would make the second its output: it is refused, and the
// file that would have been overwritten stays as it was.
TEST(WindowsPatternConversionTest, RefusesAPatternOfSeveralNames) {
    TScratchFolder scratch;
    WriteFile("a.c", "a\t");
    WriteFile("b.c", "mine");

    const TProcessResult result = RunCommandLine("\"" + kCli + "\" *.c");

    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_EQ(result.Err.substr(0, result.Err.find('\n') + 1),
              "kestrand-cli: a name pattern matches more than one file; a conversion takes one "
              "INPUT and one OUTPUT\n");
    EXPECT_EQ(ReadFile("b.c"), "mine");
}

// As /dev/null on POSIX: an input that holds nothing, to check and to convert alike.
TEST(WindowsNulDeviceTest, IsAnEmptyInputToCheckAndToConvert) {
    TScratchFolder scratch;

    const TProcessResult check = RunProcess({kCli, "--check", "NUL"});
    const TProcessResult conversion = RunProcess({kCli, "NUL", "out.txt"});

    EXPECT_EQ(check.ExitCode, 0) << check.Err;
    EXPECT_EQ(check.Out + check.Err, "");
    EXPECT_EQ(conversion.ExitCode, 0) << conversion.Err;
    EXPECT_EQ(conversion.Out + conversion.Err, "");
    EXPECT_EQ(ReadFile("out.txt"), "");
}

} // namespace
} // namespace kestrand::testing
