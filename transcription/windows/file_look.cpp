#include "transcription/windows/file_look.h"

#include <aclapi.h>

namespace kestrand {

namespace {

// Archive is left to the system, which sets it on a file with new contents.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

} // namespace

std::optional<TFileLook> TFileLook::Of(HANDLE file) {
    TFileLook look;
    FILE_BASIC_INFO basic;
    if (!::GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic)) {
        return std::nullopt;
    }
    look.attributes_ = basic.FileAttributes & kKeptAttributes;
    look.created_ = basic.CreationTime;
    PSECURITY_DESCRIPTOR security = nullptr;
    const DWORD failure = ::GetSecurityInfo(file, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                            nullptr, nullptr, &look.acl_, nullptr, &security);
    if (failure != ERROR_SUCCESS) {
        ::SetLastError(failure);
        return std::nullopt;
    }
    look.security_.reset(security);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    if (!::GetSecurityDescriptorControl(security, &control, &revision)) {
        return std::nullopt;
    }
    look.aclProtected_ = (control & SE_DACL_PROTECTED) != 0;
    return look;
}

bool TFileLook::GiveTo(HANDLE file) const {
    // Entries the list inherited are left out and taken from the folder anew, as for any
    // file put there.
    const DWORD inheritance =
        aclProtected_ ? PROTECTED_DACL_SECURITY_INFORMATION : UNPROTECTED_DACL_SECURITY_INFORMATION;
    const DWORD failure =
        ::SetSecurityInfo(file, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | inheritance, nullptr,
                          nullptr, acl_, nullptr);
    if (failure != ERROR_SUCCESS) {
        ::SetLastError(failure);
        return false;
    }
    FILE_BASIC_INFO basic{}; // other times of 0 stay as they are
    basic.CreationTime = created_;
    basic.FileAttributes = attributes_ != 0 ? attributes_ : FILE_ATTRIBUTE_NORMAL;
    return ::SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic);
}

} // namespace kestrand
