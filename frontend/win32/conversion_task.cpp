/*
 * Runs a conversion on its own thread, which stores the outcome before it posts the message, so
 * the receiver finds it ready.
 */
#include "frontend/win32/conversion_task.h"

#include <utility>

namespace kestrand {

TConversionTask::TConversionTask(TConversionRequest request, HWND notified, UINT message)
    : thread_([this, request = std::move(request), notified, message] {
          outcome_ = ConvertAndTell(request, monitor_);
          ::PostMessageW(notified, message, 0, 0);
      }) {}

TConversionTask::~TConversionTask() {
    // TakeOutcome has already joined the thread if it was called.
    if (thread_.joinable()) {
        monitor_.Cancel();
        thread_.join();
    }
}

TConversionOutcome TConversionTask::TakeOutcome() {
    thread_.join();
    return std::move(*outcome_);
}

} // namespace kestrand
