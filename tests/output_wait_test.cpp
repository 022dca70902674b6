#include "fixtures.h"
#include "reference_transcription.h"
#include "run_process.h"
#include "scratch_folder.h"
#include "transcription/conversion_monitor.h"
#include "transcription/file_descriptor.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kestrand::testing {
namespace {

using namespace std::chrono_literals;

// Ignores SIGPIPE while it lives, as the window does, so that a write whose reader left fails
// with EPIPE instead of ending the test program.
class TSigpipeIgnored {
public:
    TSigpipeIgnored() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGPIPE, &ignore, &previous_);
    }
    ~TSigpipeIgnored() { ::sigaction(SIGPIPE, &previous_, nullptr); }
    TSigpipeIgnored(const TSigpipeIgnored&) = delete;
    TSigpipeIgnored& operator=(const TSigpipeIgnored&) = delete;

private:
    struct sigaction previous_ {};
};

// The output a conversion writes to, with what keeps it as the case needs it.
struct TWaitingOutput {
    std::string Name;
    TFileDescriptor Reader; // opened, never read; none while the output's open must wait
    TFileDescriptor Writer; // what a /dev/fd name leads to
};

// Opens a FIFO or a pipe's read end that never reads.
TFileDescriptor IdleReader(const char* name) {
    return TFileDescriptor(::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC));
}

TWaitingOutput Fifo(bool withReader) {
    ::mkfifo("fifo", 0600);
    return {"fifo", withReader ? IdleReader("fifo") : TFileDescriptor(), {}};
}

// A FIFO handed over open, named through /dev/fd as `3>fifo` hands it, whose reader has left.
TWaitingOutput FifoThroughDevFd() {
    ::mkfifo("fifo", 0600);
    const TFileDescriptor reader = IdleReader("fifo");
    TFileDescriptor writer(::open("fifo", O_WRONLY | O_CLOEXEC));
    return {"/dev/fd/" + std::to_string(writer.Get()), {}, std::move(writer)};
}

// An anonymous pipe named through /dev/fd, as `>(…)` hands it over.
TWaitingOutput Pipe() {
    int ends[2] = {-1, -1};
    ::pipe2(ends, O_CLOEXEC);
    return {"/dev/fd/" + std::to_string(ends[1]), TFileDescriptor(ends[0]),
            TFileDescriptor(ends[1])};
}

// How the wait ends: a cancel, the reader closing its end, or the reader reading it all.
enum class TEnding { Cancel, ReaderLeaves, ReaderReads };

struct TOutputWaitCase {
    const char* Name;
    std::function<TWaitingOutput()> Output;
    TEnding Ending;
    std::string Outcome;
};

void PrintTo(const TOutputWaitCase& c, std::ostream* os) {
    *os << c.Name;
}

const std::vector<TOutputWaitCase> kOutputWaitCases = {
    // The open waits for a reader.
    {"FifoWithoutAReader", [] { return Fifo(false); }, TEnding::Cancel, "cancelled"},
    {"DevFdOfAFifoWithoutAReader", FifoThroughDevFd, TEnding::Cancel, "cancelled"},
    {"ReaderComesLate", [] { return Fifo(false); }, TEnding::ReaderReads, "Done."},
    // A write waits for room: the reader is there but never reads.
    {"FullFifo", [] { return Fifo(true); }, TEnding::Cancel, "cancelled"},
    {"FullPipeThroughDevFd", Pipe, TEnding::Cancel, "cancelled"},
    {"ReaderLeavesAFullFifo", [] { return Fifo(true); }, TEnding::ReaderLeaves,
     "Stream write error: Broken pipe"},
    {"ReaderEmptiesAFullFifoLate", [] { return Fifo(true); }, TEnding::ReaderReads, "Done."},
};

// Tabs, each five bytes of output: far more than the largest pipe we make (1 MiB) holds.
const std::string kInput(std::size_t{2} << 20, '\t');

class OutputWaitTest : public ::testing::TestWithParam<TOutputWaitCase> {
protected:
    // A conversion that a failed check left waiting is let go, so that the test ends: the
    // cancel ends the waits that take it, and a reader that comes and goes ends the others.
    void TearDown() override {
        if (run_.valid()) {
            monitor_.Cancel();
            output_.Reader = TFileDescriptor();
            IdleReader(output_.Name.c_str());
            run_.wait();
        }
    }

    // Everything the output's reader gets, read as a blocking reader does, until the end.
    std::string ReadEverything() {
        if (output_.Reader) {
            ::fcntl(output_.Reader.Get(), F_SETFL, 0);
        } else {
            output_.Reader = TFileDescriptor(::open(output_.Name.c_str(), O_RDONLY | O_CLOEXEC));
        }
        return ReadToEnd(output_.Reader.Get());
    }

    TSigpipeIgnored sigpipeIgnored_;
    TScratchFolder scratch_;
    TConversionMonitor monitor_;
    TWaitingOutput output_;
    std::future<std::string> run_;
};

TEST_P(OutputWaitTest, ShowsItWaitsForTheReaderUntilTheWaitEnds) {
    const TOutputWaitCase& c = GetParam();
    WriteFile("in.txt", kInput);
    output_ = c.Output();
    const auto before = ListFolder(".");

    run_ = ConvertInBackground({"in.txt", output_.Name, "<#", "#>"}, monitor_);

    EXPECT_TRUE(ComesToWaitFor(monitor_, TWaitingFor::OutputReader)) << "never shown waiting";
    // An open that waits comes before the input is read, a write that waits after.
    EXPECT_EQ(monitor_.BytesRead() > 0, static_cast<bool>(output_.Reader));
    std::string received;
    switch (c.Ending) {
    case TEnding::Cancel:
        monitor_.Cancel();
        break;
    case TEnding::ReaderLeaves:
        output_.Reader = TFileDescriptor();
        break;
    case TEnding::ReaderReads:
        received = ReadEverything();
        break;
    }
    ASSERT_EQ(run_.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(run_.get(), c.Outcome);
    if (c.Ending == TEnding::ReaderReads) {
        const std::string expected = ReferenceTranscription(kInput, "<#", "#>");
        EXPECT_TRUE(received == expected)
            << received.size() << " bytes instead of " << expected.size();
    }
    EXPECT_EQ(monitor_.WaitingFor(), TWaitingFor::Nothing);
    EXPECT_EQ(ListFolder("."), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, OutputWaitTest, ::testing::ValuesIn(kOutputWaitCases),
                         [](const auto& row) { return std::string(row.param.Name); });

// A file with another name is written in place, under a lock that another run may hold: the
// wait shows, and a cancel ends it before a byte is overwritten, or the lock's release lets the
// conversion go on.
TEST(InPlaceLockTest, WaitsForAnotherRunsLockUntilItIsReleasedOrCancelled) {
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancelled" : "released");
        TScratchFolder scratch;
        WriteFile("in.txt", "a\tb\n");
        WriteFile("out.txt", "earlier\n");
        ASSERT_EQ(::link("out.txt", "other-name.txt"), 0);
        // In this order, so that a failed check lets the lock go before the run is waited for,
        // and the monitor outlives the run.
        TConversionMonitor monitor;
        std::future<std::string> run;
        TFileDescriptor holder(::open("out.txt", O_RDONLY | O_CLOEXEC));
        ASSERT_EQ(::flock(holder.Get(), LOCK_EX), 0);

        run = ConvertInBackground({"in.txt", "out.txt", "<#", "#>"}, monitor);

        EXPECT_TRUE(ComesToWaitFor(monitor, TWaitingFor::OutputLock)) << "never shown waiting";
        EXPECT_EQ(ReadFile("out.txt"), "earlier\n");
        if (cancel) {
            monitor.Cancel();
        } else {
            holder.Close();
        }
        ASSERT_EQ(run.wait_for(10s), std::future_status::ready);
        EXPECT_EQ(run.get(), cancel ? "cancelled" : "Done.");
        EXPECT_EQ(ReadFile("other-name.txt"), cancel ? "earlier\n" : "a<#9#>b\r\n");
        EXPECT_EQ(monitor.WaitingFor(), TWaitingFor::Nothing);
        EXPECT_EQ(ListFolder("."),
                  (std::vector<std::string>{"in.txt", "other-name.txt", "out.txt"}));
    }
}

} // namespace
} // namespace kestrand::testing
