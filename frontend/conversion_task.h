#pragma once

#include "frontend/conversion_outcome.h"
#include "transcription/conversion_monitor.h"

#include <functional>
#include <thread>

class QObject;

namespace kestrand {

// One conversion on a thread of its own. Its outcome is handed to `finished` on the thread of
// `context` (the window), in whichever event loop runs there, and only while `context` lives;
// nothing else can read it. Going away cancels the conversion and waits for its thread, so a
// window that is closed or an application that quits never leaves one running.
class TConversionTask {
public:
    using TFinished = std::function<void(const TConversionOutcome&)>;

    // Starts at once. Raises std::system_error when no thread or wake-up descriptor is to be
    // had.
    TConversionTask(TConversionRequest request, QObject& context, TFinished finished);
    ~TConversionTask();
    TConversionTask(const TConversionTask&) = delete;
    TConversionTask& operator=(const TConversionTask&) = delete;

    void Cancel() { monitor_.Cancel(); }
    const TConversionMonitor& Monitor() const { return monitor_; }

private:
    TConversionMonitor monitor_;
    std::jthread worker_;
};

} // namespace kestrand
