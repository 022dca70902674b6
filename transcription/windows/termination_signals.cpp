#include "transcription/termination_signals.h"

#include "transcription/termination_hold.h"

#include <condition_variable>
#include <mutex>
#include <windows.h>

namespace kestrand {

namespace {

std::mutex holdMutex;
std::condition_variable holdReleased;
int holders = 0;
bool ending = false; // a console event waits for the holders to go

// Runs on a thread of the system's for Ctrl+C, Ctrl+Break, closing the console, logging off
// and shutting down. Once no step is held, the next handler, the system's own, ends the
// process, whose temporaries go with their handles.
BOOL WINAPI EndOnceReleased(DWORD) {
    std::unique_lock lock(holdMutex);
    ending = true;
    holdReleased.wait(lock, [] { return holders == 0; });
    return FALSE;
}

} // namespace

void TakeTerminationSignals() {
    ::SetConsoleCtrlHandler(EndOnceReleased, TRUE);
}

void EndByPendingSignal() {}

TTerminationHeld::TTerminationHeld() {
    std::unique_lock lock(holdMutex);
    // Once the process is ending, no step begins: this waits for the end.
    holdReleased.wait(lock, [] { return !ending; });
    ++holders;
}

TTerminationHeld::~TTerminationHeld() {
    const std::lock_guard lock(holdMutex);
    if (--holders == 0) {
        holdReleased.notify_all();
    }
}

} // namespace kestrand
