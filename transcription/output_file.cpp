#include "transcription/output_file.h"

#include "transcription/file_error.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <utility>

namespace kestrand {

namespace {

constexpr int kMaxSymlinkHops = 40;
constexpr std::size_t kCopyBufferSize = 256 * 1024;

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

// The file a name finally denotes when its last component is a symlink, whether or not that
// file exists yet; nothing if the links loop.
std::optional<std::string> FollowLinks(std::string path) {
    for (int hop = 0; hop < kMaxSymlinkHops; ++hop) {
        struct stat status;
        if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            return path;
        }
        std::string link(status.st_size > 0 ? status.st_size + 1 : 4096, '\0');
        const ssize_t length = ::readlink(path.c_str(), link.data(), link.size());
        if (length < 0 || static_cast<std::size_t>(length) == link.size()) {
            return std::nullopt;
        }
        link.resize(length);
        path = link.front() == '/' ? link : FolderOf(path) + "/" + link;
    }
    return std::nullopt;
}

bool WriteAll(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes += written;
        size -= written;
    }
    return true;
}

int OpenExisting(const std::string& path, int flags) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | flags);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

std::string SpoolFolder() {
    const char* folder = std::getenv("TMPDIR");
    return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

} // namespace

TOutputFile::TOutputFile(std::string name, TMode mode, int fd, bool ownsFd)
    : name_(std::move(name)), mode_(mode), fd_(fd), ownsFd_(ownsFd) {}

TOutputFile TOutputFile::StandardOutput() {
    return TOutputFile("-", TMode::Direct, STDOUT_FILENO, false);
}

TOutputFile::TOutputFile(const std::string& name, TTemporaryKind temporaryKind)
    : TOutputFile(name, TMode::Replace, -1, true) {
    auto target = FollowLinks(name);
    if (!target) {
        RaiseCannotCreate(name_);
    }
    target_ = std::move(*target);

    struct stat status;
    if (::stat(target_.c_str(), &status) == 0) {
        // Replacing goes through the folder, so it would also replace a file its owner made
        // read-only; writing in place would not be allowed, and neither is this.
        if (S_ISDIR(status.st_mode) ||
            ::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) {
            RaiseCannotCreate(name_);
        }
        existing_ = status;
    } else if (errno != ENOENT) {
        RaiseCannotCreate(name_);
    }

    if (existing_ && !S_ISREG(existing_->st_mode)) {
        mode_ = TMode::Direct;
        fd_ = OpenExisting(target_, O_TRUNC);
        if (fd_ < 0) {
            RaiseCannotCreate(name_);
        }
        return;
    }
    OpenReplacement(temporaryKind);
}

void TOutputFile::OpenReplacement(TTemporaryKind temporaryKind) {
    if (auto temporary = CreateTemporary(FolderOf(target_), BaseNameOf(target_), temporaryKind)) {
        fd_ = temporary->Fd;
        temporaryName_ = std::move(temporary->Name);
        return;
    }
    // No new file fits in the folder, but an existing output may still take its new contents.
    if (!existing_) {
        RaiseCannotCreate(name_);
    }
    targetFd_ = OpenExisting(target_, 0);
    if (targetFd_ < 0) {
        RaiseCannotCreate(name_);
    }
    auto spool = CreateTemporary(SpoolFolder(), "kestrand", TTemporaryKind::Anonymous);
    if (!spool) {
        RaiseCannotCreate(name_);
    }
    if (!spool->Name.empty()) {
        ::unlink(spool->Name.c_str());
    }
    mode_ = TMode::Spool;
    fd_ = spool->Fd;
}

TOutputFile::~TOutputFile() {
    if (!temporaryName_.empty()) {
        ::unlink(temporaryName_.c_str());
    }
    if (ownsFd_ && fd_ >= 0) {
        ::close(fd_);
    }
    if (targetFd_ >= 0) {
        ::close(targetFd_);
    }
}

void TOutputFile::Write(std::string_view bytes) {
    if (!WriteAll(fd_, bytes.data(), bytes.size())) {
        RaiseStreamWriteError();
    }
}

void TOutputFile::Commit() {
    switch (mode_) {
    case TMode::Direct:
        if (ownsFd_ && ::close(std::exchange(fd_, -1)) != 0 && errno != EINTR) {
            RaiseStreamWriteError();
        }
        break;
    case TMode::Replace:
        CommitReplacement();
        break;
    case TMode::Spool:
        CommitSpool();
        break;
    }
}

void TOutputFile::CommitReplacement() {
    if (existing_) {
        if (::fchmod(fd_, existing_->st_mode & 07777) != 0) {
            RaiseCannotCreate(name_);
        }
        // Keeps the owner when someone else's file is replaced; only a privileged user can.
        if (existing_->st_uid != ::geteuid() || existing_->st_gid != ::getegid()) {
            [[maybe_unused]] const int ignored =
                ::fchown(fd_, existing_->st_uid, existing_->st_gid);
        }
    }
    if (::fsync(fd_) != 0) {
        RaiseStreamWriteError();
    }
    if (temporaryName_.empty()) {
        auto linked = LinkTemporary(fd_, FolderOf(target_), BaseNameOf(target_));
        if (!linked) {
            RaiseCannotCreate(name_);
        }
        temporaryName_ = std::move(*linked);
    }
    if (::close(std::exchange(fd_, -1)) != 0 && errno != EINTR) {
        RaiseStreamWriteError();
    }
    if (::rename(temporaryName_.c_str(), target_.c_str()) != 0) {
        RaiseCannotCreate(name_);
    }
    temporaryName_.clear();
}

void TOutputFile::CommitSpool() {
    if (::ftruncate(targetFd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0) {
        RaiseStreamWriteError();
    }
    const auto buffer = std::make_unique<char[]>(kCopyBufferSize);
    for (;;) {
        const ssize_t got = ::read(fd_, buffer.get(), kCopyBufferSize);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0 || !WriteAll(targetFd_, buffer.get(), got)) {
            RaiseStreamWriteError();
        }
        if (got == 0) {
            break;
        }
    }
    if (::fsync(targetFd_) != 0 || ::close(std::exchange(targetFd_, -1)) != 0) {
        RaiseStreamWriteError();
    }
}

} // namespace kestrand
