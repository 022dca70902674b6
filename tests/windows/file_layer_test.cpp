#include "cli_case.h"
#include "cli_path.h"
#include "fixtures.h"
#include "reference_transcription.h"
#include "sample_text.h"
#include "scratch_folder.h"
#include "started_process.h"
#include "transcription/closing_period.h"
#include "transcription/file_error.h"
#include "transcription/utf16.h"
#include "transcription/windows/handle.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <windows.h>

namespace kestrand::testing {
namespace {

namespace fs = std::filesystem;

const std::string kCli = CliPath();
const std::string kInput("x\0", 2);
const std::string kIdenticalText =
    "kestrand-cli: Input file name and output file name must not be identical.\n";

std::string FailureText(const std::string& text, DWORD reason) {
    return "kestrand-cli: " +
           WithClosingPeriod(text + ": " + ReasonText(static_cast<int>(reason))) + "\n";
}

// Run in a folder holding in.txt ("x\0"), its hard link hard.txt, out.txt and a folder sub.
const std::vector<TCliCase> kCliCases = {
    // The complaint names the program as every other message does.
    {"UnknownOption",
     {"-x", "in.txt", "out.txt"},
     "",
     2,
     "",
     "kestrand-cli: invalid option -- 'x'"},
    // No CR is added before LF, and Ctrl+Z is a byte like any other, on both sides.
    {"StandardStreamsAreBinary", {"-", "-"}, "a\x1a\r\nb\n", 0, "a<#26#>\r\nb\r\n", ""},
    {"MarkersInUtf8", {"-b", "«", "-a", "»", "in.txt", "-"}, "", 0, "x«0»\r\n", ""},
    {"OtherLetterCase", {"in.txt", "IN.TXT"}, "", 1, "", kIdenticalText},
    {"DotStep", {"in.txt", ".\\in.txt"}, "", 1, "", kIdenticalText},
    {"ParentStep", {"in.txt", "sub\\..\\in.txt"}, "", 1, "", kIdenticalText},
    {"HardLink", {"in.txt", "hard.txt"}, "", 1, "", kIdenticalText},
    {"MissingFolder",
     {"in.txt", "nowhere\\out.txt"},
     "",
     2,
     "",
     FailureText("Cannot create file nowhere\\out.txt", ERROR_PATH_NOT_FOUND)},
    // A file or a pipe gets the message's UTF-8 bytes, as a console does not.
    {"MessageInUtf8",
     {"caf\u00E9\u20AC.txt", "out.txt"},
     "",
     1,
     "",
     FailureText("Could not open input file caf\u00E9\u20AC.txt", ERROR_FILE_NOT_FOUND)},
    {"AFolderAsInput",
     {"sub", "out.txt"},
     "",
     1,
     "",
     FailureText("Could not open input file sub", ERROR_ACCESS_DENIED)},
    {"AFolderAsOutput",
     {"in.txt", "sub"},
     "",
     2,
     "",
     FailureText("Cannot create file sub", ERROR_ACCESS_DENIED)},
};

class WindowsCliTest : public ::testing::TestWithParam<TCliCase> {};

TEST_P(WindowsCliTest, ExitsWithItsCodeAndLeavesNothingBehind) {
    const TCliCase& c = GetParam();
    TScratchFolder scratch;
    WriteFile("in.txt", kInput);
    fs::create_hard_link("in.txt", "hard.txt");
    WriteFile("out.txt", kEarlierOutput);
    fs::create_directory("sub");
    std::vector<std::string> command{kCli};
    command.insert(command.end(), c.Arguments.begin(), c.Arguments.end());

    const TProcessResult result = RunProcess(command, c.Input);

    EXPECT_EQ(result.ExitCode, c.ExitCode);
    EXPECT_EQ(result.Out, c.Out);
    EXPECT_TRUE(result.Err.starts_with(c.Err)) << result.Err;
    EXPECT_EQ(ReadFile("out.txt"), c.OutputFileAfter);
    EXPECT_EQ(ReadFile("in.txt"), kInput);
    EXPECT_EQ(ListFolder("."), (std::vector<std::string>{"hard.txt", "in.txt", "out.txt", "sub"}));
}

INSTANTIATE_TEST_SUITE_P(Arguments, WindowsCliTest, ::testing::ValuesIn(kArgumentCases),
                         [](const auto& row) { return std::string(row.param.Name); });
INSTANTIATE_TEST_SUITE_P(Cases, WindowsCliTest, ::testing::ValuesIn(kCliCases),
                         [](const auto& row) { return std::string(row.param.Name); });

// Windows has no iconv: the advice for a file in another encoding is one that works there.
TEST(WindowsSummaryTest, AdvisesWhatWindowsCanDoWithUtf16) {
    const TProcessResult result =
        RunProcess({kCli, "--summary", "-", "-"}, std::string("\xFF\xFEh\0i\0", 6));

    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_NE(result.Err.find("kestrand-cli: -: looks like UTF-16LE; convert it first, e.g. save "
                              "it as UTF-8 in an editor, or in PowerShell: Get-Content -Encoding "
                              "Unicode IN | Set-Content -Encoding UTF8 OUT\n"),
              std::string::npos)
        << result.Err;
    EXPECT_EQ(result.Err.find("iconv"), std::string::npos) << result.Err;
}

TEST(WindowsOutputTest, ReadOnlyOutputIsRefusedAndLeftAlone) {
    TScratchFolder scratch;
    WriteFile("in.txt", kInput);
    WriteFile("out.txt", kEarlierOutput);
    ASSERT_TRUE(::SetFileAttributesW(L"out.txt", FILE_ATTRIBUTE_READONLY));

    const TProcessResult result = RunProcess({kCli, "in.txt", "out.txt"});

    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_EQ(result.Err, FailureText("Cannot create file out.txt", ERROR_ACCESS_DENIED));
    EXPECT_EQ(ReadFile("out.txt"), kEarlierOutput);
    EXPECT_NE(::GetFileAttributesW(L"out.txt") & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_EQ(ListFolder("."), (std::vector<std::string>{"in.txt", "out.txt"}));
    ::SetFileAttributesW(L"out.txt", FILE_ATTRIBUTE_NORMAL);
}

// Another program that holds a file without sharing it: the run fails before it changes
// anything.
TEST(WindowsOutputTest, FilesHeldExclusivelyElsewhereAreLeftAlone) {
    const struct {
        const wchar_t* Held;
        std::string Err;
    } cases[] = {
        {L"in.txt", FailureText("in.txt: File access denied", ERROR_SHARING_VIOLATION)},
        {L"out.txt", FailureText("Cannot create file out.txt", ERROR_SHARING_VIOLATION)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ToUtf8(c.Held));
        TScratchFolder scratch;
        WriteFile("in.txt", kInput);
        WriteFile("out.txt", kEarlierOutput);
        THandle held(::CreateFileW(c.Held, GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(held);

        const TProcessResult result = RunProcess({kCli, "in.txt", "out.txt"});
        held.Close();

        EXPECT_EQ(result.ExitCode, 2);
        EXPECT_EQ(result.Err, c.Err);
        EXPECT_EQ(ReadFile("in.txt"), kInput);
        EXPECT_EQ(ReadFile("out.txt"), kEarlierOutput);
        EXPECT_EQ(ListFolder("."), (std::vector<std::string>{"in.txt", "out.txt"}));
    }
}

// Wine keeps neither access control lists, creation times nor the not-indexed attribute, so
// only these attributes can be seen to survive here.
TEST(WindowsOutputTest, ReplacementKeepsTheAttributes) {
    TScratchFolder scratch;
    WriteFile("in.txt", kInput);
    WriteFile("out.txt", kEarlierOutput);
    constexpr DWORD kAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    ASSERT_TRUE(::SetFileAttributesW(L"out.txt", kAttributes));

    const TProcessResult result = RunProcess({kCli, "in.txt", "out.txt"});

    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_EQ(ReadFile("out.txt"), "x<#0#>\r\n");
    EXPECT_EQ(::GetFileAttributesW(L"out.txt") & ~FILE_ATTRIBUTE_ARCHIVE, kAttributes);
    EXPECT_EQ(ListFolder("."), (std::vector<std::string>{"in.txt", "out.txt"}));
}

// A folder chain whose full path is longer than the 260 characters of old Windows calls.
std::string LongFolder() {
    std::string relative;
    std::wstring full = L"\\\\?\\" + fs::current_path().wstring();
    for (int level = 0; level < 6; ++level) {
        const std::string step(60, static_cast<char>('a' + level));
        relative += step + "\\";
        full += L"\\" + ToUtf16(step);
        ::CreateDirectoryW(full.c_str(), nullptr);
    }
    return relative;
}

struct TNameCase {
    const char* Name;
    std::string Input;
    std::string Output;
};

void PrintTo(const TNameCase& c, std::ostream* os) {
    *os << c.Name;
}

const std::vector<TNameCase> kNameCases = {
    {"NonLatinWithSpaces", "Zürich Ωμέγα 東京.txt", "выход 出力.txt"},
    {"Emoji", "\xF0\x9F\x93\x84 in.txt", "\xF0\x9F\x93\x9D out.txt"},
    {"LongerThan260", "{long}in.txt", "{long}out.txt"},
};

class WindowsNameTest : public ::testing::TestWithParam<TNameCase> {};

TEST_P(WindowsNameTest, ConvertsAndReplacesUnderAnyName) {
    TScratchFolder scratch;
    const std::string folder = GetParam().Input.starts_with("{long}") ? LongFolder() : "";
    const auto named = [&folder](std::string name) {
        return name.starts_with("{long}") ? folder + name.substr(6) : name;
    };
    const TConversionRequest request{named(GetParam().Input), named(GetParam().Output), "<#", "#>"};
    const std::wstring prefix = L"\\\\?\\" + fs::current_path().wstring() + L"\\";
    const fs::path input = prefix + ToUtf16(request.InputName);
    const fs::path output = prefix + ToUtf16(request.OutputName);
    ASSERT_GT(output.wstring().size(), folder.empty() ? 0u : 260u);
    WriteFile(input, kSampleInput);
    WriteFile(output, kEarlierOutput);

    EXPECT_EQ(RunConversion(request), kDone);

    EXPECT_EQ(ReadFile(output), kSampleConverted);
    EXPECT_EQ(RunConversion({request.InputName, "./" + request.InputName, "<#", "#>"}).Text,
              "Input file name and output file name must not be identical.");
    EXPECT_EQ(ReadFile(input), kSampleInput);
    // Listed by the system itself: std::filesystem does not take \\?\ paths whole.
    std::vector<std::string> listing;
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileW((prefix + ToUtf16(folder) + L"*").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    do {
        if (found.cFileName[0] != L'.' || std::wstring_view(found.cFileName).size() > 2) {
            listing.push_back(ToUtf8(found.cFileName));
        }
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    std::sort(listing.begin(), listing.end());
    std::vector<std::string> expected{request.InputName.substr(folder.size()),
                                      request.OutputName.substr(folder.size())};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listing, expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowsNameTest, ::testing::ValuesIn(kNameCases),
                         [](const auto& row) { return std::string(row.param.Name); });

TEST(WindowsMonitorTest, CancelSetsTheEventAndLeavesTheEarlierOutput) {
    TScratchFolder scratch;
    WriteFile("in.txt", kSampleInput);
    WriteFile("out.txt", kEarlierOutput);
    TConversionMonitor monitor;
    const auto wake = reinterpret_cast<HANDLE>(monitor.WakeHandle());
    EXPECT_EQ(::WaitForSingleObject(wake, 0), WAIT_TIMEOUT);

    monitor.Cancel();

    EXPECT_EQ(::WaitForSingleObject(wake, 0), WAIT_OBJECT_0);
    EXPECT_THROW(RunConversion({"in.txt", "out.txt", "<#", "#>"}, {.Monitor = &monitor}),
                 TConversionCancelled);
    EXPECT_EQ(ReadFile("out.txt"), kEarlierOutput);
    EXPECT_EQ(ListFolder("."), (std::vector<std::string>{"in.txt", "out.txt"}));
}

BOOL WINAPI IgnoreEvent(DWORD) {
    return TRUE;
}

// Sends a console event to the processes of `process`'s console, which is not this one's.
bool SendConsoleEvent(const TStartedProcess& process, DWORD event) {
    ::FreeConsole();
    if (!::AttachConsole(process.Id())) {
        return false;
    }
    ::SetConsoleCtrlHandler(IgnoreEvent, TRUE); // this process is on that console now too
    const bool sent = ::GenerateConsoleCtrlEvent(event, 0) != FALSE;
    ::FreeConsole();
    ::SetConsoleCtrlHandler(IgnoreEvent, FALSE);
    return sent;
}

// How a run is ended from outside while it writes its temporary.
struct TEndCase {
    const char* Name;
    std::function<bool(const TStartedProcess&)> End;
};

void PrintTo(const TEndCase& c, std::ostream* os) {
    *os << c.Name;
}

// Wine sends no Ctrl+Break, which Windows handles as Ctrl+C.
const std::vector<TEndCase> kEndCases = {
    {"Kill", [](const TStartedProcess& p) { return ::TerminateProcess(p.Process(), 9) != FALSE; }},
    {"CtrlC", [](const TStartedProcess& p) { return SendConsoleEvent(p, CTRL_C_EVENT); }},
};

class WindowsEndTest : public ::testing::TestWithParam<TEndCase> {};

// Windows deletes the temporary with its last handle, whatever ends the process.
TEST_P(WindowsEndTest, LeavesTheEarlierOutputAndNoTemporary) {
    TScratchFolder scratch;
    WriteFile("out.txt", kEarlierOutput);
    // A console of its own, for the events; its standard streams stay the test's.
    TStartedProcess cli({kCli, "-", "out.txt"}, CREATE_NEW_CONSOLE);
    cli.Feed("part of the input\n");
    // The temporary is made before the input is read; it is the second name.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (ListFolder(".").size() < 2 && std::chrono::steady_clock::now() < deadline) {
        ::Sleep(10);
    }
    ASSERT_EQ(ListFolder(".").size(), 2u) << "no temporary was made";

    ASSERT_TRUE(GetParam().End(cli)) << ::GetLastError();

    // It ends without converting (Wine's own ending of a console event exits with 0, where
    // Windows gives STATUS_CONTROL_C_EXIT, so the code is not compared).
    EXPECT_EQ(::WaitForSingleObject(cli.Process(), 10000), WAIT_OBJECT_0);
    EXPECT_EQ(cli.Wait().Err, "");
    EXPECT_EQ(ReadFile("out.txt"), kEarlierOutput);
    EXPECT_EQ(ListFolder("."), (std::vector<std::string>{"out.txt"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowsEndTest, ::testing::ValuesIn(kEndCases),
                         [](const auto& row) { return std::string(row.param.Name); });

// A named pipe of the test's own whose end here does nothing: a conversion that reads from it
// or writes into it waits until cancelled.
struct TIdlePipe {
    std::string Name;
    THandle End;
};

TIdlePipe MakeIdlePipe(const char* leaf) {
    const std::string name = std::string("\\\\.\\pipe\\kestrand-test-") + leaf + "-" +
                             std::to_string(::GetCurrentProcessId());
    // One instance: checking the request must not take it from the conversion.
    THandle end(::CreateNamedPipeW(ToUtf16(name).c_str(), PIPE_ACCESS_DUPLEX,
                                   PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr));
    return {name, std::move(end)};
}

struct TWaitCase {
    const char* Name;
    bool PipeIsInput;
};

void PrintTo(const TWaitCase& c, std::ostream* os) {
    *os << c.Name;
}

class WindowsPipeWaitTest : public ::testing::TestWithParam<TWaitCase> {};

TEST_P(WindowsPipeWaitTest, ShowsTheWaitAndACancelEndsIt) {
    TScratchFolder scratch;
    WriteFile("in.txt", std::string(std::size_t{1} << 20, 'x'));
    WriteFile("out.txt", kEarlierOutput);
    const TIdlePipe pipe = MakeIdlePipe(GetParam().Name);
    ASSERT_TRUE(pipe.End);
    const bool pipeIsInput = GetParam().PipeIsInput;
    TConversionMonitor monitor;

    auto ended = ConvertInBackground(
        {pipeIsInput ? pipe.Name : "in.txt", pipeIsInput ? "out.txt" : pipe.Name, "<#", "#>"},
        monitor);

    ASSERT_TRUE(ComesToWaitFor(monitor,
                               pipeIsInput ? TWaitingFor::InputWriter : TWaitingFor::OutputReader));
    ASSERT_EQ(ended.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout)
        << ended.get();
    monitor.Cancel();
    ASSERT_EQ(ended.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(ended.get(), "cancelled");
    EXPECT_EQ(ReadFile("out.txt"), kEarlierOutput);
    EXPECT_EQ(ListFolder("."), (std::vector<std::string>{"in.txt", "out.txt"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowsPipeWaitTest,
                         ::testing::Values(TWaitCase{"InputWithoutWriter", true},
                                           TWaitCase{"OutputWithoutReader", false}),
                         [](const auto& row) { return std::string(row.param.Name); });

} // namespace
} // namespace kestrand::testing
