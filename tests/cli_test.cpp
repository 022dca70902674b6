#include "cli_case.h"
#include "file_capabilities.h"
#include "fixtures.h"
#include "reference_transcription.h"
#include "run_process.h"
#include "scratch_folder.h"
#include "transcription/file_descriptor.h"

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <poll.h>
#include <string_view>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace kestrand::testing {
namespace {

namespace fs = std::filesystem;

const std::string kCli = KESTRAND_CLI;

const std::vector<TCliCase> kCliCases = {
    {"UnknownOption", {"-x", "in.txt", "out.txt"}, "", 2, "", "kestrand-cli: invalid option"},
    {"MissingMarkerArgument",
     {"in.txt", "out.txt", "-b"},
     "",
     2,
     "",
     "kestrand-cli: option requires"},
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
    // The summary goes to standard error after the conversion, whose bytes do not change.
    {"SummaryAsText",
     {"--summary", "-", "-"},
     "a\tb\r\nc\n<#\xE2\x80\x8B",
     0,
     "a<#9#>b\r\nc\r\n<#\xE2\x80\x8B\r\n",
     "kestrand-cli: -: 3 lines; 1 CR LF and 1 LF line ends: mixed; the last line has no LF\n"
     "kestrand-cli: -: code: 9 TAB once, at 1:2\n"
     "kestrand-cli: -: markers already in the input: \"<#\" once, at 3:1; the output cannot be "
     "read back unambiguously\n"
     "kestrand-cli: -: hidden or reordering characters: U+200B ZWSP once, at 3:3\n"},
    // The odd cases: an empty file, none of the codes, a file that looks binary (whose line
    // ends are left out).
    {"SummaryOfAnEmptyFile", {"--summary", "-", "-"}, "", 0, "", "kestrand-cli: -: empty file\n"},
    {"SummaryWithoutCodes",
     {"--summary", "-", "-"},
     "text",
     0,
     "text\r\n",
     "kestrand-cli: -: 1 line; no line ends; the last line has no LF\n"
     "kestrand-cli: -: no control codes\n"},
    {"SummaryOfABinaryFile",
     {"--summary", "-", "-"},
     std::string("\x7f"
                 "ELF\2\1\0\r\r\r",
                 10),
     0,
     "\x7f"
     "ELF<#2#><#1#><#0#><#13#><#13#><#13#>\r\n",
     "kestrand-cli: -: codes: 0 NUL once, at 1:7; 1 SOH once, at 1:6; 2 STX once, at 1:5; 13 CR "
     "3 times, first at 1:8\n"
     "kestrand-cli: -: hidden or reordering characters: U+007F DEL once, at 1:1\n"
     "kestrand-cli: -: looks binary\n"},
    {"SummaryAsJson",
     {"--summary=json", "-b", "[", "in.txt", "out.txt"},
     "",
     0,
     "",
     R"({"file":"in.txt","lines":1,"line_ends":{"crlf":0,"lf":0,"cr":0,)"
     R"("last_line_unterminated":true},"mixed":false,"codes":{"0":{"count":1,"first":[1,2]}},)"
     R"("markers_in_input":{"before":{"count":0,"first":null},"after":{"count":0,"first":null}},)"
     R"("unicode":{"invalid_utf8":{"count":0,"first":null}},"hints":["looks binary"]})"
     "\n",
     "x[0#>\r\n"},
    {"SummaryOfUtf16",
     {"--summary", "-", "-"},
     std::string("\xFF\xFEh\0i\0", 6),
     0,
     "\xFF\xFEh<#0#>i<#0#>\r\n",
     "kestrand-cli: -: 1 line; no line ends; the last line has no LF\n"
     "kestrand-cli: -: code: 0 NUL twice, first at 1:4\n"
     "kestrand-cli: -: hidden or reordering characters: not UTF-8 twice, first at 1:1\n"
     "kestrand-cli: -: looks like UTF-16LE; convert it first, e.g. iconv -f UTF-16LE -t UTF-8\n"},
    // UTF-32's order mark begins as UTF-16's does.
    {"SummaryOfUtf32",
     {"--summary", "-", "-"},
     std::string("\xFF\xFE\0\0h\0\0\0", 8),
     0,
     "\xFF\xFE<#0#><#0#>h<#0#><#0#><#0#>\r\n",
     "kestrand-cli: -: 1 line; no line ends; the last line has no LF\n"
     "kestrand-cli: -: code: 0 NUL 5 times, first at 1:3\n"
     "kestrand-cli: -: hidden or reordering characters: not UTF-8 twice, first at 1:1\n"
     "kestrand-cli: -: looks like UTF-32LE; convert it first, e.g. iconv -f UTF-32LE -t UTF-8\n"},
    {"UnknownSummaryFormat",
     {"--summary=xml", "in.txt"},
     "",
     2,
     "",
     "kestrand-cli: invalid argument 'xml' for '--summary'\n"},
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
        EXPECT_EQ(result.Err, c.Err);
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

INSTANTIATE_TEST_SUITE_P(Arguments, CliTest, ::testing::ValuesIn(kArgumentCases),
                         [](const auto& row) { return std::string(row.param.Name); });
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
     "kestrand-cli: -: I/O error 9: Bad file descriptor.\n"},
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
    // With no descriptor left for /proc, the umask is unknown: never more open than 0600.
    {"UnknownUmaskGivesTheOwnerAlone",
     {R"(exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&-; umask 077; ulimit -n 6
        "$0" in.txt new.txt && stat -c %a new.txt && rm new.txt)"},
     "",
     0,
     "600\n",
     ""},
    // As with cat, a reader that leaves ends the program quietly by SIGPIPE.
    {"ReaderThatLeavesEndsItBySigpipe",
     {R"("$0" /dev/zero | head -c 10 >/dev/null; echo "${PIPESTATUS[0]}")"},
     "",
     0,
     "141\n",
     ""},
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
    // The notice of an input that cannot be opened gives the reason.
    {"InputIsAFolder",
     {R"("$0" . -)"},
     "",
     1,
     "",
     "kestrand-cli: Could not open input file .: Is a directory.\n"},
    {"InputIsALoopOfLinks",
     {R"(ln -s loop loop && "$0" loop -; status=$?; rm loop; exit $status)"},
     "",
     1,
     "",
     "kestrand-cli: Could not open input file loop: Too many levels of symbolic links.\n"},
    // A name with a reordering character (U+202E) in it is quoted in a check's findings.
    {"CheckNamesAreQuoted",
     {R"(n=$(printf 'a\342\200\256.c') && printf '\t' > "$n" && "$0" --check "$n"; s=$?; rm "$n"; exit $s)"},
     "",
     1,
     "'a'$'\\342\\200\\256''.c':1:1: 9 TAB\n",
     ""},
    // A check whose findings would go into a file it reads, and be found again without end.
    {"CheckIntoAFileItChecks",
     {R"("$0" --check --unicode in.txt >> in.txt)"},
     "",
     2,
     "",
     "kestrand-cli: in.txt: standard output writes into it, so it is not checked.\n"},
    // A summary that cannot be written is a failure, though the conversion went through.
    {"SummaryIntoAFullDevice", {R"("$0" --summary in.txt - 2>/dev/full)"}, "", 2, "x<#0#>\r\n", ""},
    {"SummaryWithStandardErrorClosed",
     {R"("$0" --summary=json in.txt - 2>&-)"},
     "",
     2,
     "x<#0#>\r\n",
     ""},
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
    {"SummaryKeepsTheColour",
     {R"("$0" --color --summary=json in.txt 2>/dev/null | cat)"},
     "",
     0,
     kColouredNul + "\r\n",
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
#ifdef KESTRAND_SANITIZED
    // UBSan checks a dynamic type through a pipe of its own, which an exhausted descriptor
    // table denies it: it then reports an object that is there as missing.
    if (std::string_view(GetParam().Name) == "UnknownUmaskGivesTheOwnerAlone") {
        GTEST_SKIP() << "needs descriptors the sanitizers' runtime takes";
    }
#endif
    ExpectOutcome({"bash", "-c", GetParam().Arguments.at(0), kCli}, GetParam().Input, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, CliShellTest, ::testing::ValuesIn(kShellCases),
                         [](const auto& row) { return std::string(row.param.Name); });
INSTANTIATE_TEST_SUITE_P(Colour, CliShellTest, ::testing::ValuesIn(kColourCases),
                         [](const auto& row) { return std::string(row.param.Name); });

TEST(CliHelpTest, ShowsUsageAndTheExitCodes) {
    const TProcessResult result = RunProcess({kCli, "--help"});
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_TRUE(result.Out.starts_with(
        "Usage: kestrand-cli [-b TEXT | --before=TEXT] [-a TEXT | --after=TEXT]\n"
        "                    [--color[=WHEN]] [--summary[=FORMAT]] [INPUT [OUTPUT]]\n"
        "   or: kestrand-cli --check [--allow=LIST] [--max-findings=N] [--unicode]\n"
        "                    [FILE...]\n"));
    EXPECT_NE(result.Out.find("Exit status"), std::string::npos);
    EXPECT_EQ(result.Err, "");
}

// Whether a pipe has no room left (a write to it would wait), asked through a write end of
// our own.
bool PipeIsFull(int readEnd) {
    const std::string name = "/proc/self/fd/" + std::to_string(readEnd);
    const TFileDescriptor probe(::open(name.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    pollfd room{probe.Get(), POLLOUT, 0};
    return probe && ::poll(&room, 1, 0) == 0;
}

// Whoever starts the program may have made the pipe it writes to non-blocking: O_NONBLOCK
// belongs to the pipe end, which the program shares and must leave as it is. A full pipe
// then waits for room, as a blocking one would, instead of failing with EAGAIN.
TEST(CliNonBlockingOutputTest, WaitsForRoomInAFullPipe) {
    TScratchFolder scratch;
    const std::string contents(std::size_t{1} << 20, '\t'); // output five times the largest pipe
    WriteFile("in.txt", contents);
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    const TFileDescriptor readEnd(ends[0]);
    TFileDescriptor writeEnd(ends[1]);
    ASSERT_EQ(::fcntl(writeEnd.Get(), F_SETFL, O_NONBLOCK), 0);
    const TFileDescriptor errors(::memfd_create("stderr", MFD_CLOEXEC));
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(writeEnd.Get(), STDOUT_FILENO);
        ::dup2(errors.Get(), STDERR_FILENO);
        ::execl(kCli.c_str(), kCli.c_str(), "in.txt", nullptr);
        ::_exit(127);
    }
    writeEnd = TFileDescriptor();
    // Nothing is read before the program has filled the pipe (or ended without doing so).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int status = 0;
    pid_t ended = 0;
    while (!PipeIsFull(readEnd.Get()) && (ended = ::waitpid(child, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const std::string output = ReadToEnd(readEnd.Get());
    if (ended == 0) {
        ::waitpid(child, &status, 0);
    }

    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(ReadToEnd(errors.Get()), "");
    const std::string expected = ReferenceTranscription(contents, "<#", "#>");
    EXPECT_TRUE(output == expected) << output.size() << " bytes instead of " << expected.size();
}

struct TUnprivilegedCase {
    const char* Name;
    // Prepares, as root, the scratch folder that nobody runs in (which root owns, 0755).
    std::function<void()> Setup;
    std::vector<std::string> Arguments;
    int ExitCode;
    std::string Err;
    // The file looked at afterwards, what it must hold and how it must look, and the names in
    // its folder then.
    std::string File;
    std::string Contents;
    uid_t Owner;
    mode_t Mode;
    std::vector<std::string> Listing;
};

void PrintTo(const TUnprivilegedCase& c, std::ostream* os) {
    *os << c.Name;
}

void Give(const std::string& name, uid_t owner, gid_t group, mode_t mode) {
    ASSERT_EQ(::chown(name.c_str(), owner, group), 0) << name;
    ASSERT_EQ(::chmod(name.c_str(), mode), 0) << name;
}

const std::vector<TUnprivilegedCase> kUnprivilegedCases = {
    {"UnreadableInputIsDeniedAndNothingIsWritten",
     [] {
         WriteFile("secret.txt", "private\n");
         ::chmod("secret.txt", 0600);
     },
     {"secret.txt", "out.txt"},
     2,
     "kestrand-cli: secret.txt: File access denied: Permission denied.\n",
     "secret.txt",
     "private\n",
     0,
     0600,
     {"secret.txt"}},
    {"ReadOnlyOutputIsNotReplaced",
     [] {
         WriteFile("in.txt", "new\n");
         WriteFile("out.txt", kEarlierOutput);
         Give(".", kNobody, kNobody, 0755);
         Give("out.txt", kNobody, kNobody, 0444);
     },
     {"in.txt", "out.txt"},
     2,
     "kestrand-cli: Cannot create file out.txt: Permission denied.\n",
     "out.txt",
     kEarlierOutput,
     kNobody,
     0444,
     {"in.txt", "out.txt"}},
    {"WritableOutputInALockedFolderIsRewrittenInPlace",
     [] {
         WriteFile("in.txt", "a\tb\n");
         WriteFile("out.txt", kEarlierOutput + kEarlierOutput);
         Give("out.txt", kNobody, kNobody, 0640);
     },
     {"in.txt", "out.txt"},
     0,
     "",
     "out.txt",
     "a<#9#>b\r\n",
     kNobody,
     0640,
     {"in.txt", "out.txt"}},
    {"NewOutputInALockedFolderIsRefused",
     [] { WriteFile("in.txt", "a\tb\n"); },
     {"in.txt", "new.txt"},
     2,
     "kestrand-cli: Cannot create file new.txt: Permission denied.\n",
     "in.txt",
     "a\tb\n",
     0,
     0644,
     {"in.txt"}},
    {"AnotherUsersGroupWritableFileStaysTheirs",
     [] {
         WriteFile("in.txt", "a\tb\n");
         WriteFile("out.txt", kEarlierOutput);
         Give(".", kNobody, kNobody, 0755);
         Give("out.txt", kDaemon, kNobody, 0664);
     },
     {"in.txt", "out.txt"},
     0,
     "",
     "out.txt",
     "a<#9#>b\r\n",
     kDaemon,
     0664,
     {"in.txt", "out.txt"}},
    // An input without end: only a refusal made before reading lets the program stop.
    {"AnotherUsersFileInAStickyFolderIsRefusedBeforeReading",
     [] {
         fs::create_directory("sticky");
         ::chmod("sticky", 01777);
         WriteFile("sticky/theirs.txt", kEarlierOutput);
         Give("sticky/theirs.txt", kDaemon, kDaemon, 0666);
     },
     {"/dev/zero", "sticky/theirs.txt"},
     2,
     "kestrand-cli: Cannot create file sticky/theirs.txt: Permission denied.\n",
     "sticky/theirs.txt",
     kEarlierOutput,
     kDaemon,
     0666,
     {"theirs.txt"}},
    // The user's own file with the set-group-id bit of their own group keeps it.
    {"SetGroupIdBitOfTheOwnersGroupIsKept",
     [] {
         WriteFile("in.txt", "a\tb\n");
         WriteFile("out.txt", kEarlierOutput);
         Give(".", kNobody, kNobody, 0755);
         Give("out.txt", kNobody, kNobody, 02664);
     },
     {"in.txt", "out.txt"},
     0,
     "",
     "out.txt",
     "a<#9#>b\r\n",
     kNobody,
     02664,
     {"in.txt", "out.txt"}},
    // A group nobody is not in (given by a set-group-id folder) lets them neither keep the
    // bit on a replacement nor set it again after writing: refused, never dropped silently.
    {"SetGroupIdBitOfAnotherGroupIsRefusedNotDropped",
     [] {
         WriteFile("in.txt", "a\tb\n");
         WriteFile("out.txt", kEarlierOutput);
         Give(".", kNobody, kDaemon, 02775);
         Give("out.txt", kNobody, kDaemon, 02664);
     },
     {"/dev/zero", "out.txt"},
     2,
     "kestrand-cli: Cannot create file out.txt: Operation not permitted.\n",
     "out.txt",
     kEarlierOutput,
     kNobody,
     02664,
     {"in.txt", "out.txt"}},
    // Writing removes a file's capabilities, which only a privileged user may give back.
    {"FileCapabilitiesTheUserCannotGiveBackAreRefusedNotDropped",
     [] {
         WriteFile("in.txt", "a\tb\n");
         WriteFile("out.txt", kEarlierOutput);
         Give(".", kNobody, kNobody, 0755);
         Give("out.txt", kNobody, kNobody, 0755);
         ASSERT_TRUE(GiveCapability("out.txt"));
     },
     {"/dev/zero", "out.txt"},
     2,
     "kestrand-cli: Cannot create file out.txt: Operation not permitted.\n",
     "out.txt",
     kEarlierOutput,
     kNobody,
     0755,
     {"in.txt", "out.txt"}},
};

// Root may read and write anything, so these run the program as an unprivileged user.
class UnprivilegedCliTest : public ::testing::TestWithParam<TUnprivilegedCase> {
protected:
    void SetUp() override {
        if (::geteuid() != 0 || RunProcess({"setpriv", "--version"}).ExitCode != 0) {
            GTEST_SKIP() << "needs root and setpriv";
        }
        fs::permissions(scratch_.Path(), fs::perms::owner_all | fs::perms::group_read |
                                             fs::perms::group_exec | fs::perms::others_read |
                                             fs::perms::others_exec);
        if (AsNobody({"test", "-x", kCli}).ExitCode != 0) {
            GTEST_SKIP() << "an unprivileged user cannot reach " << kCli;
        }
    }

    static TProcessResult AsNobody(std::vector<std::string> command) {
        const std::string id = std::to_string(kNobody);
        command.insert(command.begin(), {"setpriv", "--reuid=" + id, "--regid=" + id,
                                         "--clear-groups", "timeout", "10"});
        return RunProcess(command);
    }

    TScratchFolder scratch_;
};

TEST_P(UnprivilegedCliTest, DoesWhatTheUserMayAndNothingElse) {
    const TUnprivilegedCase& c = GetParam();
    c.Setup();
    std::vector<std::string> command{kCli};
    command.insert(command.end(), c.Arguments.begin(), c.Arguments.end());

    const TProcessResult result = AsNobody(command);

    EXPECT_EQ(result.ExitCode, c.ExitCode) << result.Err;
    EXPECT_EQ(result.Err, c.Err);
    EXPECT_EQ(ReadFile(c.File), c.Contents);
    struct stat status {};
    ::stat(c.File.c_str(), &status);
    EXPECT_EQ(status.st_uid, c.Owner);
    EXPECT_EQ(status.st_mode & 07777, c.Mode);
    EXPECT_EQ(ListFolder(fs::path(c.File).parent_path().empty()
                             ? "."
                             : fs::path(c.File).parent_path().string()),
              c.Listing);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnprivilegedCliTest, ::testing::ValuesIn(kUnprivilegedCases),
                         [](const auto& row) { return std::string(row.param.Name); });

} // namespace
} // namespace kestrand::testing
