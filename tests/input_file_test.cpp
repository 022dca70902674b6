#include "fixtures.h"
#include "reference_transcription.h"
#include "scratch_folder.h"
#include "transcription/conversion_request.h"
#include "transcription/file_descriptor.h"
#include "transcription/input_file.h"
#include "transcription/input_summary.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace kestrand::testing {
namespace {

namespace fs = std::filesystem;

// A /sys attribute reports a page as its size but holds a few bytes.
std::string FileShorterThanItsSize() {
    for (const char* candidate : {"/sys/kernel/mm/transparent_hugepage/enabled",
                                  "/sys/devices/system/cpu/online", "/sys/kernel/profiling"}) {
        std::error_code noFile;
        const auto size = fs::file_size(candidate, noFile);
        if (!noFile && size > 0 && ReadFile(candidate).size() < size) {
            return candidate;
        }
    }
    return "";
}

struct TOddInputCase {
    const char* Name;
    // Names the input, which must end up holding `Contents`; "" when there is none here.
    std::function<std::string()> Input;
    std::string Contents = ""; // read from the input itself when empty
};

void PrintTo(const TOddInputCase& c, std::ostream* os) {
    *os << c.Name;
}

const std::string kFifoContents = "from\ta writer\r\nthat takes its time\r";

// Inputs whose size says nothing of what they hold: each is read until a read reports its
// end.
const std::vector<TOddInputCase> kOddInputCases = {
    {"ProcFileOfSizeZero", [] { return std::string("/proc/version"); }},
    {"SysFileShorterThanItsSize", FileShorterThanItsSize},
    {"FifoWithASlowWriter",
     [] {
         ::mkfifo("fifo", 0600);
         std::thread([] {
             std::this_thread::sleep_for(std::chrono::milliseconds(50));
             WriteFile("fifo", kFifoContents);
         }).detach();
         return std::string("fifo");
     },
     kFifoContents},
};

class OddInputTest : public ::testing::TestWithParam<TOddInputCase> {};

TEST_P(OddInputTest, IsReadToItsRealEnd) {
    TScratchFolder scratch;
    const std::string input = GetParam().Input();
    if (input.empty()) {
        GTEST_SKIP() << "no such input here";
    }
    const std::string contents =
        GetParam().Contents.empty() ? ReadFile(input) : GetParam().Contents;
    ASSERT_FALSE(contents.empty());

    EXPECT_EQ(RunConversion({input, "out.txt", "<#", "#>"}).Text, "Done.");
    EXPECT_EQ(ReadFile("out.txt"), ReferenceTranscription(contents, "<#", "#>"));
}

INSTANTIATE_TEST_SUITE_P(Cases, OddInputTest, ::testing::ValuesIn(kOddInputCases),
                         [](const auto& row) { return std::string(row.param.Name); });

// Text mixed with control codes, line ends and typed CR markers, read in `chunks` chunks and a
// bit. Every boundary between chunks cuts, at a place drawn at random, through a CR LF pair or
// a typed CR marker before a line feed, which the engine must then cut across two reads.
std::string ManyChunksOfMixedBytes(std::size_t chunks) {
    constexpr std::size_t kChunk = TInputFile::kBufferSize;
    const std::string pieces[] = {"text ",   "\t",       "\r\n", "\n",
                                  "\r",      "<#13#>\n", "<#1",  std::string(1, '\0'),
                                  "\x1b[0m", "\x7f\xff"};
    std::mt19937 random(20261217);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
    std::string bytes;
    while (bytes.size() < chunks * kChunk + 1000) {
        bytes += pieces[pick(random)];
    }
    const std::string straddling[] = {"\r\n", "<#13#>\n", "\r\r\n", "\x01<#13#>\n"};
    for (std::size_t chunk = 1; chunk <= chunks; ++chunk) {
        const std::string& piece = straddling[chunk % std::size(straddling)];
        const std::size_t bytesBefore =
            std::uniform_int_distribution<std::size_t>(1, piece.size() - 1)(random);
        bytes.replace(chunk * kChunk - bytesBefore, piece.size(), piece);
    }
    return bytes;
}

struct TManyChunksCase {
    const char* Name;
    std::size_t Chunks;
};

void PrintTo(const TManyChunksCase& c, std::ostream* os) {
    *os << c.Name;
}

// A regular file is read on the caller's thread up to the read-ahead size, and from it on a
// second thread.
const TManyChunksCase kManyChunksCases[] = {
    {"ReadOnThisThread", 16},
    {"ReadAhead", TInputFile::kReadAheadFrom / TInputFile::kBufferSize},
};

class ManyChunksTest : public ::testing::TestWithParam<TManyChunksCase> {};

TEST_P(ManyChunksTest, ConvertsLikeTheReference) {
    TScratchFolder scratch;
    const std::string contents = ManyChunksOfMixedBytes(GetParam().Chunks);
    WriteFile("in.txt", contents);

    TInputSummary summary(
        TSummaryOptions{.Before = "<#", .After = "#>", .CodeCounting = TCodeCounting::Caller});
    EXPECT_EQ(RunConversion({"in.txt", "out.txt", "<#", "#>"}, {.Summary = &summary}).Text,
              "Done.");
    // Read ahead, the summary is made on the reading thread: it must still see every chunk once
    // and in order. Its codes are counted by the conversion, a CR LF across two reads included.
    TInputSummary whole(TSummaryOptions{.Before = "<#", .After = "#>"});
    whole.Feed(contents);
    whole.Finish();
    EXPECT_TRUE(summary.Figures() == whole.Figures());
    const std::string output = ReadFile("out.txt");
    const std::string expected = ReferenceTranscription(contents, "<#", "#>");
    // Printed whole, megabytes would bury the answer: say where they part.
    const auto firstDifference = std::ranges::mismatch(output, expected).in1 - output.begin();
    EXPECT_TRUE(output == expected) << output.size() << " bytes instead of " << expected.size()
                                    << ", first different at " << firstDifference;
}

INSTANTIATE_TEST_SUITE_P(Sizes, ManyChunksTest, ::testing::ValuesIn(kManyChunksCases),
                         [](const auto& row) { return std::string(row.param.Name); });

class CancelTest : public ::testing::TestWithParam<bool> {};

// The input waits in both cases: for a writer that never comes, or for more from one that
// has written a little and keeps the FIFO open.
TEST_P(CancelTest, ReachesAnInputThatWaitsAndLeavesTheEarlierOutput) {
    const bool writerPresent = GetParam();
    TScratchFolder scratch;
    WriteFile("out.txt", kEarlierOutput);
    ASSERT_EQ(::mkfifo("fifo", 0600), 0);
    TFileDescriptor writer;
    if (writerPresent) {
        writer = TFileDescriptor(::open("fifo", O_RDWR | O_CLOEXEC));
        ASSERT_TRUE(writer);
        ASSERT_EQ(::write(writer.Get(), "some\tbytes\n", 11), 11);
    }
    TConversionMonitor monitor;
    auto run = ConvertInBackground({"fifo", "out.txt", "<#", "#>"}, monitor);
    if (writerPresent) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (monitor.BytesRead() < 11 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
        }
        ASSERT_EQ(monitor.BytesRead(), 11u) << "the written bytes were never read";
    }
    EXPECT_EQ(run.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    EXPECT_TRUE(ComesToWaitFor(monitor, TWaitingFor::InputWriter)) << "never shown waiting";

    monitor.Cancel();

    ASSERT_EQ(run.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(run.get(), "cancelled");
    EXPECT_EQ(monitor.WaitingFor(), TWaitingFor::Nothing);
    EXPECT_EQ(ReadFile("out.txt"), kEarlierOutput);
    EXPECT_EQ(ListFolder("."), (std::vector<std::string>{"fifo", "out.txt"}));
}

INSTANTIATE_TEST_SUITE_P(Writers, CancelTest, ::testing::Bool(), [](const auto& row) {
    return row.param ? "WriterPresent" : "NoWriterYet";
});

TEST(ProgressTest, CountsTheBytesReadAndKnowsARegularFilesSize) {
    TScratchFolder scratch;
    WriteFile("in.txt", std::string(3 << 20, 'x'));
    TConversionMonitor monitor;
    EXPECT_EQ(ConvertInBackground({"in.txt", "out.txt", "<#", "#>"}, monitor).get(), "Done.");
    EXPECT_EQ(monitor.BytesRead(), 3u << 20);
    EXPECT_EQ(monitor.Total(), std::optional<std::uint64_t>(3 << 20));

    TConversionMonitor pipeMonitor;
    EXPECT_EQ(ConvertInBackground({"/proc/version", "out.txt", "<#", "#>"}, pipeMonitor).get(),
              "Done.");
    EXPECT_EQ(pipeMonitor.BytesRead(), ReadFile("/proc/version").size());
    EXPECT_EQ(pipeMonitor.Total(), std::nullopt) << "a size of 0 says nothing";
}

} // namespace
} // namespace kestrand::testing
