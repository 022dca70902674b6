#include "frontend/conversion_task.h"

#include <QMetaObject>
#include <QObject>
#include <utility>

namespace kestrand {

TConversionTask::TConversionTask(TConversionRequest request, QObject& context, TFinished finished)
    : worker_([this, request = std::move(request), &context, finished = std::move(finished)] {
          TConversionOutcome outcome = ConvertAndTell(request, monitor_);
          // Dropped unseen when the context is gone before its event loop gets to it.
          QMetaObject::invokeMethod(
              &context, [finished, outcome = std::move(outcome)] { finished(outcome); },
              Qt::QueuedConnection);
      }) {}

TConversionTask::~TConversionTask() {
    monitor_.Cancel();
    worker_.join();
}

} // namespace kestrand
