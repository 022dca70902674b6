/*
 * Feeds chunks to a summary on a second thread, one at a time. Begin sets busy_ and Run clears it
 * when the chunk is done, which is what End waits for; each Begin therefore needs its End before
 * the next.
 */
#include "transcription/summary_worker.h"

#include <utility>

namespace kestrand {

TSummaryWorker::TSummaryWorker(TInputSummary& summary)
    : summary_(summary), thread_([this] { Run(); }) {}

TSummaryWorker::~TSummaryWorker() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void TSummaryWorker::Begin(std::string_view chunk) {
    {
        const std::lock_guard lock(mutex_);
        chunk_ = chunk;
        busy_ = true;
    }
    changed_.notify_all();
}

void TSummaryWorker::End() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !busy_; });
    if (failure_) {
        std::rethrow_exception(std::exchange(failure_, nullptr));
    }
}

void TSummaryWorker::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return busy_ || stopping_; });
        // Checked before stopping_ matters, so a chunk already handed over is still summarised.
        if (!busy_) {
            return;
        }
        // Feed runs unlocked; chunk_ stays unchanged meanwhile because the caller waits for End.
        lock.unlock();
        std::exception_ptr failure;
        try {
            summary_.Feed(chunk_);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        failure_ = failure;
        busy_ = false;
        changed_.notify_all();
    }
}

} // namespace kestrand
