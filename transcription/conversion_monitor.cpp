#include "transcription/conversion_monitor.h"

namespace kestrand {

// The wake-up handle is the platform's: its part is in posix/ and windows/.

std::optional<std::uint64_t> TConversionMonitor::Total() const {
    const std::uint64_t total = total_.load(std::memory_order_relaxed);
    return total == 0 ? std::nullopt : std::optional(total);
}

void TConversionMonitor::CheckCancelled() const {
    if (Cancelled()) {
        throw TConversionCancelled();
    }
}

} // namespace kestrand
