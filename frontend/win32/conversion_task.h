#pragma once

#include "frontend/conversion_outcome.h"
#include "transcription/conversion_monitor.h"

#include <optional>
#include <thread>
#include <windows.h>

namespace kestrand {

// One conversion on a thread of its own, which posts `message` to `notified` when it has
// ended; the window's thread then takes the outcome. Dropping it cancels and waits.
class TConversionTask {
public:
    TConversionTask(TConversionRequest request, HWND notified, UINT message);
    ~TConversionTask();
    TConversionTask(const TConversionTask&) = delete;
    TConversionTask& operator=(const TConversionTask&) = delete;

    const TConversionMonitor& Monitor() const { return monitor_; }
    void Cancel() { monitor_.Cancel(); }
    // Once the message has come: how the conversion ended.
    TConversionOutcome TakeOutcome();

private:
    TConversionMonitor monitor_;
    std::optional<TConversionOutcome> outcome_;
    std::thread thread_;
};

} // namespace kestrand
