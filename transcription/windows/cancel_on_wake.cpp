#include "transcription/windows/cancel_on_wake.h"

#include "transcription/windows/handle.h"

#include <windows.h>

namespace kestrand {

namespace {

// Runs again and again while the monitor's event stays set, so a call that had not yet
// begun when the cancel came is cancelled too.
void CALLBACK CancelTheCall(void* thread, BOOLEAN) {
    ::CancelSynchronousIo(static_cast<HANDLE>(thread));
}

} // namespace

bool CallCancellably(TConversionMonitor* monitor, TWaitingFor other,
                     const std::function<bool()>& call) {
    if (monitor == nullptr) {
        return call();
    }
    HANDLE self = nullptr;
    if (!::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(),
                           &self, THREAD_TERMINATE, FALSE, 0)) {
        return false;
    }
    const THandle thread(self);
    HANDLE wait = nullptr;
    if (!::RegisterWaitForSingleObject(&wait, reinterpret_cast<HANDLE>(monitor->WakeHandle()),
                                       CancelTheCall, thread.Get(), INFINITE, WT_EXECUTEDEFAULT)) {
        return false;
    }
    monitor->SetWaitingFor(other);
    const bool done = call();
    const DWORD failure = ::GetLastError();
    monitor->SetWaitingFor(TWaitingFor::Nothing);
    ::UnregisterWaitEx(wait, INVALID_HANDLE_VALUE); // waits for a cancel under way
    if (!done) {
        monitor->CheckCancelled();
    }
    ::SetLastError(failure);
    return done;
}

} // namespace kestrand
