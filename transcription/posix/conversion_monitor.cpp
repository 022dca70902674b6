#include "transcription/conversion_monitor.h"

#include <cstdint>
#include <sys/eventfd.h>
#include <system_error>
#include <unistd.h>

namespace kestrand {

TConversionMonitor::TConversionMonitor() : wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (!wake_) {
        throw std::system_error(errno, std::generic_category(), "eventfd");
    }
}

void TConversionMonitor::Cancel() {
    cancelled_.store(true, std::memory_order_relaxed);
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(wake_.Get(), &one, sizeof one);
}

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
