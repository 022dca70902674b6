/*
 * Runs a conversion on a worker thread that uses this object's request and monitor until it is
 * joined.
 */
#include "frontend/qt/conversion_task.h"

#include <utility>

namespace kestrand {

TConversionTask::TConversionTask(TConversionRequest request) : request_(std::move(request)) {}

void TConversionTask::Start() {
    worker_ = std::jthread([this] { emit Finished(ConvertAndTell(request_, monitor_)); });
}

TConversionTask::~TConversionTask() {
    // Comes before the join, which would otherwise last until the conversion ended by itself.
    monitor_.Cancel();
    if (worker_.joinable()) {
        worker_.join();
    }
}

} // namespace kestrand
