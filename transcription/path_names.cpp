#include "transcription/path_names.h"

#include <filesystem>
#include <sys/stat.h>

namespace kestrand {

bool FileExists(const std::string& name) {
    struct stat status;
    return !name.empty() && ::stat(name.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

std::string FullPath(const std::string& name) {
    std::error_code noFolder; // an unreachable current folder leaves relative names relative
    const std::filesystem::path path =
        (std::filesystem::current_path(noFolder) / name).lexically_normal();
    std::string full = path.native();
    if (full.size() > 1 && full.back() == '/') {
        full.pop_back();
    }
    return full;
}

bool SameExistingFile(const std::string& first, const std::string& second) {
    struct stat a;
    struct stat b;
    return ::stat(first.c_str(), &a) == 0 && ::stat(second.c_str(), &b) == 0 &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace kestrand
