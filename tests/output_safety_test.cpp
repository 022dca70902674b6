#include "reference_transcription.h"
#include "sample_text.h"
#include "scratch_folder.h"
#include "transcription/conversion_request.h"
#include "transcription/file_error.h"
#include "transcription/output_file.h"
#include "transcription/termination_cleanup.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace kestrand::testing {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
constexpr uid_t kDaemon = 1;
const std::string kEarlierOutput = "the earlier output, which no failure may damage\n";
const std::string kVictim = "a file of root's that nobody may have replaced\n";

// The failure a conversion raises as "TEXT: REASON", or "" when it succeeds.
std::string FailureOf(const std::string& output) {
    try {
        RunConversion({"a.txt", output, "<#", "#>"});
    } catch (const TFileError& failure) {
        return std::string(failure.what()) + ": " + std::strerror(failure.Reason());
    }
    return "";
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

    TOutputFile output("shared/sub/config");
    output.Write("new contents");
    fs::rename("shared/sub", "shared/moved");
    fs::create_directory_symlink("../victims", "shared/sub");
    output.Commit();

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

class TerminationTest : public ::testing::TestWithParam<int> {};

// A named temporary, as used where the file system has no O_TMPFILE, is readable by its
// owner alone while it is written, whatever the umask, and a termination signal removes it.
TEST_P(TerminationTest, NamedTemporaryIsPrivateAndGoesWithTheSignal) {
    TScratchFolder scratch;
    WriteFile("out.txt", kEarlierOutput);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        RemoveRegisteredFilesOnTermination();
        ::umask(0);
        TOutputFile output("out.txt", TTemporaryKind::Named);
        output.Write(std::string(1 << 20, 'x'));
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

    EXPECT_TRUE(WIFSIGNALED(how) && WTERMSIG(how) == GetParam()) << "status " << how;
    EXPECT_EQ(ListFolder("."), std::vector<std::string>{"out.txt"});
    EXPECT_EQ(ReadFile("out.txt"), kEarlierOutput);
    ::close(ready[0]);
    ::close(ready[1]);
}

// A file being overwritten in place must not be left half new: the signal waits for the step.
TEST_P(TerminationTest, WaitsUntilAHeldStepIsDone) {
    int toChild[2];
    int fromChild[2];
    ASSERT_EQ(::pipe(toChild), 0);
    ASSERT_EQ(::pipe(fromChild), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        RemoveRegisteredFilesOnTermination();
        {
            const TTerminationHeld held;
            char go;
            ::write(fromChild[1], "h", 1);
            ::read(toChild[0], &go, 1); // the signal has been sent by now
            ::write(fromChild[1], "d", 1);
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

    EXPECT_EQ(std::string(seen, 1 + std::max<ssize_t>(more, 0)), "hd");
    EXPECT_TRUE(WIFSIGNALED(how) && WTERMSIG(how) == GetParam()) << "status " << how;
    for (const int fd : {toChild[0], toChild[1], fromChild[0]}) {
        ::close(fd);
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationTest, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& row) { return std::string(::sigabbrev_np(row.param)); });

} // namespace
} // namespace kestrand::testing
