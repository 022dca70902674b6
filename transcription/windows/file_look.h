#pragma once

#include <memory>
#include <optional>
#include <windows.h>

namespace kestrand {

// What of an existing file its replacement keeps, as Windows' own replacing does: the
// attributes a user sets (hidden, system, not indexed), the creation time and the access
// control list, protected or inheriting as it was.
class TFileLook {
public:
    // Of a file opened with READ_CONTROL and FILE_READ_ATTRIBUTES; nothing, with the last
    // error set, when it cannot be read.
    static std::optional<TFileLook> Of(HANDLE file);

    // Gives it to a file opened with WRITE_DAC and FILE_WRITE_ATTRIBUTES; false, with the last
    // error set, on failure.
    bool GiveTo(HANDLE file) const;

private:
    struct TFreeLocal {
        void operator()(void* memory) const { ::LocalFree(memory); }
    };

    DWORD attributes_ = 0;
    LARGE_INTEGER created_{};
    std::unique_ptr<void, TFreeLocal> security_;
    PACL acl_ = nullptr; // within security_; null grants everyone everything
    bool aclProtected_ = false;
};

} // namespace kestrand
