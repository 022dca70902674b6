#pragma once

#include <string_view>
#include <utility>
#include <windows.h>

namespace kestrand {

// Owns one open Windows handle and closes it when it goes; moved, never copied. Calls that
// fail with INVALID_HANDLE_VALUE and calls that fail with NULL both leave it empty.
class THandle {
public:
    THandle() = default;
    explicit THandle(HANDLE handle) : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
    THandle(THandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    THandle& operator=(THandle&& other) noexcept;
    THandle(const THandle&) = delete;
    THandle& operator=(const THandle&) = delete;
    ~THandle();

    HANDLE Get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }
    // Closes now: 0, or the error of a failed close. The handle is gone either way.
    DWORD Close();

private:
    HANDLE handle_ = nullptr;
};

// Writes all of `bytes`, across short writes; false with the last error set on failure.
bool WriteAll(HANDLE handle, std::string_view bytes);

} // namespace kestrand
