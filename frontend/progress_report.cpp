/*
 * Builds the text and bar position for one refresh from the bytes done, the total if known, the
 * wait and the time. Next remembers the bytes of the previous call, and a wait replaces the text
 * only when they have not changed, so call it once per refresh.
 */
#include "frontend/progress_report.h"

#include <algorithm>
#include <utility>

namespace kestrand {

TProgressReport::TProgressReport(std::function<std::string(std::uint64_t)> dataSize)
    : dataSize_(std::move(dataSize)) {}

TProgressReport::TView TProgressReport::Next(std::uint64_t bytes,
                                             std::optional<std::uint64_t> total,
                                             TWaitingFor waiting, double seconds) {
    TView view;
    // The average since the start; the floor of 0.001 keeps a call at 0 seconds from dividing by
    // zero.
    const std::string rate = dataSize_(static_cast<std::uint64_t>(static_cast<double>(bytes) /
                                                                  std::max(seconds, 0.001))) +
                             "/s";
    if (total) {
        // 500 of 2000 bytes gives step 250. Bytes beyond the total stay at 1000, and a total of 0
        // gives 0.
        view.BarStep = static_cast<int>(std::min(bytes, *total) * kBarSteps /
                                        std::max<std::uint64_t>(*total, 1));
        view.Text = dataSize_(bytes) + " of " + dataSize_(*total) + ", " + rate;
    } else {
        view.Text = dataSize_(bytes) + ", " + rate;
    }
    // A wait is told only while it holds the conversion up.
    const bool moved = std::exchange(lastBytes_, bytes) != bytes;
    // lastBytes_ starts at 0, so a first call with 0 bytes already counts as not moving.
    if (!moved && waiting == TWaitingFor::InputWriter) {
        view.Text = "Waiting for the input's writer\u2026";
    } else if (!moved && waiting == TWaitingFor::OutputReader) {
        view.Text = "Waiting for the output's reader\u2026";
    } else if (!moved && waiting == TWaitingFor::OutputLock) {
        view.Text = "Waiting for another program to release the output\u2026";
    }
    return view;
}

} // namespace kestrand
