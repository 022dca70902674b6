#include "transcription/windows/temporary_file.h"

#include "transcription/termination_hold.h"

#include <cwchar>
#include <random>
#include <vector>

namespace kestrand {

namespace {

bool SetDeleted(HANDLE file, bool deleted) {
    FILE_DISPOSITION_INFO disposition{static_cast<BOOLEAN>(deleted)};
    return ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                        sizeof disposition);
}

// Leaves the file neither hidden nor anything else the temporary was.
bool MakeOrdinary(HANDLE file) {
    FILE_BASIC_INFO basic{}; // times of 0 stay as they are
    basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    return ::SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic);
}

bool RenameOver(HANDLE file, const std::wstring& target) {
    // The structure ends in the name, which is as long as it is.
    const std::size_t nameBytes = target.size() * sizeof(wchar_t);
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + nameBytes);
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = TRUE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(nameBytes);
    std::wmemcpy(rename->FileName, target.c_str(), target.size() + 1);
    return ::SetFileInformationByHandle(file, FileRenameInfo, rename,
                                        static_cast<DWORD>(buffer.size()));
}

} // namespace

std::unique_ptr<TTemporaryFile> TTemporaryFile::Create(const std::wstring& folder) {
    std::random_device random;
    constexpr int kAttempts = 100;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        wchar_t leaf[32];
        std::swprintf(leaf, std::size(leaf), L"\\.kestrand-%08x.tmp", random());
        const std::wstring name = folder + leaf;
        THandle file(::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE | WRITE_DAC,
                                   0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr));
        if (!file) {
            if (::GetLastError() == ERROR_FILE_EXISTS) {
                continue;
            }
            return nullptr;
        }
        if (!SetDeleted(file.Get(), true)) {
            // Nobody else can have opened it: without sharing, it goes by its name.
            const DWORD failure = ::GetLastError();
            file.Close();
            ::DeleteFileW(name.c_str());
            ::SetLastError(failure);
            return nullptr;
        }
        return std::unique_ptr<TTemporaryFile>(new TTemporaryFile(std::move(file)));
    }
    ::SetLastError(ERROR_FILE_EXISTS);
    return nullptr;
}

bool TTemporaryFile::PutInPlace(const std::wstring& target, const TFileLook* look) {
    const HANDLE file = handle_.Get();
    if (!(look != nullptr ? look->GiveTo(file) : MakeOrdinary(file))) {
        return false;
    }
    // Between the two steps the file would stay if the process ended: Ctrl+C and closing
    // the console wait. A kill cannot be held off.
    const TTerminationHeld held;
    if (!SetDeleted(file, false)) {
        return false;
    }
    if (!RenameOver(file, target)) {
        const DWORD failure = ::GetLastError();
        SetDeleted(file, true);
        ::SetLastError(failure);
        return false;
    }
    return true;
}

} // namespace kestrand
