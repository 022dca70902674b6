/*
 * Signals a cancel through a flag that can be polled and an eventfd that turns readable for a
 * waiting thread.
 */
#include "transcription/conversion_monitor.h"

#include <cerrno>
#include <cstdint>
#include <sys/eventfd.h>
#include <system_error>
#include <unistd.h>

namespace kestrand {

TConversionMonitor::TConversionMonitor() : wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (wake_ < 0) {
        throw std::system_error(errno, std::generic_category(), "eventfd");
    }
}

TConversionMonitor::~TConversionMonitor() {
    ::close(static_cast<int>(wake_));
}

void TConversionMonitor::Cancel() {
    cancelled_.store(true, std::memory_order_relaxed);
    const std::uint64_t one = 1;
    // A full counter fails this non-blocking write at once, but the descriptor is already readable
    // then.
    [[maybe_unused]] const ssize_t ignored = ::write(static_cast<int>(wake_), &one, sizeof one);
}

} // namespace kestrand
