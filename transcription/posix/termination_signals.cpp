#include "transcription/termination_signals.h"

#include "transcription/posix/termination_hold.h"
#include "transcription/signal_hand_over.h"

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <pthread.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace kestrand {

namespace {

// Every signal whose default action ends the process, but SIGKILL and SIGSTOP, which nobody
// can catch; the real-time signals are added at run time.
constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT,
                                  SIGBUS,  SIGFPE,  SIGUSR1,   SIGSEGV, SIGUSR2, SIGPIPE,
                                  SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM,
                                  SIGPROF, SIGIO,   SIGPWR,    SIGSYS};

struct TNamed {
    int Folder;
    std::string Name;
};

std::mutex removalMutex;
std::map<std::size_t, TNamed> removalList;
std::size_t nextEntry = 0;

std::mutex holdMutex;
std::condition_variable holdReleased;
int holders = 0;
bool ending = false; // a signal waits for the holders to go

sigset_t takenSignals; // written once, before the taker starts

// HandFirstSignalOver's pipe, written once before handingOver is set; the first signal
// clears handingOver again.
TFileDescriptor handOverWriter;
std::atomic<bool> handingOver = false;

// Ends the process by `signal` as its default action would.
[[noreturn]] void EndBy(int signal) {
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::raise(signal);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    // Not reached while the signal's default action ends the process.
    ::_exit(128 + signal);
}

[[noreturn]] void TakeSignals() {
    for (;;) {
        int signal = 0;
        if (::sigwait(&takenSignals, &signal) != 0) {
            continue;
        }
        if (handingOver.exchange(false)) {
            const auto number = static_cast<unsigned char>(signal);
            if (RetryInterrupted([&] { return ::write(handOverWriter.Get(), &number, 1); }) == 1) {
                continue;
            }
        }
        EndByTakenSignal(signal);
    }
}

} // namespace

void TakeTerminationSignals() {
    sigemptyset(&takenSignals);
    const auto take = [](int signal) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_DFL &&
            (current.sa_flags & SA_SIGINFO) == 0) {
            sigaddset(&takenSignals, signal);
        }
    };
    for (const int signal : kEndingSignals) {
        take(signal);
    }
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
        take(signal);
    }
    sigset_t previous;
    ::pthread_sigmask(SIG_BLOCK, &takenSignals, &previous);
    try {
        std::thread(TakeSignals).detach();
    } catch (const std::system_error&) {
        // Without a thread to take them, the signals keep their default action.
        ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    }
}

TFileDescriptor HandFirstSignalOver() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        throw std::system_error(errno, std::generic_category(), "pipe2");
    }
    handOverWriter = TFileDescriptor(ends[1]);
    handingOver = true;
    return TFileDescriptor(ends[0]);
}

void EndByTakenSignal(int signal) {
    // Both locks stay taken: no new hold or temporary may begin while the process ends.
    std::unique_lock hold(holdMutex);
    ending = true;
    holdReleased.wait(hold, [] { return holders == 0; });
    const std::lock_guard names(removalMutex);
    for (const auto& [entry, named] : removalList) {
        ::unlinkat(named.Folder, named.Name.c_str(), 0);
    }
    EndBy(signal);
}

void EndByPendingSignal() {
    sigset_t pending;
    if (::sigpending(&pending) != 0) {
        return;
    }
    for (const int signal : {SIGPIPE, SIGXFSZ}) {
        if (sigismember(&pending, signal) == 1 && sigismember(&takenSignals, signal) == 1) {
            EndBy(signal);
        }
    }
}

TTerminationHeld::TTerminationHeld() {
    const std::lock_guard lock(holdMutex);
    ++holders;
}

TTerminationHeld::~TTerminationHeld() {
    std::unique_lock lock(holdMutex);
    if (--holders == 0 && ending) {
        // The process ends now: nothing after the held step may run first.
        holdReleased.notify_all();
        holdReleased.wait(lock, [] { return false; });
    }
}

std::unique_lock<std::mutex> LockRemovalList() {
    return std::unique_lock(removalMutex);
}

std::size_t AddForRemoval(int folder, const std::string& name) {
    const std::size_t entry = nextEntry++;
    removalList.emplace(entry, TNamed{folder, name});
    return entry;
}

void DropFromRemoval(std::size_t entry) {
    removalList.erase(entry);
}

} // namespace kestrand
