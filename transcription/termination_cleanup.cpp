#include "transcription/termination_cleanup.h"

#include <array>
#include <atomic>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace kestrand {

namespace {

constexpr std::array kTerminationSignals{SIGINT, SIGTERM, SIGHUP};

enum TSlotState : int { kFree, kFilling, kArmed };

// Read by the signal handler: lock-free atomics and plain data only.
struct TSlot {
    std::atomic<int> State{kFree};
    int Folder = -1;
    char Name[NAME_MAX + 1] = {};
};

// A conversion has at most two temporaries alive; the rest is headroom.
std::array<TSlot, 8> slots;

// TTerminationHeld: how many hold, and a signal that came meanwhile.
std::atomic<int> holders{0};
std::atomic<int> heldSignal{0};

sigset_t TerminationSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kTerminationSignals) {
        sigaddset(&set, signal);
    }
    return set;
}

extern "C" void RemoveFilesAndEnd(int signal) {
    if (holders.load() > 0) {
        heldSignal.store(signal);
        // The last holder may have gone in between, without seeing the signal.
        if (holders.load() > 0 || heldSignal.exchange(0) == 0) {
            return;
        }
    }
    for (TSlot& slot : slots) {
        if (slot.State.load(std::memory_order_acquire) == kArmed) {
            ::unlinkat(slot.Folder, slot.Name, 0);
        }
    }
    // The signal stays blocked until the handler returns, then ends the process by default.
    std::signal(signal, SIG_DFL);
    ::raise(signal);
}

} // namespace

void RemoveRegisteredFilesOnTermination() {
    struct sigaction action {};
    action.sa_handler = RemoveFilesAndEnd;
    action.sa_mask = TerminationSet();
    for (int signal : kTerminationSignals) {
        struct sigaction previous {};
        if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN) {
            ::sigaction(signal, &action, nullptr);
        }
    }
}

int RegisterForRemoval(int folder, const char* name) {
    if (std::strlen(name) > NAME_MAX) {
        return -1;
    }
    for (std::size_t index = 0; index < slots.size(); ++index) {
        TSlot& slot = slots[index];
        int expected = kFree;
        if (slot.State.compare_exchange_strong(expected, kFilling)) {
            slot.Folder = folder;
            std::strcpy(slot.Name, name);
            slot.State.store(kArmed, std::memory_order_release);
            return static_cast<int>(index);
        }
    }
    return -1;
}

void Unregister(int registration) {
    if (registration >= 0) {
        slots[static_cast<std::size_t>(registration)].State.store(kFree, std::memory_order_release);
    }
}

TTerminationHeld::TTerminationHeld() {
    holders.fetch_add(1);
}

TTerminationHeld::~TTerminationHeld() {
    if (holders.fetch_sub(1) == 1) {
        if (const int signal = heldSignal.exchange(0)) {
            ::raise(signal);
        }
    }
}

TTerminationDeferred::TTerminationDeferred() {
    const sigset_t set = TerminationSet();
    ::pthread_sigmask(SIG_BLOCK, &set, &previous_);
}

TTerminationDeferred::~TTerminationDeferred() {
    ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

} // namespace kestrand
