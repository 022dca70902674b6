#pragma once

#include "transcription/page_buffer.h"

#include <array>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

namespace kestrand {

// Reads on a second thread a few chunks ahead of the caller, so that the kernel copies the
// next chunks while the caller works on the current one. The caller meets the chunks and a
// failure in the order a plain read loop would; reading stops at the first empty chunk or
// failure. Only for sources whose reads return promptly (regular files): the destructor waits
// for a read in progress.
class TReadAhead {
public:
    // Fills `buffer` with up to `size` bytes and returns how many it holds, 0 at the end; a
    // failure is thrown.
    using TFill = std::function<std::size_t(char* buffer, std::size_t size)>;

    // Throws std::system_error when no thread can be started.
    TReadAhead(TFill fill, std::size_t chunkSize);
    TReadAhead(const TReadAhead&) = delete;
    TReadAhead& operator=(const TReadAhead&) = delete;
    // Stops the reader and waits for it.
    ~TReadAhead();

    // The next chunk, valid until the next call; empty once the source has ended. A failure of
    // the reader is thrown here, after every chunk read before it.
    std::string_view Next();

private:
    struct TSlot {
        TPageBuffer Bytes;
        std::size_t Size = 0;
        std::exception_ptr Failure;
    };
    static constexpr std::size_t kSlots = 4;
    // The reader sleeps while every slot is full and is woken once half of them are free again,
    // so that it is woken once per burst of reads rather than once per chunk.
    static constexpr std::size_t kWakeAt = kSlots / 2;

    void ReadAll();

    TFill fill_;
    std::size_t chunkSize_;
    std::array<TSlot, kSlots> slots_;
    std::mutex mutex_;
    std::condition_variable filled_;
    std::condition_variable freed_;
    // Slots filled by the reader and not yet given back, including the one the caller holds.
    std::size_t ready_ = 0;
    std::size_t next_ = 0;
    bool holding_ = false;
    bool stopping_ = false;
    std::thread reader_;
};

} // namespace kestrand
