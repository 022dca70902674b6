#include "reference_transcription.h"
#include "sample_text.h"
#include "scratch_folder.h"
#include "transcription/conversion_request.h"
#include "transcription/file_error.h"
#include "transcription/output_file.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kestrand::testing {
namespace {

namespace fs = std::filesystem;

const std::string kEarlierOutput = "the earlier output, which no failure may damage\n";
const TNotice kDone{TNoticeKind::Information, "Done.", TField::None};

// The text of the failure a conversion raises, or "" when it raises none.
std::string FailureOf(const TConversionRequest& request) {
    try {
        RunConversion(request);
    } catch (const TFileError& failure) {
        return failure.what();
    }
    return "";
}

mode_t ModeOf(const std::string& name) {
    struct stat status {};
    ::stat(name.c_str(), &status);
    return status.st_mode & 07777;
}

TEST(OutputReplacementTest, FollowsSymlinksKeepsPermissionsAndCutsLongerFiles) {
    TScratchFolder scratch;
    WriteFile("a.txt", kSampleInput);
    WriteFile("real.txt", std::string(5000, 'x'));
    ::chmod("real.txt", 0604);
    fs::create_symlink("real.txt", "out.txt");
    fs::create_symlink("sub/../new.txt", "dangling.txt");
    fs::create_directory("sub");

    EXPECT_EQ(RunConversion({"a.txt", "out.txt", "<#", "#>"}), kDone);
    EXPECT_EQ(RunConversion({"a.txt", "dangling.txt", "<#", "#>"}), kDone);

    EXPECT_TRUE(fs::is_symlink("out.txt"));
    EXPECT_EQ(ReadFile("real.txt"), kSampleConverted);
    EXPECT_EQ(ModeOf("real.txt"), 0604u);
    EXPECT_TRUE(fs::is_symlink("dangling.txt"));
    EXPECT_EQ(ReadFile("new.txt"), kSampleConverted);
    EXPECT_EQ(ListFolder("."), (std::vector<std::string>{"a.txt", "dangling.txt", "new.txt",
                                                         "out.txt", "real.txt", "sub"}));
}

TEST(OutputReplacementTest, NewOutputGetsTheUsualModeLessTheUmask) {
    TScratchFolder scratch;
    WriteFile("a.txt", kSampleInput);
    const mode_t previous = ::umask(027);
    const TNotice notice = RunConversion({"a.txt", "out.txt", "<#", "#>"});
    ::umask(previous);
    EXPECT_EQ(notice, kDone);
    EXPECT_EQ(ModeOf("out.txt"), 0640u);
}

class TemporaryKindTest : public ::testing::TestWithParam<TTemporaryKind> {};

TEST_P(TemporaryKindTest, CommitReplacesAndAbandonLeavesTheEarlierOutput) {
    TScratchFolder scratch;
    WriteFile("out.txt", kEarlierOutput);
    {
        TOutputFile abandoned("out.txt", GetParam());
        abandoned.Write("never committed");
    }
    EXPECT_EQ(ReadFile("out.txt"), kEarlierOutput);
    EXPECT_EQ(ListFolder("."), std::vector<std::string>{"out.txt"});

    TOutputFile committed("out.txt", GetParam());
    committed.Write("new ");
    committed.Write("bytes");
    EXPECT_EQ(ReadFile("out.txt"), kEarlierOutput) << "replaced before the commit";
    committed.Commit();
    EXPECT_EQ(ReadFile("out.txt"), "new bytes");
    EXPECT_EQ(ListFolder("."), std::vector<std::string>{"out.txt"});
}

INSTANTIATE_TEST_SUITE_P(Kinds, TemporaryKindTest,
                         ::testing::Values(TTemporaryKind::Anonymous, TTemporaryKind::Named));

struct TFailureCase {
    const char* Name;
    std::string InputName;
    std::string OutputName;
    std::string Expected;
};

void PrintTo(const TFailureCase& c, std::ostream* os) {
    *os << c.Name;
}

const std::vector<TFailureCase> kFailureCases = {
    {"OutputFolderMissing", "a.txt", "missing/out.txt", "Cannot create file missing/out.txt"},
    {"OutputIsAFolder", "a.txt", "folder", "Cannot create file folder"},
    {"OutputPathThroughAFile", "a.txt", "a.txt/out.txt", "Cannot create file a.txt/out.txt"},
    {"OutputDeviceIsFull", "a.txt", "/dev/full", "Stream write error"},
};

class FileFailureTest : public ::testing::TestWithParam<TFailureCase> {};

TEST_P(FileFailureTest, RaisesItsTextAndLeavesEveryFileAsItWas) {
    const TFailureCase& c = GetParam();
    TScratchFolder scratch;
    WriteFile("a.txt", kSampleInput);
    WriteFile("out.txt", kEarlierOutput);
    fs::create_directory("folder");
    const auto before = ListFolder(".");

    EXPECT_EQ(FailureOf({c.InputName, c.OutputName, "<#", "#>"}), c.Expected);

    EXPECT_EQ(ListFolder("."), before);
    EXPECT_TRUE(ListFolder("folder").empty());
    EXPECT_EQ(ReadFile("a.txt"), kSampleInput);
    EXPECT_EQ(ReadFile("out.txt"), kEarlierOutput);
}

INSTANTIATE_TEST_SUITE_P(Cases, FileFailureTest, ::testing::ValuesIn(kFailureCases),
                         [](const auto& row) { return std::string(row.param.Name); });

struct TPipe {
    TFileDescriptor ReadEnd;
    TFileDescriptor WriteEnd;
};

// A pipe made to hold `size` bytes, if this machine's limits and our pipe quota allow it.
std::optional<TPipe> PipeOfSize(int size) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    TPipe pipe{TFileDescriptor(ends[0]), TFileDescriptor(ends[1])};
    if (::fcntl(pipe.WriteEnd.Get(), F_SETPIPE_SZ, size) != size) {
        return std::nullopt;
    }
    return pipe;
}

// An output pipe is enlarged so that writer and reader take fewer turns, to 1 MiB where the
// machine allows it; one its reader made larger still keeps its size (making it so takes
// CAP_SYS_RESOURCE).
class PipeOutputTest : public ::testing::TestWithParam<int> {};

TEST_P(PipeOutputTest, IsEnlargedButNeverShrunk) {
    constexpr int kEnlarged = 1024 * 1024;
    const bool mayEnlarge = PipeOfSize(kEnlarged).has_value();
    const int before = GetParam();
    const std::optional<TPipe> pipe = PipeOfSize(before);
    if (!pipe) {
        GTEST_SKIP() << "a pipe of " << before << " bytes is not allowed here";
    }
    const TOutputFile output("/dev/fd/" + std::to_string(pipe->WriteEnd.Get()));
    const int after = ::fcntl(pipe->WriteEnd.Get(), F_GETPIPE_SZ);
    EXPECT_GE(after, before);
    if (mayEnlarge) {
        EXPECT_GE(after, kEnlarged);
    }
    EXPECT_EQ(output.PipeCapacity(), static_cast<std::size_t>(after));
}

INSTANTIATE_TEST_SUITE_P(Sizes, PipeOutputTest, ::testing::Values(64 * 1024, 2 * 1024 * 1024));

// A full disk, on a small tmpfs mounted in a mount namespace of this process alone.
TEST(DiskFullTest, LeavesTheEarlierOutputAndNoTemporary) {
    TScratchFolder scratch;
    fs::create_directory("small");
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", "small", "tmpfs", 0, "size=64k") != 0) {
        GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    }
    WriteFile("big.txt", std::string(1 << 20, '\t'));
    WriteFile("small/out.txt", kEarlierOutput);
    // A second name makes the output be written in place, after spooling elsewhere.
    WriteFile("small/linked.txt", kEarlierOutput);
    fs::create_hard_link("small/linked.txt", "small/other-name.txt");

    EXPECT_EQ(FailureOf({"big.txt", "small/out.txt", "<#", "#>"}), "Stream write error");
    EXPECT_EQ(FailureOf({"big.txt", "small/linked.txt", "<#", "#>"}), "Stream write error");
    {
        TOutputFile named("small/out.txt", TTemporaryKind::Named);
        EXPECT_THROW(named.Write(std::string(1 << 20, 'x')), TFileError);
    }
    for (const char* name : {"small/out.txt", "small/linked.txt"}) {
        EXPECT_EQ(ReadFile(name), kEarlierOutput) << name;
    }
    EXPECT_EQ(ListFolder("small"),
              (std::vector<std::string>{"linked.txt", "other-name.txt", "out.txt"}));
    ::umount2("small", MNT_DETACH);
}

} // namespace
} // namespace kestrand::testing
