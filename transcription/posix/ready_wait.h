#pragma once

#include "transcription/conversion_monitor.h"

#include <chrono>

namespace kestrand {

// Shows on the monitor, if any, what the conversion waits for while this lives, and that it
// waits for nothing once the wait ends, however it ends.
class TWaitShown {
public:
    TWaitShown(TConversionMonitor* monitor, TWaitingFor what);
    ~TWaitShown();
    TWaitShown(const TWaitShown&) = delete;
    TWaitShown& operator=(const TWaitShown&) = delete;

private:
    TConversionMonitor* monitor_;
};

// Waits until `fd` is ready for `events` (POLLIN, POLLOUT) or the monitor is cancelled, and
// shows `what` on the monitor for as long as it waits. Returns 0 once the descriptor is ready
// (or in error, which the next read or write then tells), else the errno of a failed poll;
// raises TConversionCancelled once the monitor was cancelled. Without a monitor, it waits for
// the descriptor alone.
int WaitUntilReady(int fd, short events, TConversionMonitor* monitor, TWaitingFor what);

// Waits `pause`, or less when the monitor is cancelled, and raises TConversionCancelled once it
// was: for what poll cannot wait for, such as a reader that opens a FIFO.
void PauseUnlessCancelled(const TConversionMonitor& monitor, std::chrono::milliseconds pause);

} // namespace kestrand
