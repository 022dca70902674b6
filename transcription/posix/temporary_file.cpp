/*
 * Creates an owner-only temporary in an open folder, then puts it in place under a final name or
 * removes it. What is left to undo hangs on name_: while it is set, the file has an entry in the
 * removal list and the destructor unlinks it; once it is empty, the destructor does nothing. The
 * temporary name and its entry change under one lock, so that a termination signal's cleanup finds
 * list and folder in agreement.
 */
#include "transcription/posix/temporary_file.h"

#include "transcription/posix/termination_hold.h"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <string>
#include <unistd.h>

namespace kestrand {

namespace {

constexpr int kNameAttempts = 100;
constexpr mode_t kOwnerOnly = 0600;

std::string RandomName() {
    static constexpr char kAlphabet[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // One generator per thread: conversions may run on several at once.
    thread_local std::mt19937 generator{std::random_device{}()};
    // sizeof counts the closing NUL and the upper bound is inclusive: 63 - 2 = 61 is the index of
    // the last character.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 2);
    std::string name = ".kestrand-";
    for (int i = 0; i < 10; ++i) {
        name += kAlphabet[pick(generator)];
    }
    return name;
}

} // namespace

std::unique_ptr<TTemporaryFile> TTemporaryFile::Create(int folder, TTemporaryKind kind) {
    if (kind == TTemporaryKind::Anonymous) {
        if (TFileDescriptor fd = OpenAt(folder, ".", O_TMPFILE | O_RDWR, kOwnerOnly)) {
            return std::unique_ptr<TTemporaryFile>(new TTemporaryFile(std::move(fd), folder));
        }
    }
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string name = RandomName();
        // The file and its entry in the removal list come into being together.
        const auto lock = LockRemovalList();
        TFileDescriptor fd =
            OpenAt(folder, name.c_str(), O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW, kOwnerOnly);
        if (fd) {
            std::unique_ptr<TTemporaryFile> file(new TTemporaryFile(std::move(fd), folder));
            file->name_ = name;
            file->removal_ = AddForRemoval(folder, name);
            return file;
        }
        // Another name cures only a clash; any other error ends the attempts.
        if (errno != EEXIST) {
            return nullptr;
        }
    }
    return nullptr;
}

TTemporaryFile::~TTemporaryFile() {
    DropName();
}

void TTemporaryFile::DropName() {
    if (name_.empty()) {
        return;
    }
    const auto lock = LockRemovalList();
    ::unlinkat(folder_, name_.c_str(), 0);
    Forget();
}

// The caller holds the removal lock, since the list calls take none. No file is touched, so this
// also serves after a rename.
void TTemporaryFile::Forget() {
    DropFromRemoval(removal_);
    name_.clear();
}

// An anonymous file gets a name through linkat; a privileged caller may link its descriptor
// directly, everyone else through /proc.
bool TTemporaryFile::Link(const std::string& leaf) {
    if (!name_.empty()) {
        return ::linkat(folder_, name_.c_str(), folder_, leaf.c_str(), 0) == 0;
    }
    const std::string self = "/proc/self/fd/" + std::to_string(fd_.Get());
    return ::linkat(fd_.Get(), "", folder_, leaf.c_str(), AT_EMPTY_PATH) == 0 ||
           ::linkat(AT_FDCWD, self.c_str(), folder_, leaf.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

bool TTemporaryFile::Name() {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string name = RandomName();
        const auto lock = LockRemovalList();
        if (Link(name)) {
            name_ = name;
            removal_ = AddForRemoval(folder_, name);
            return true;
        }
        if (errno != EEXIST) {
            return false;
        }
    }
    return false;
}

bool TTemporaryFile::LinkAs(const std::string& leaf) {
    if (!Link(leaf)) {
        return false;
    }
    // Returns at once for an anonymous file. The new leaf has no removal entry, so neither the
    // destructor nor a signal removes it.
    DropName();
    return true;
}

bool TTemporaryFile::RenameOver(const std::string& leaf) {
    // renameat needs a name to start from, and linkat cannot replace an existing leaf, so an
    // anonymous file is named first.
    if (name_.empty() && !Name()) {
        return false;
    }
    // Name takes this same non-recursive mutex, so it must have returned before the lock is taken
    // here.
    const auto lock = LockRemovalList();
    if (::renameat(folder_, name_.c_str(), folder_, leaf.c_str()) != 0) {
        return false;
    }
    Forget();
    return true;
}

} // namespace kestrand
