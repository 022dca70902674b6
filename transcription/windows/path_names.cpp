#include "transcription/path_names.h"

#include "transcription/windows/file_information.h"
#include "transcription/windows/full_path.h"

namespace kestrand {

bool FileExists(const std::string& name) {
    const auto path = FullPath(name);
    if (!path) {
        return false;
    }
    const DWORD attributes = ::GetFileAttributesW(path->c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool SameExistingFile(const std::string& first, const std::string& second) {
    const auto firstPath = FullPath(first);
    const auto secondPath = FullPath(second);
    if (!firstPath || !secondPath) {
        return false;
    }
    const auto a = DiskFileNamed(*firstPath);
    const auto b = DiskFileNamed(*secondPath);
    return a && b && a->Identity == b->Identity;
}

} // namespace kestrand
