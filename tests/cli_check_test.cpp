/*
 * Runs the program with `--check` over three small files and compares its exit code and both
 * output streams with a table of cases. Each row becomes one test, whose body writes the same
 * files into a fresh scratch folder, starts the program with the row's arguments and standard
 * input, and compares the results. The folder's listing at the end shows that a check leaves no
 * new file behind.
 */
#include "run_process.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kestrand::testing {
namespace {

const std::string kCli = KESTRAND_CLI;

// One run of `kestrand-cli --check` in a folder holding the files below, and all it says.
struct TCheckCase {
    const char* Name;
    std::vector<std::string> Arguments;
    // Sent to the program's standard input, which it checks for the name `-` or when no file is
    // named.
    std::string Input;
    int ExitCode;
    std::string Out;
    std::string Err;
};

// GoogleTest finds this by argument-dependent lookup and prints the name of a case instead of the
// raw bytes of the struct.
void PrintTo(const TCheckCase& c, std::ostream* os) {
    *os << c.Name;
}

// Compared as a whole vector, so the order counts, and a file added to the test body has to be
// added here too.
const std::vector<std::string> kFiles = {"clean.txt", "hidden.txt", "tabs.c"};

const std::vector<TCheckCase> kCheckCases = {
    {"CleanFile", {"--check", "clean.txt", "hidden.txt"}, "", 0, "", ""},
    {"FindingsWithTheirPlaces",
     {"--check", "tabs.c", "clean.txt"},
     "",
     1,
     "tabs.c:2:1: 9 TAB\ntabs.c:3:1: 1 SOH\ntabs.c:3:3: 9 TAB\n",
     ""},
    {"AllowedByNumber", {"--check", "--allow=9", "tabs.c"}, "", 1, "tabs.c:3:1: 1 SOH\n", ""},
    {"AllowedByNameInAnyCase", {"--check", "--allow=tab,SOH", "tabs.c"}, "", 0, "", ""},
    {"MaxFindingsThenHowManyMore",
     {"--check", "--max-findings=1", "tabs.c"},
     "",
     1,
     "tabs.c:2:1: 9 TAB\ntabs.c: 2 more findings\n",
     ""},
    {"NoFindingListed",
     {"--check", "--max-findings=0", "tabs.c"},
     "",
     1,
     "tabs.c: 3 more findings\n",
     ""},
    {"UnicodeAddsHiddenCharactersAndBytesThatAreNotUtf8",
     {"--check", "--unicode", "hidden.txt", "-"},
     "\x80",
     1,
     "hidden.txt:1:2: U+200B ZWSP\nhidden.txt:2:1: U+202E RLO\n-:1:1: 0x80 NOT-UTF-8\n",
     ""},
    {"StandardInputWithoutNames", {"--check"}, "ok\n\x1b[m", 1, "-:2:1: 27 ESC\n", ""},
    {"UnreadableFilesAreToldAndTheOthersChecked",
     {"--check", "missing.txt", "tabs.c", ".", "--allow=TAB"},
     "",
     2,
     "tabs.c:3:1: 1 SOH\n",
     "kestrand-cli: Cannot open missing.txt: No such file or directory.\n"
     "kestrand-cli: Cannot read .: Is a directory.\n"},
    {"UnknownCode",
     {"--check", "--allow=9,DEL"},
     "",
     2,
     "",
     "kestrand-cli: invalid argument '9,DEL' for '--allow'\n"},
    {"CodeOutOfRange",
     {"--check", "--allow=32"},
     "",
     2,
     "",
     "kestrand-cli: invalid argument '32' for '--allow'\n"},
    {"MaxFindingsNotANumber",
     {"--check", "--max-findings=ten"},
     "",
     2,
     "",
     "kestrand-cli: invalid argument 'ten' for '--max-findings'\n"},
    {"CheckOptionWithoutCheck",
     {"--max-findings=3", "tabs.c"},
     "",
     2,
     "",
     "kestrand-cli: '--max-findings' goes with '--check'\n"},
    // A name that looks like one of the conversion's options is no silent option of a check.
    {"ConversionOptionWithCheck",
     {"--check", "-bevil.c"},
     "",
     2,
     "",
     "kestrand-cli: '-b' does not go with '--check'\n"},
    {"ColourWithCheck",
     {"--check", "tabs.c", "--color"},
     "",
     2,
     "",
     "kestrand-cli: '--color' does not go with '--check'\n"},
    {"NamesAfterDashDashAreChecked",
     {"--check", "--", "-a.c", "tabs.c"},
     "",
     2,
     "tabs.c:2:1: 9 TAB\ntabs.c:3:1: 1 SOH\ntabs.c:3:3: 9 TAB\n",
     "kestrand-cli: Cannot open -a.c: No such file or directory.\n"},
    {"CheckWithSummary",
     {"--check", "--summary", "tabs.c"},
     "",
     2,
     "",
     "kestrand-cli: '--summary' and '--check' do not go together\n"},
};

class CliCheckTest : public ::testing::TestWithParam<TCheckCase> {};

TEST_P(CliCheckTest, ListsTheFindingsAndExitsWithItsCode) {
    const TCheckCase& c = GetParam();
    TScratchFolder scratch;
    WriteFile("clean.txt", "fine\r\nall the same\n");
    // The literal is split because a hex escape takes in every hex digit after it, so `\x8Bb`
    // would be one escape too large for a char. The bytes are U+200B at 1:2 and U+202E at 2:1,
    // which count as findings only with `--unicode`.
    WriteFile("hidden.txt", "a\xE2\x80\x8B"
                            "b\n\xE2\x80\xAE");
    WriteFile("tabs.c", "int a;\n\tb;\r\n\x01x\t");
    std::vector<std::string> command{kCli};
    command.insert(command.end(), c.Arguments.begin(), c.Arguments.end());

    const TProcessResult result = RunProcess(command, c.Input);

    EXPECT_EQ(result.ExitCode, c.ExitCode);
    EXPECT_EQ(result.Out, c.Out);
    // Unreadable files give exit code 2 as well, but their rows also list findings, so a non-empty
    // Out sends them to the exact comparison.
    if (c.ExitCode == 2 && c.Out.empty()) { // a wrong command line: the usage follows
        EXPECT_TRUE(result.Err.starts_with(c.Err)) << result.Err;
    } else {
        EXPECT_EQ(result.Err, c.Err);
    }
    EXPECT_EQ(ListFolder("."), kFiles) << "nothing written";
}

INSTANTIATE_TEST_SUITE_P(Cases, CliCheckTest, ::testing::ValuesIn(kCheckCases),
                         [](const auto& row) { return std::string(row.param.Name); });

} // namespace
} // namespace kestrand::testing
