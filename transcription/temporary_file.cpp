/*
 * Creates temporaries by path and gives anonymous ones a name later. Both ways of naming go
 * through WithUniqueName, which retries on a clash and leaves the creating call's errno to tell
 * why it gave up. The result is a plain descriptor and name with no cleanup of its own: the caller
 * closes the one and removes or renames the other.
 */
#include "transcription/temporary_file.h"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <string>
#include <unistd.h>

namespace kestrand {

namespace {

constexpr int kNameAttempts = 100;

std::string RandomSuffix() {
    static constexpr char kAlphabet[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 2);
    std::string suffix(8, ' ');
    for (char& c : suffix) {
        c = kAlphabet[pick(generator)];
    }
    return suffix;
}

// Tries `create` on fresh hidden names until one does not exist yet.
template <typename Create>
std::optional<std::string> WithUniqueName(const std::string& folder, const std::string& baseName,
                                          Create create) {
    // `create` must set errno when it returns false, as only EEXIST leads to another try. For
    // folder "out" and base name "a.txt" a candidate is "out/.a.txt." and eight random characters.
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string name = folder + "/." + baseName + "." + RandomSuffix();
        if (create(name)) {
            return name;
        }
        if (errno != EEXIST) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<TTemporaryFile> CreateTemporary(const std::string& folder,
                                              const std::string& baseName, TTemporaryKind kind) {
    constexpr mode_t kNewFileMode = 0666; // less the umask, as for any new file
    if (kind == TTemporaryKind::Anonymous) {
        const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, kNewFileMode);
        // Any failure here, not just a missing O_TMPFILE, leads on to a named file.
        if (fd >= 0) {
            return TTemporaryFile{fd, {}};
        }
    }
    int fd = -1;
    auto name = WithUniqueName(folder, baseName, [&](const std::string& candidate) {
        fd = ::open(candidate.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC | O_NOFOLLOW,
                    kNewFileMode);
        return fd >= 0;
    });
    if (!name) {
        return std::nullopt;
    }
    return TTemporaryFile{fd, std::move(*name)};
}

std::optional<std::string> LinkTemporary(int fd, const std::string& folder,
                                         const std::string& baseName) {
    // The /proc entry is a symbolic link to the open file; AT_SYMLINK_FOLLOW makes linkat link the
    // file itself instead of that entry.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return WithUniqueName(folder, baseName, [&](const std::string& candidate) {
        return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) ==
               0;
    });
}

} // namespace kestrand
