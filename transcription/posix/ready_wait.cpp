#include "transcription/posix/ready_wait.h"

#include "transcription/file_descriptor.h"

#include <cerrno>
#include <poll.h>

namespace kestrand {

namespace {

// poll(2) on `fd` and, with a monitor, its wake-up descriptor: how many are ready, or -1 with
// errno.
int PollWithMonitor(int fd, short events, const TConversionMonitor* monitor, int timeout) {
    pollfd watched[2] = {{fd, events, 0}, {-1, POLLIN, 0}};
    if (monitor != nullptr) {
        watched[1].fd = static_cast<int>(monitor->WakeHandle());
    }
    return RetryInterrupted([&] { return ::poll(watched, 2, timeout); });
}

} // namespace

TWaitShown::TWaitShown(TConversionMonitor* monitor, TWaitingFor what) : monitor_(monitor) {
    if (monitor_ != nullptr) {
        monitor_->SetWaitingFor(what);
    }
}

TWaitShown::~TWaitShown() {
    if (monitor_ != nullptr) {
        monitor_->SetWaitingFor(TWaitingFor::Nothing);
    }
}

int WaitUntilReady(int fd, short events, TConversionMonitor* monitor, TWaitingFor what) {
    // A descriptor ready at once is not shown as waited for, so that the window does not
    // flicker with every read.
    int ready = PollWithMonitor(fd, events, monitor, 0);
    if (ready == 0) {
        const TWaitShown shown(monitor, what);
        ready = PollWithMonitor(fd, events, monitor, -1);
    }
    if (ready < 0) {
        return errno;
    }
    if (monitor != nullptr) {
        monitor->CheckCancelled();
    }
    return 0;
}

void PauseUnlessCancelled(const TConversionMonitor& monitor, std::chrono::milliseconds pause) {
    PollWithMonitor(-1, 0, &monitor, static_cast<int>(pause.count()));
    monitor.CheckCancelled();
}

} // namespace kestrand
