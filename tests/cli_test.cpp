#include "run_process.h"
#include "scratch_folder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kestrand::testing {
namespace {

namespace fs = std::filesystem;

const std::string kCli = KESTRAND_CLI;
const std::string kEarlierOutput = "the earlier output\n";

struct TCliCase {
    const char* Name;
    std::vector<std::string> Arguments;
    std::string Input;
    int ExitCode;
    std::string Out;
    std::string Err; // compared as a prefix
    std::string OutputFileAfter = kEarlierOutput;
};

void PrintTo(const TCliCase& c, std::ostream* os) {
    *os << c.Name;
}

const std::vector<TCliCase> kCliCases = {
    {"Version", {"--version"}, "", 0, "kestrand-cli " KESTRAND_VERSION "\n", ""},
    // The forms of the names: standard input holds "s\t", in.txt "x\0", so what comes out
    // and where shows both the source and the sink.
    {"NoNamesIsAFilter", {}, "s\t", 0, "s<#9#>\r\n", ""},
    {"DashAloneReadsStandardInput", {"-"}, "s\t", 0, "s<#9#>\r\n", ""},
    {"OneNameWritesStandardOutput", {"in.txt"}, "s\t", 0, "x<#0#>\r\n", ""},
    {"TwoNames", {"in.txt", "out.txt"}, "s\t", 0, "", "", "x<#0#>\r\n"},
    {"OptionsMayFollowTheName", {"in.txt", "-b", "["}, "s\t", 0, "x[0#>\r\n", ""},
    {"DashDashEndsTheOptions",
     {"--", "-b"},
     "s\t",
     1,
     "",
     "kestrand-cli: Could not open input file -b\n"},
    {"DashAfterDashDashIsStillAStream",
     {"-a", "]", "--", "-", "out.txt"},
     "s\t",
     0,
     "",
     "",
     "s<#9]\r\n"},
    {"ThreeNames", {"in.txt", "out.txt", "more.txt"}, "", 2, "", "Usage: kestrand-cli [-b TEXT"},
    {"UnknownOption", {"-x", "in.txt", "out.txt"}, "", 2, "", "kestrand-cli: invalid option"},
    {"MissingMarkerArgument",
     {"in.txt", "out.txt", "-b"},
     "",
     2,
     "",
     "kestrand-cli: option requires"},
    {"PipeToPipe", {"-", "-"}, "a\tb\r\nc\r", 0, "a<#9#>b\r\nc<#13#>\r\n", ""},
    {"ShortMarkers", {"-b", "[", "-a", "]", "-", "-"}, "\t\r\n", 0, "[9]\r\n", ""},
    {"LongMarkersAreAllowed",
     {"--before=<<<<<", "--after=>>>>>", "-", "-"},
     "\x1f",
     0,
     "<<<<<31>>>>>\r\n",
     ""},
    {"FileToPipe", {"in.txt", "-"}, "", 0, "x<#0#>\r\n", ""},
    {"PipeToFile", {"-", "out.txt"}, "new\n", 0, "", "", "new\r\n"},
    {"MissingInput",
     {"missing.txt", "out.txt"},
     "",
     1,
     "",
     "kestrand-cli: Could not open input file missing.txt\n"},
    {"EmptyBefore",
     {"-b", "", "-", "-"},
     "",
     1,
     "",
     "kestrand-cli: Please enter String before Ansi Code!\n"},
    {"EmptyAfter",
     {"-a", "", "in.txt", "out.txt"},
     "",
     1,
     "",
     "kestrand-cli: Please enter String after Ansi Code!\n"},
    {"SameFile",
     {"in.txt", "./in.txt"},
     "",
     1,
     "",
     "kestrand-cli: Input file name and output file name must not be identical.\n"},
    {"CannotCreateGivesTheReasonAndAPeriod",
     {"in.txt", "nowhere/out.txt"},
     "",
     2,
     "",
     "kestrand-cli: Cannot create file nowhere/out.txt: No such file or directory.\n"},
    {"FullDevice",
     {"-", "/dev/full"},
     "x",
     2,
     "",
     "kestrand-cli: Stream write error: No space left on device.\n"},
};

const std::string kInput("x\0", 2);

// Runs `command` in a scratch folder holding in.txt and out.txt and checks what it did:
// exit code, both streams, the output file, and the input, which is never changed.
void ExpectOutcome(const std::vector<std::string>& command, const std::string& input,
                   const TCliCase& c) {
    TScratchFolder scratch;
    WriteFile("in.txt", kInput);
    WriteFile("out.txt", kEarlierOutput);

    const TProcessResult result = RunProcess(command, input);

    EXPECT_EQ(result.ExitCode, c.ExitCode);
    EXPECT_EQ(result.Out, c.Out);
    EXPECT_TRUE(result.Err.starts_with(c.Err)) << result.Err;
    if (c.ExitCode == 0) {
        EXPECT_EQ(result.Err, "");
    }
    EXPECT_EQ(ReadFile("out.txt"), c.OutputFileAfter);
    EXPECT_EQ(ReadFile("in.txt"), kInput);
    EXPECT_EQ(ListFolder("."), (std::vector<std::string>{"in.txt", "out.txt"}));
}

class CliTest : public ::testing::TestWithParam<TCliCase> {};

TEST_P(CliTest, ExitsWithItsCodeAndSaysExactlyWhatItShould) {
    std::vector<std::string> command{kCli};
    command.insert(command.end(), GetParam().Arguments.begin(), GetParam().Arguments.end());
    ExpectOutcome(command, GetParam().Input, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, CliTest, ::testing::ValuesIn(kCliCases),
                         [](const auto& row) { return std::string(row.param.Name); });

// Cases that need the shell: closed streams, process substitution, redirections. The
// program is "$0"; Arguments holds the one command line.
const std::vector<TCliCase> kShellCases = {
    {"ClosedStandardInput",
     {R"("$0" - out.txt <&-)"},
     "",
     2,
     "",
     "kestrand-cli: I/O error 9: Bad file descriptor.\n"},
    {"ClosedStandardOutput",
     {R"("$0" in.txt - >&-)"},
     "",
     2,
     "",
     "kestrand-cli: Stream write error: Bad file descriptor.\n"},
    {"ProcessSubstitutionAsInput",
     {R"("$0" <(printf 'a\tb\n') out.txt)"},
     "",
     0,
     "",
     "",
     "a<#9#>b\r\n"},
    {"DevStdoutIntoAPipe", {R"("$0" in.txt /dev/stdout | cat)"}, "", 0, "x<#0#>\r\n", ""},
    {"DevStdoutAddsToWhatTheShellKept",
     {R"("$0" in.txt /dev/stdout >> out.txt)"},
     "",
     0,
     "",
     "",
     kEarlierOutput + "x<#0#>\r\n"},
    {"DevFdIntoAPipe", {R"("$0" in.txt /dev/fd/3 3>&1 | cat)"}, "", 0, "x<#0#>\r\n", ""},
    {"ProcessSubstitutionAsOutput", {R"("$0" in.txt >(cat); wait $!)"}, "", 0, "x<#0#>\r\n", ""},
    {"OutputLeadsToTheInputsOwnDescriptor",
     {R"("$0" in.txt /dev/fd/3 3<&-)"},
     "",
     1,
     "",
     "kestrand-cli: Input file name and output file name must not be identical.\n"},
    {"AppendedToItsOwnInput",
     {R"("$0" in.txt - >> in.txt)"},
     "",
     1,
     "",
     "kestrand-cli: Input file name and output file name must not be identical.\n"},
    {"OneNameAppendedToItself",
     {R"("$0" in.txt >> in.txt)"},
     "",
     1,
     "",
     "kestrand-cli: Input file name and output file name must not be identical.\n"},
    {"HelpIntoAFullDevice",
     {R"("$0" --help > /dev/full)"},
     "",
     2,
     "",
     "kestrand-cli: Stream write error: No space left on device.\n"},
};

// Colour: only where asked for, or on a terminal (a pseudo-terminal made by script(1), which
// turns the line end into CR CR LF) that NO_COLOR does not turn off.
const std::string kColouredNul = "x\x1b[35m<#0#>\x1b[m";
const std::vector<TCliCase> kColourCases = {
    {"AlwaysIntoAPipe", {R"("$0" --color=always in.txt | cat)"}, "", 0, kColouredNul + "\r\n", ""},
    {"AlwaysIntoAFile", {R"("$0" --color in.txt out.txt)"}, "", 0, "", "", kColouredNul + "\r\n"},
    {"AutoIntoAPipe", {R"("$0" in.txt | cat)"}, "", 0, "x<#0#>\r\n", ""},
    {"AutoOnATerminal",
     {R"(TERM=xterm script -qc "'$0' --color=auto in.txt" /dev/null </dev/null)"},
     "",
     0,
     kColouredNul + "\r\r\n",
     ""},
    {"NeverOnATerminal",
     {R"(TERM=xterm script -qc "'$0' --color=never in.txt" /dev/null </dev/null)"},
     "",
     0,
     "x<#0#>\r\r\n",
     ""},
    {"NoColorTurnsAutoOff",
     {R"(NO_COLOR=1 TERM=xterm script -qc "'$0' in.txt" /dev/null </dev/null)"},
     "",
     0,
     "x<#0#>\r\r\n",
     ""},
    {"UnknownWhen",
     {R"("$0" --color=sometimes in.txt)"},
     "",
     2,
     "",
     "kestrand-cli: invalid argument 'sometimes' for '--color'\n"},
};

class CliShellTest : public ::testing::TestWithParam<TCliCase> {};

TEST_P(CliShellTest, ExitsWithItsCodeAndSaysExactlyWhatItShould) {
    ExpectOutcome({"bash", "-c", GetParam().Arguments.at(0), kCli}, GetParam().Input, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, CliShellTest, ::testing::ValuesIn(kShellCases),
                         [](const auto& row) { return std::string(row.param.Name); });
INSTANTIATE_TEST_SUITE_P(Colour, CliShellTest, ::testing::ValuesIn(kColourCases),
                         [](const auto& row) { return std::string(row.param.Name); });

TEST(CliHelpTest, ShowsUsageAndTheExitCodes) {
    const TProcessResult result = RunProcess({kCli, "--help"});
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_TRUE(result.Out.starts_with("Usage: kestrand-cli [-b TEXT | --before=TEXT] "
                                       "[-a TEXT | --after=TEXT]\n"
                                       "                    [--color[=WHEN]] [INPUT [OUTPUT]]\n"));
    EXPECT_NE(result.Out.find("Exit status"), std::string::npos);
    EXPECT_EQ(result.Err, "");
}

// Root may read and write anything, so these run the program as an unprivileged user.
class UnprivilegedCliTest : public ::testing::Test {
protected:
    static constexpr uid_t kNobody = 65534;
    static constexpr uid_t kDaemon = 1;

    void SetUp() override {
        if (::geteuid() != 0 || RunProcess({"setpriv", "--version"}).ExitCode != 0) {
            GTEST_SKIP() << "needs root and setpriv";
        }
        fs::permissions(scratch_.Path(), fs::perms::owner_all | fs::perms::group_read |
                                             fs::perms::group_exec | fs::perms::others_read |
                                             fs::perms::others_exec);
        if (!CanReach(kCli)) {
            GTEST_SKIP() << "an unprivileged user cannot reach " << kCli;
        }
    }

    static bool CanReach(const std::string& program) {
        return AsNobody({"test", "-x", program}).ExitCode == 0;
    }

    static TProcessResult AsNobody(std::vector<std::string> command) {
        const std::string id = std::to_string(kNobody);
        command.insert(command.begin(),
                       {"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups"});
        return RunProcess(command);
    }

    TScratchFolder scratch_;
};

TEST_F(UnprivilegedCliTest, UnreadableInputIsDeniedAndNothingIsWritten) {
    WriteFile("secret.txt", "private\n");
    ::chmod("secret.txt", 0600);

    const TProcessResult result = AsNobody({kCli, "secret.txt", "out.txt"});

    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_EQ(result.Err, "kestrand-cli: File access denied: Permission denied.\n");
    EXPECT_EQ(ListFolder("."), std::vector<std::string>{"secret.txt"});
}

TEST_F(UnprivilegedCliTest, ReadOnlyOutputIsNotReplaced) {
    WriteFile("in.txt", "new\n");
    WriteFile("out.txt", kEarlierOutput);
    ::chown(".", kNobody, kNobody);
    ::chown("out.txt", kNobody, kNobody);
    ::chmod("out.txt", 0444);

    const TProcessResult result = AsNobody({kCli, "in.txt", "out.txt"});

    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_EQ(result.Err, "kestrand-cli: Cannot create file out.txt: Permission denied.\n");
    EXPECT_EQ(ReadFile("out.txt"), kEarlierOutput);
    EXPECT_EQ(ListFolder("."), (std::vector<std::string>{"in.txt", "out.txt"}));
}

TEST_F(UnprivilegedCliTest, WritableOutputInALockedFolderIsRewrittenInPlace) {
    WriteFile("in.txt", "a\tb\n");
    WriteFile("out.txt", kEarlierOutput + kEarlierOutput);
    ::chown("out.txt", kNobody, kNobody);
    ::chmod("out.txt", 0640);

    const TProcessResult replaced = AsNobody({kCli, "in.txt", "out.txt"});
    const TProcessResult created = AsNobody({kCli, "in.txt", "new.txt"});

    EXPECT_EQ(replaced.ExitCode, 0) << replaced.Err;
    EXPECT_EQ(ReadFile("out.txt"), "a<#9#>b\r\n");
    struct stat status {};
    ::stat("out.txt", &status);
    EXPECT_EQ(status.st_uid, kNobody);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(created.ExitCode, 2);
    EXPECT_EQ(created.Err, "kestrand-cli: Cannot create file new.txt: Permission denied.\n");
    EXPECT_EQ(ListFolder("."), (std::vector<std::string>{"in.txt", "out.txt"}));
}

TEST_F(UnprivilegedCliTest, AnotherUsersGroupWritableFileStaysTheirs) {
    WriteFile("in.txt", "a\tb\n");
    WriteFile("out.txt", kEarlierOutput);
    ::chown(".", kNobody, kNobody);
    ::chown("out.txt", kDaemon, kNobody);
    ::chmod("out.txt", 0664);

    const TProcessResult result = AsNobody({kCli, "in.txt", "out.txt"});

    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_EQ(ReadFile("out.txt"), "a<#9#>b\r\n");
    struct stat status {};
    ::stat("out.txt", &status);
    EXPECT_EQ(status.st_uid, kDaemon);
    EXPECT_EQ(status.st_mode & 07777, 0664u);
    EXPECT_EQ(ListFolder("."), (std::vector<std::string>{"in.txt", "out.txt"}));
}

TEST_F(UnprivilegedCliTest, AnotherUsersFileInAStickyFolderIsRefusedBeforeReading) {
    fs::create_directory("sticky");
    ::chmod("sticky", 01777);
    WriteFile("sticky/theirs.txt", kEarlierOutput);
    ::chown("sticky/theirs.txt", kDaemon, kDaemon);
    ::chmod("sticky/theirs.txt", 0666);

    // An input without end: only a refusal made before reading lets the program stop.
    const TProcessResult result =
        AsNobody({"timeout", "10", kCli, "/dev/zero", "sticky/theirs.txt"});

    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_EQ(result.Err,
              "kestrand-cli: Cannot create file sticky/theirs.txt: Permission denied.\n");
    EXPECT_EQ(ReadFile("sticky/theirs.txt"), kEarlierOutput);
    EXPECT_EQ(ListFolder("sticky"), std::vector<std::string>{"theirs.txt"});
}

} // namespace
} // namespace kestrand::testing
