#include "transcription/conversion_monitor.h"

#include <system_error>
#include <windows.h>

namespace kestrand {

namespace {

HANDLE WakeEvent(std::intptr_t wake) {
    return reinterpret_cast<HANDLE>(wake);
}

} // namespace

// A manual-reset event: once set by Cancel it stays set, for every wait that watches it.
TConversionMonitor::TConversionMonitor()
    : wake_(reinterpret_cast<std::intptr_t>(::CreateEventW(nullptr, TRUE, FALSE, nullptr))) {
    if (wake_ == 0) {
        throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(),
                                "CreateEventW");
    }
}

TConversionMonitor::~TConversionMonitor() {
    ::CloseHandle(WakeEvent(wake_));
}

void TConversionMonitor::Cancel() {
    cancelled_.store(true, std::memory_order_relaxed);
    ::SetEvent(WakeEvent(wake_));
}

} // namespace kestrand
