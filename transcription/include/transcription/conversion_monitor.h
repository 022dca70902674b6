#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <optional>

namespace kestrand {

// What a conversion is waiting for, when nothing moves.
enum class TWaitingFor { Nothing, InputWriter, OutputReader, OutputLock };

// Lets another thread follow a running conversion and stop it. The conversion counts the
// bytes it reads and checks for a cancel before every read. Whatever it waits for (a FIFO
// with no writer or no reader yet, a slow pipe on either side) it waits for together with the
// monitor's wake-up handle, or a FIFO's open a few milliseconds at a time, so a cancel
// reaches it at once.
class TConversionMonitor {
public:
    TConversionMonitor();
    ~TConversionMonitor();
    TConversionMonitor(const TConversionMonitor&) = delete;
    TConversionMonitor& operator=(const TConversionMonitor&) = delete;

    // Any thread: asks the conversion to stop. It then ends by raising TConversionCancelled,
    // with every file as a failure leaves it.
    void Cancel();
    bool Cancelled() const { return cancelled_.load(std::memory_order_relaxed); }
    // Set once Cancel was called, for waits to watch: a descriptor that becomes readable
    // (POSIX), an event object that becomes signalled (Windows). The monitor owns it.
    std::intptr_t WakeHandle() const { return wake_; }

    std::uint64_t BytesRead() const { return bytesRead_.load(std::memory_order_relaxed); }
    // The input's size when it is a regular file that says it has one.
    std::optional<std::uint64_t> Total() const;
    // What the conversion waits for right now: data from the input, or room in the output.
    TWaitingFor WaitingFor() const { return waitingFor_.load(std::memory_order_relaxed); }

    // For the conversion itself.
    void SetTotal(std::uint64_t total) { total_.store(total, std::memory_order_relaxed); }
    void AddRead(std::uint64_t bytes) { bytesRead_.fetch_add(bytes, std::memory_order_relaxed); }
    void SetWaitingFor(TWaitingFor what) { waitingFor_.store(what, std::memory_order_relaxed); }
    // Raises TConversionCancelled once Cancel was called.
    void CheckCancelled() const;

private:
    std::intptr_t wake_;
    std::atomic<bool> cancelled_ = false;
    std::atomic<std::uint64_t> bytesRead_ = 0;
    std::atomic<std::uint64_t> total_ = 0; // 0: unknown
    std::atomic<TWaitingFor> waitingFor_ = TWaitingFor::Nothing;
};

// How a cancelled conversion ends; not a failure, so nobody shows it.
class TConversionCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "The conversion was cancelled"; }
};

} // namespace kestrand
