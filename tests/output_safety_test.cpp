#include "file_capabilities.h"
#include "fixtures.h"
#include "reference_transcription.h"
#include "sample_text.h"
#include "scratch_folder.h"
#include "transcription/conversion_request.h"
#include "transcription/file_descriptor.h"
#include "transcription/file_error.h"
#include "transcription/output.h"
#include "transcription/posix/termination_hold.h"
#include "transcription/termination_signals.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <optional>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace kestrand::testing {
namespace {

namespace fs = std::filesystem;

const std::string kVictim = "a file of root's that nobody may have replaced\n";

// The failure of a conversion of a.txt into `output`, as "TEXT: REASON", or "".
std::string FailureOf(const std::string& output) {
    return testing::FailureOf({"a.txt", output, "<#", "#>"});
}

struct TOutputCase {
    const char* Name;
    bool NeedsRoot; // entries of other users can only be made as root
    // Prepares the scratch folder, which holds a.txt (the input), victim.txt and
    // victims/out.txt (files of the caller's that the output must not reach), and sticky/,
    // a sticky, world-writable folder of the caller's.
    std::function<void()> Setup;
    std::string Output;
    std::string Failure;       // "" when the conversion must succeed
    std::string Replaced = {}; // the file that then holds the new contents
};

void PrintTo(const TOutputCase& c, std::ostream* os) {
    *os << c.Name;
}

void OwnedBy(const std::string& name, uid_t user) {
    ASSERT_EQ(::lchown(name.c_str(), user, user), 0) << name;
}

const std::string kLongName = std::string(255, 'n');

const std::vector<TOutputCase> kOutputCases = {
    {"AnotherUsersLinkInAStickyFolder", true,
     [] {
         fs::create_symlink("../victim.txt", "sticky/link");
         OwnedBy("sticky/link", kNobody);
     },
     "sticky/link", "Cannot create file sticky/link: Permission denied"},
    {"AnotherUsersDanglingLinkInAStickyFolder", true,
     [] {
         fs::create_symlink("../planted.txt", "sticky/dangling");
         OwnedBy("sticky/dangling", kNobody);
     },
     "sticky/dangling", "Cannot create file sticky/dangling: Permission denied"},
    {"AnotherUsersLinkToAFolderOnTheWay", true,
     [] {
         fs::create_symlink("../victims", "sticky/folder");
         OwnedBy("sticky/folder", kNobody);
     },
     "sticky/folder/out.txt", "Cannot create file sticky/folder/out.txt: Permission denied"},
    {"AnotherUsersFileInAStickyFolder", true,
     [] {
         WriteFile("sticky/theirs.txt", kEarlierOutput);
         ::chmod("sticky/theirs.txt", 0666);
         OwnedBy("sticky/theirs.txt", kDaemon);
     },
     "sticky/theirs.txt", "Cannot create file sticky/theirs.txt: Permission denied"},
    {"OwnLinkInAStickyFolderIsFollowed", false,
     [] { fs::create_symlink("../victim.txt", "sticky/mine"); }, "sticky/mine", "", "victim.txt"},
    {"FolderOwnersLinkIsFollowed", true,
     [] {
         OwnedBy("sticky", kNobody);
         fs::create_symlink("../victim.txt", "sticky/owners");
         OwnedBy("sticky/owners", kNobody);
     },
     "sticky/owners", "", "victim.txt"},
    {"LongestNameTheFolderTakes", false, [] {}, kLongName, "", kLongName},
    {"NameTooLongForTheFolder", false, [] {}, kLongName + "n",
     "Cannot create file " + kLongName + "n: File name too long"},
};

class OutputLocationTest : public ::testing::TestWithParam<TOutputCase> {};

TEST_P(OutputLocationTest, ReachesOnlyWhatTheCallerMayWrite) {
    const TOutputCase& c = GetParam();
    if (c.NeedsRoot && ::geteuid() != 0) {
        GTEST_SKIP() << "needs root to make other users' files";
    }
    TScratchFolder scratch;
    WriteFile("a.txt", kSampleInput);
    WriteFile("victim.txt", kVictim);
    fs::create_directories("victims");
    WriteFile("victims/out.txt", kVictim);
    fs::create_directory("sticky");
    ::chmod("sticky", 01777);
    c.Setup();
    std::vector<std::string> unchanged{"victim.txt", "victims/out.txt"};
    std::erase(unchanged, c.Replaced);

    EXPECT_EQ(FailureOf(c.Output), c.Failure);

    if (!c.Replaced.empty()) {
        EXPECT_EQ(ReadFile(c.Replaced), kSampleConverted);
    }
    for (const std::string& name : unchanged) {
        EXPECT_EQ(ReadFile(name), kVictim) << name;
    }
    EXPECT_FALSE(fs::exists("planted.txt"));
    EXPECT_EQ(ListFolder("victims"), std::vector<std::string>{"out.txt"});
}

INSTANTIATE_TEST_SUITE_P(Cases, OutputLocationTest, ::testing::ValuesIn(kOutputCases),
                         [](const auto& row) { return std::string(row.param.Name); });

TEST(OutputLocationTest, FolderSwappedDuringTheRunCannotRedirectTheOutput) {
    TScratchFolder scratch;
    fs::create_directories("shared/sub");
    fs::create_directory("victims");
    WriteFile("victims/config", kVictim);

    const auto output = OpenOutput("shared/sub/config");
    output->Write("new contents");
    fs::rename("shared/sub", "shared/moved");
    fs::create_directory_symlink("../victims", "shared/sub");
    output->Commit();

    EXPECT_EQ(ReadFile("victims/config"), kVictim);
    EXPECT_EQ(ReadFile("shared/moved/config"), "new contents");
    EXPECT_EQ(ListFolder("victims"), std::vector<std::string>{"config"});
}

// The value of a POSIX ACL that also grants `reader` the right to read.
std::string AclGrantingRead(uid_t reader) {
    struct TEntry {
        std::uint16_t Tag;
        std::uint16_t Permissions;
        std::uint32_t Id;
    };
    constexpr std::uint32_t kVersion = 2;
    constexpr std::uint32_t kNoId = 0xffffffff;
    const TEntry entries[] = {
        {0x01, 6, kNoId}, {0x02, 4, reader}, {0x04, 4, kNoId}, {0x10, 4, kNoId}, {0x20, 0, kNoId}};
    std::string value(reinterpret_cast<const char*>(&kVersion), sizeof kVersion);
    value.append(reinterpret_cast<const char*>(entries), sizeof entries);
    return value;
}

std::string Attribute(const std::string& file, const char* name) {
    std::string value(256, '\0');
    const ssize_t size = ::getxattr(file.c_str(), name, value.data(), value.size());
    value.resize(size < 0 ? 0 : static_cast<std::size_t>(size));
    return value;
}

TEST(OutputReplacementTest, AnotherUsersFileKeepsOwnerSetIdBitsAttributesAndAcl) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to replace another user's file";
    }
    TScratchFolder scratch;
    WriteFile("a.txt", kSampleInput);
    WriteFile("out.txt", kEarlierOutput);
    const std::string acl = AclGrantingRead(kDaemon);
    if (::setxattr("out.txt", "user.origin", "kept", 4, 0) != 0 ||
        ::setxattr("out.txt", "system.posix_acl_access", acl.data(), acl.size(), 0) != 0) {
        GTEST_SKIP() << "no extended attributes or ACLs here";
    }
    ::chown("out.txt", kNobody, kDaemon);
    ::chmod("out.txt", 06740);
    const std::string aclBefore = Attribute("out.txt", "system.posix_acl_access");

    EXPECT_EQ(FailureOf("out.txt"), "");

    struct stat after {};
    ::stat("out.txt", &after);
    EXPECT_EQ(ReadFile("out.txt"), kSampleConverted);
    EXPECT_EQ(after.st_uid, kNobody);
    EXPECT_EQ(after.st_gid, kDaemon);
    EXPECT_EQ(after.st_mode & 07777, 06740u);
    EXPECT_EQ(Attribute("out.txt", "user.origin"), "kept");
    EXPECT_EQ(Attribute("out.txt", "system.posix_acl_access"), aclBefore);
    EXPECT_EQ(ListFolder("."), (std::vector<std::string>{"a.txt", "out.txt"}));
}

TEST(OutputInPlaceTest, EveryNameOfAHardLinkedOutputShowsTheNewContents) {
    TScratchFolder scratch;
    WriteFile("a.txt", kSampleInput);
    WriteFile("out.txt", kEarlierOutput + kEarlierOutput);
    fs::create_hard_link("out.txt", "other-name.txt");

    EXPECT_EQ(FailureOf("out.txt"), "");

    EXPECT_EQ(ReadFile("out.txt"), kSampleConverted);
    EXPECT_EQ(ReadFile("other-name.txt"), kSampleConverted);
    EXPECT_EQ(fs::hard_link_count("out.txt"), 2u);
}

TEST(OutputInPlaceTest, WaitsForTheLockOfAnotherWriterBeforeOverwriting) {
    TScratchFolder scratch;
    WriteFile("a.txt", kSampleInput);
    WriteFile("out.txt", kEarlierOutput);
    fs::create_hard_link("out.txt", "other-name.txt");
    const int held = ::open("out.txt", O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    std::atomic<bool> finished = false;
    std::jthread run([&finished] {
        RunConversion({"a.txt", "out.txt", "<#", "#>"});
        finished = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(finished) << "overwrote a file another writer holds locked";
    EXPECT_EQ(ReadFile("out.txt"), kEarlierOutput);

    ::close(held);
    run.join();
    EXPECT_EQ(ReadFile("out.txt"), kSampleConverted);
}

TEST(OutputInPlaceTest, TwoRunsAtOnceNeverMix) {
    TScratchFolder scratch;
    // Different lengths, so that a mix shows in the length as well as in the bytes.
    WriteFile("a.txt", std::string(3 << 20, '\t'));
    WriteFile("b.txt", std::string(4 << 20, 'b'));
    const std::string convertedA = ReferenceTranscription(ReadFile("a.txt"), "<#", "#>");
    const std::string convertedB = ReferenceTranscription(ReadFile("b.txt"), "<#", "#>");
    WriteFile("out.txt", kEarlierOutput);
    fs::create_hard_link("out.txt", "other-name.txt");

    for (int round = 0; round < 8; ++round) {
        std::jthread first([] { RunConversion({"a.txt", "out.txt", "<#", "#>"}); });
        std::jthread second([] { RunConversion({"b.txt", "other-name.txt", "<#", "#>"}); });
        first.join();
        second.join();
        const std::string result = ReadFile("out.txt");
        ASSERT_TRUE(result == convertedA || result == convertedB)
            << "round " << round << ": " << result.size() << " mixed bytes";
    }
}

// The inode flags of a file, as chattr sets them; nothing where the file system has none.
std::optional<int> FlagsOf(const std::string& name) {
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    int flags = 0;
    const bool got = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    ::close(fd);
    return got ? std::optional(flags) : std::nullopt;
}

bool SetFlags(const std::string& name, int flags) {
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    const bool set = fd >= 0 && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return set;
}

TEST(OutputReplacementTest, KeepsTheFlagsAUserSet) {
    TScratchFolder scratch;
    WriteFile("a.txt", kSampleInput);
    WriteFile("out.txt", kEarlierOutput);
    constexpr int kSet = FS_NODUMP_FL | FS_NOATIME_FL | FS_SECRM_FL | FS_UNRM_FL | FS_NOTAIL_FL;
    const auto before = FlagsOf("out.txt");
    if (!before || !SetFlags("out.txt", *before | kSet) ||
        (FlagsOf("out.txt").value_or(0) & kSet) != kSet) {
        GTEST_SKIP() << "no such inode flags here";
    }

    EXPECT_EQ(FailureOf("out.txt"), "");

    EXPECT_EQ(ReadFile("out.txt"), kSampleConverted);
    EXPECT_EQ(FlagsOf("out.txt").value_or(0) & kSet, kSet);
}

// A folder's default ACL is for new files: a file replaced there keeps having none.
TEST(OutputReplacementTest, AFileWithoutAnAclGetsNoneFromTheFolder) {
    TScratchFolder scratch;
    WriteFile("a.txt", kSampleInput);
    WriteFile("out.txt", kEarlierOutput);
    ::chmod("out.txt", 0640);
    const std::string acl = AclGrantingRead(kDaemon);
    if (::setxattr(".", "system.posix_acl_default", acl.data(), acl.size(), 0) != 0) {
        GTEST_SKIP() << "no ACLs here";
    }

    EXPECT_EQ(FailureOf("out.txt"), "");

    struct stat after {};
    ::stat("out.txt", &after);
    EXPECT_EQ(ReadFile("out.txt"), kSampleConverted);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(Attribute("out.txt", "system.posix_acl_access"), "");
}

// Writing a file removes its capabilities, as it clears set-id bits; written in place (it has
// a second name) they come back.
TEST(OutputInPlaceTest, KeepsTheFileCapabilities) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to give a file capabilities";
    }
    TScratchFolder scratch;
    WriteFile("a.txt", kSampleInput);
    WriteFile("out.txt", kEarlierOutput);
    fs::create_hard_link("out.txt", "other-name.txt");
    if (!GiveCapability("out.txt")) {
        GTEST_SKIP() << "no file capabilities here";
    }
    const std::string before = Attribute("out.txt", "security.capability");

    EXPECT_EQ(FailureOf("out.txt"), "");

    EXPECT_EQ(ReadFile("other-name.txt"), kSampleConverted);
    EXPECT_EQ(Attribute("out.txt", "security.capability"), before);
}

// A running program cannot be written to, but it is replaced like any file.
TEST(OutputReplacementTest, ReplacesARunningProgram) {
    TScratchFolder scratch;
    WriteFile("a.txt", kSampleInput);
    fs::copy_file("/bin/sleep", "program");
    const pid_t running = ::fork();
    if (running == 0) {
        ::execl("program", "program", "10", nullptr);
        ::_exit(127);
    }
    // Until the program runs, it can still be written to.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const int probe = ::open("program", O_WRONLY | O_CLOEXEC);
        if (probe < 0 && errno == ETXTBSY) {
            break;
        }
        ::close(probe);
        ::usleep(1000);
    }

    EXPECT_EQ(FailureOf("program"), "");

    ::kill(running, SIGKILL);
    ::waitpid(running, nullptr, 0);
    EXPECT_EQ(ReadFile("program"), kSampleConverted);
}

struct TFixedFolderCase {
    const char* Name;
    int Flag; // append-only or immutable
    std::string Output;
    std::string Failure;
};

void PrintTo(const TFixedFolderCase& c, std::ostream* os) {
    *os << c.Name;
}

const std::vector<TFixedFolderCase> kFixedFolderCases = {
    {"AppendOnlyFolderExistingFile", FS_APPEND_FL, "fixed/out.txt", ""},
    {"AppendOnlyFolderNewName", FS_APPEND_FL, "fixed/new.txt",
     "Cannot create file fixed/new.txt: Operation not permitted"},
    {"ImmutableFolderExistingFile", FS_IMMUTABLE_FL, "fixed/out.txt", ""},
    {"ImmutableFolderNewName", FS_IMMUTABLE_FL, "fixed/new.txt",
     "Cannot create file fixed/new.txt: Operation not permitted"},
};

class FixedFolderTest : public ::testing::TestWithParam<TFixedFolderCase> {};

// A folder that takes no rename or removal, not even root's: an existing file is rewritten in
// place, a new name is refused before the input is read, and nothing is ever linked into it.
TEST_P(FixedFolderTest, RewritesInPlaceOrRefusesBeforeReading) {
    const TFixedFolderCase& c = GetParam();
    TScratchFolder scratch;
    WriteFile("a.txt", kSampleInput);
    fs::create_directory("fixed");
    WriteFile("fixed/out.txt", kEarlierOutput);
    const auto flags = FlagsOf("fixed");
    if (!flags || !SetFlags("fixed", *flags | c.Flag)) {
        GTEST_SKIP() << "folder flags cannot be set here";
    }
    TConversionMonitor monitor;
    std::string failure;
    try {
        RunConversion({"a.txt", c.Output, "<#", "#>"}, {.Monitor = &monitor});
    } catch (const TFileError& error) {
        failure = std::string(error.what()) + ": " + std::strerror(error.Reason());
    }
    const auto listing = ListFolder("fixed");
    const std::string written = ReadFile("fixed/out.txt");
    SetFlags("fixed", *flags);

    EXPECT_EQ(failure, c.Failure);
    EXPECT_EQ(listing, std::vector<std::string>{"out.txt"});
    if (c.Failure.empty()) {
        EXPECT_EQ(written, kSampleConverted);
    } else {
        EXPECT_EQ(monitor.BytesRead(), 0u) << "read before refusing";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FixedFolderTest, ::testing::ValuesIn(kFixedFolderCases),
                         [](const auto& row) { return std::string(row.param.Name); });

// Every signal that ends a process by default and can be caught.
const auto kEndingSignals =
    ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGXFSZ,
                      SIGPIPE, SIGTRAP, SIGVTALRM, SIGPROF, SIGSYS);

class TerminationTest : public ::testing::TestWithParam<int> {
protected:
    // A child that takes the termination signals as the programs do and dumps no core.
    static pid_t StartChild() {
        const pid_t child = ::fork();
        if (child == 0) {
            const rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            TakeTerminationSignals();
        }
        return child;
    }
    static bool EndedBy(int how, int signal) { return WIFSIGNALED(how) && WTERMSIG(how) == signal; }
};

// A named temporary, as used where the file system has no O_TMPFILE, is readable by its
// owner alone while it is written, whatever the umask, and a termination signal removes it.
TEST_P(TerminationTest, NamedTemporaryIsPrivateAndGoesWithTheSignal) {
    TScratchFolder scratch;
    WriteFile("out.txt", kEarlierOutput);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = StartChild();
    if (child == 0) {
        ::umask(0);
        const auto output = OpenOutput("out.txt", TTemporaryKind::Named);
        output->Write(std::string(1 << 20, 'x'));
        ::write(ready[1], "!", 1);
        ::pause();
        ::_exit(0);
    }
    char signal;
    ASSERT_EQ(::read(ready[0], &signal, 1), 1);
    const auto during = ListFolder(".");
    ASSERT_EQ(during.size(), 2u);
    const std::string temporary = during[0] == "out.txt" ? during[1] : during[0];
    struct stat status {};
    ::stat(temporary.c_str(), &status);
    EXPECT_EQ(status.st_mode & 0777, 0600u) << temporary;

    ::kill(child, GetParam());
    int how = 0;
    ::waitpid(child, &how, 0);

    EXPECT_TRUE(EndedBy(how, GetParam())) << "status " << how;
    EXPECT_EQ(ListFolder("."), std::vector<std::string>{"out.txt"});
    EXPECT_EQ(ReadFile("out.txt"), kEarlierOutput);
    ::close(ready[0]);
    ::close(ready[1]);
}

// A file being overwritten in place must not be left half new: the signal waits for the
// step, and does not cut short a call the step is waiting in.
TEST_P(TerminationTest, WaitsUntilAHeldStepIsDone) {
    int toChild[2];
    int fromChild[2];
    ASSERT_EQ(::pipe(toChild), 0);
    ASSERT_EQ(::pipe(fromChild), 0);
    const pid_t child = StartChild();
    if (child == 0) {
        {
            const TTerminationHeld held;
            ::write(fromChild[1], "h", 1);
            char got = '?';
            // The signal comes while this waits; the step passes on what it read, if anything.
            if (::read(toChild[0], &got, 1) == 1) {
                ::write(fromChild[1], &got, 1);
            }
        }
        ::write(fromChild[1], "x", 1); // not reached: the held signal ends the process first
        ::_exit(0);
    }
    char seen[3] = {};
    ASSERT_EQ(::read(fromChild[0], &seen[0], 1), 1);
    ::kill(child, GetParam());
    ::usleep(100'000); // time for the signal to arrive while the step is held
    ::write(toChild[1], "g", 1);
    int how = 0;
    ::waitpid(child, &how, 0);
    ::close(fromChild[1]);
    const ssize_t more = ::read(fromChild[0], &seen[1], 2);

    EXPECT_EQ(std::string(seen, 1 + std::max<ssize_t>(more, 0)), "hg");
    EXPECT_TRUE(EndedBy(how, GetParam())) << "status " << how;
    for (const int fd : {toChild[0], toChild[1], fromChild[0]}) {
        ::close(fd);
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationTest, kEndingSignals,
                         [](const auto& row) { return std::string(::sigabbrev_np(row.param)); });

// A write past the file size limit (ulimit -f) fails with EFBIG and leaves SIGXFSZ pending;
// once the temporary is gone, the process ends by it, as it would have at the write.
TEST(FileSizeLimitTest, TemporaryGoesAndTheProcessEndsByTheSignal) {
    TScratchFolder scratch;
    WriteFile("out.txt", kEarlierOutput);
    const pid_t child = ::fork();
    if (child == 0) {
        const rlimit noCore{0, 0};
        const rlimit small{1 << 16, 1 << 16};
        ::setrlimit(RLIMIT_CORE, &noCore);
        ::setrlimit(RLIMIT_FSIZE, &small);
        TakeTerminationSignals();
        try {
            OpenOutput("out.txt", TTemporaryKind::Named)->Write(std::string(1 << 20, 'x'));
        } catch (const TFileError& failure) {
            if (failure.Reason() == EFBIG) {
                EndByPendingSignal();
            }
        }
        ::_exit(0);
    }
    int how = 0;
    ::waitpid(child, &how, 0);

    EXPECT_TRUE(WIFSIGNALED(how) && WTERMSIG(how) == SIGXFSZ) << "status " << how;
    EXPECT_EQ(ListFolder("."), std::vector<std::string>{"out.txt"});
    EXPECT_EQ(ReadFile("out.txt"), kEarlierOutput);
}

} // namespace
} // namespace kestrand::testing
