/*
 * Closes owned handles and writes whole buffers to a handle, leaving the reason for a failed write
 * in the last error.
 */
#include "transcription/windows/handle.h"

#include <algorithm>

namespace kestrand {

THandle& THandle::operator=(THandle&& other) noexcept {
    if (this != &other) {
        Close();
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

THandle::~THandle() {
    Close();
}

DWORD THandle::Close() {
    if (handle_ == nullptr) {
        return 0;
    }
    // The member is emptied before the close, so the destructor cannot close the same value again
    // after the system has given it to something else.
    return ::CloseHandle(std::exchange(handle_, nullptr)) ? 0 : ::GetLastError();
}

bool WriteAll(HANDLE handle, std::string_view bytes) {
    // WriteFile counts in 32 bits.
    constexpr std::size_t kLargestWrite = std::size_t{1} << 30;
    while (!bytes.empty()) {
        DWORD written = 0;
        // With full writes, 2.5 GiB goes out as 1, 1 and 0.5 GiB.
        const auto size = static_cast<DWORD>(std::min(bytes.size(), kLargestWrite));
        if (!::WriteFile(handle, bytes.data(), size, &written, nullptr)) {
            return false;
        }
        if (written == 0) {
            ::SetLastError(ERROR_WRITE_FAULT); // a device that takes nothing would be asked forever
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}

} // namespace kestrand
