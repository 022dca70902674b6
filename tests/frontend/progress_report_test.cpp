#include "frontend/progress_report.h"

#include <gtest/gtest.h>
#include <string>

namespace kestrand::testing {
namespace {

std::string Bytes(std::uint64_t bytes) {
    return std::to_string(bytes) + " B";
}

TEST(ProgressReportTest, ShowsHowFarAndHowFastOrWhatItWaitsFor) {
    using enum TWaitingFor;
    TProgressReport report(Bytes);
    using TView = TProgressReport::TView;
    // The size known: the bar's step, the bytes of the total and the rate.
    EXPECT_EQ(report.Next(250, 1000, Nothing, 0.5), (TView{250, "250 B of 1000 B, 500 B/s"}));
    // Waiting while bytes still come in says how far it is.
    EXPECT_EQ(report.Next(500, 1000, OutputReader, 1), (TView{500, "500 B of 1000 B, 500 B/s"}));
    // Nothing moved since: the wait is told, the bar stays.
    EXPECT_EQ(report.Next(500, 1000, OutputReader, 2),
              (TView{500, "Waiting for the output's reader\u2026"}));
    // The size unknown: no step, the bytes alone; a reader past the end fills the bar once.
    EXPECT_EQ(report.Next(700, std::nullopt, Nothing, 2), (TView{std::nullopt, "700 B, 350 B/s"}));
    EXPECT_EQ(report.Next(2000, 1000, Nothing, 4), (TView{1000, "2000 B of 1000 B, 500 B/s"}));
    // A FIFO without its writer, before anything came.
    TProgressReport waiting(Bytes);
    EXPECT_EQ(waiting.Next(0, std::nullopt, InputWriter, 0),
              (TView{std::nullopt, "Waiting for the input's writer\u2026"}));
    // Everything read, an output written in place waits for another program's lock.
    EXPECT_EQ(report.Next(2000, 1000, OutputLock, 5),
              (TView{1000, "Waiting for another program to release the output\u2026"}));
}

} // namespace
} // namespace kestrand::testing
