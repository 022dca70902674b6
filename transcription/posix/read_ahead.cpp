/*
 * Passes a ring of buffers between a reader thread, which fills them in order, and the caller, who
 * takes them in the same order through Next. The count ready_, kept under mutex_, decides who owns
 * a slot, so the bytes themselves are filled and used without the lock. The end and a failure
 * travel in a slot like any chunk, which keeps them in their place.
 */
#include "transcription/posix/read_ahead.h"

#include <csignal>
#include <pthread.h>
#include <utility>

namespace kestrand {

TReadAhead::TReadAhead(TFill fill, std::size_t chunkSize)
    : fill_(std::move(fill)), chunkSize_(chunkSize) {
    for (TSlot& slot : slots_) {
        slot.Bytes = MakePageBuffer(chunkSize_);
    }
    // The reader is born with every signal blocked, so that signal handlers run on the
    // threads that expect them.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, &previous);
    // The caller's signal mask must come back on both paths, or a failed start would leave its
    // signals blocked.
    try {
        reader_ = std::thread(&TReadAhead::ReadAll, this);
    } catch (...) {
        ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        throw;
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

TReadAhead::~TReadAhead() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    // Wakes a reader asleep on full slots; without it join could wait for ever.
    freed_.notify_one();
    reader_.join();
}

void TReadAhead::ReadAll() {
    for (std::size_t index = 0;; index = (index + 1) % kSlots) {
        {
            std::unique_lock lock(mutex_);
            freed_.wait(lock, [this] { return stopping_ || ready_ < kSlots; });
            if (stopping_) {
                return;
            }
        }
        // Not yet counted in ready_, this slot belongs to the reader alone.
        TSlot& slot = slots_[index];
        bool last;
        try {
            slot.Size = fill_(slot.Bytes.get(), chunkSize_);
            last = slot.Size == 0;
        } catch (...) {
            slot.Failure = std::current_exception();
            last = true;
        }
        {
            std::lock_guard lock(mutex_);
            ++ready_;
        }
        filled_.notify_one();
        if (last) {
            return;
        }
    }
}

std::string_view TReadAhead::Next() {
    std::unique_lock lock(mutex_);
    // A chunk is given back only on the next call, which keeps the returned view valid until then.
    if (holding_) {
        const TSlot& held = slots_[next_];
        if (held.Size == 0 || held.Failure) {
            // The reader has stopped; the end or the failure stays the answer.
            lock.unlock();
            if (held.Failure) {
                std::rethrow_exception(held.Failure);
            }
            return {};
        }
        holding_ = false;
        next_ = (next_ + 1) % kSlots;
        // From 4 full slots, the first return leaves 3 and wakes nobody; the second leaves 2 and
        // wakes the reader.
        if (--ready_ == kWakeAt) {
            freed_.notify_one();
        }
    }
    filled_.wait(lock, [this] { return ready_ > 0; });
    holding_ = true;
    const TSlot& slot = slots_[next_];
    lock.unlock();
    if (slot.Failure) {
        std::rethrow_exception(slot.Failure);
    }
    return {slot.Bytes.get(), slot.Size};
}

} // namespace kestrand
