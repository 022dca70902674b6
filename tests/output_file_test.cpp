#include "file_capabilities.h"
#include "fixtures.h"
#include "reference_transcription.h"
#include "sample_text.h"
#include "scratch_folder.h"
#include "transcription/conversion_request.h"
#include "transcription/file_descriptor.h"
#include "transcription/file_error.h"
#include "transcription/output.h"

#include <array>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace kestrand::testing {
namespace {

namespace fs = std::filesystem;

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

std::string AccessAcl(const std::string& file) {
    std::string value(1024, '\0');
    const ssize_t size =
        ::getxattr(file.c_str(), "system.posix_acl_access", value.data(), value.size());
    value.resize(size < 0 ? 0 : static_cast<std::size_t>(size));
    return value;
}

// A POSIX ACL value: a version word, then per entry a tag, the rights and an id.
std::string Acl(std::initializer_list<std::array<std::uint32_t, 3>> entries) {
    std::string value;
    const auto add = [&value](std::uint32_t number, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            value += static_cast<char>((number >> (8 * i)) & 0xff);
        }
    };
    add(2, 4);
    for (const auto& [tag, rights, id] : entries) {
        add(tag, 2);
        add(rights, 2);
        add(id, 4);
    }
    return value;
}

constexpr std::uint32_t kNoId = 0xffffffff;
constexpr std::uint32_t kOwnerTag = 0x01, kUserTag = 0x02, kGroupTag = 0x04, kMaskTag = 0x10,
                        kOthersTag = 0x20;

struct TNewFileCase {
    const char* Name;
    mode_t Umask;
    std::string DefaultAcl; // of the output's folder; empty for none
};

void PrintTo(const TNewFileCase& c, std::ostream* os) {
    *os << c.Name;
}

const std::vector<TNewFileCase> kNewFileCases = {
    {"Umask022", 022, ""},
    {"Umask027", 027, ""},
    {"Umask077", 077, ""},
    // A default ACL, not the umask, decides: the shell and cp give 0640 here.
    {"DefaultAclWithoutOthers", 022,
     Acl({{kOwnerTag, 7, kNoId}, {kGroupTag, 5, kNoId}, {kOthersTag, 0, kNoId}})},
    {"DefaultAclWithANamedUser", 077,
     Acl({{kOwnerTag, 7, kNoId},
          {kUserTag, 7, kNobody},
          {kGroupTag, 5, kNoId},
          {kMaskTag, 7, kNoId},
          {kOthersTag, 4, kNoId}})},
};

class NewOutputTest : public ::testing::TestWithParam<TNewFileCase> {};

// A new output gets exactly what a file created by open(O_CREAT, 0666) gets in its folder.
TEST_P(NewOutputTest, LooksAsTheKernelWouldCreateIt) {
    const TNewFileCase& c = GetParam();
    TScratchFolder scratch;
    WriteFile("a.txt", kSampleInput);
    fs::create_directory("folder");
    if (!c.DefaultAcl.empty() && ::setxattr("folder", "system.posix_acl_default",
                                            c.DefaultAcl.data(), c.DefaultAcl.size(), 0) != 0) {
        GTEST_SKIP() << "no ACLs here";
    }
    const mode_t previous = ::umask(c.Umask);
    const int reference = ::open("folder/reference", O_CREAT | O_WRONLY | O_CLOEXEC, 0666);
    const TNotice notice = RunConversion({"a.txt", "folder/out.txt", "<#", "#>"});
    ::umask(previous);
    ASSERT_GE(reference, 0);
    ::close(reference);

    EXPECT_EQ(notice, kDone);
    EXPECT_EQ(ModeOf("folder/out.txt"), ModeOf("folder/reference"));
    EXPECT_EQ(AccessAcl("folder/out.txt"), AccessAcl("folder/reference"));
}

INSTANTIATE_TEST_SUITE_P(Cases, NewOutputTest, ::testing::ValuesIn(kNewFileCases),
                         [](const auto& row) { return std::string(row.param.Name); });

class TemporaryKindTest : public ::testing::TestWithParam<TTemporaryKind> {};

TEST_P(TemporaryKindTest, CommitReplacesAndAbandonLeavesTheEarlierOutput) {
    TScratchFolder scratch;
    WriteFile("out.txt", kEarlierOutput);
    OpenOutput("out.txt", GetParam())->Write("never committed");
    EXPECT_EQ(ReadFile("out.txt"), kEarlierOutput);
    EXPECT_EQ(ListFolder("."), std::vector<std::string>{"out.txt"});

    const auto committed = OpenOutput("out.txt", GetParam());
    committed->Write("new ");
    committed->Write("bytes");
    EXPECT_EQ(ReadFile("out.txt"), kEarlierOutput) << "replaced before the commit";
    committed->Commit();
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
    {"OutputFolderMissing", "a.txt", "missing/out.txt",
     "Cannot create file missing/out.txt: No such file or directory"},
    {"OutputIsAFolder", "a.txt", "folder", "Cannot create file folder: Is a directory"},
    {"OutputPathThroughAFile", "a.txt", "a.txt/out.txt",
     "Cannot create file a.txt/out.txt: Not a directory"},
    // A last "." asks for a folder, as a trailing slash does, whatever the name before it.
    {"NewNameThenDot", "a.txt", "new.txt/.", "Cannot create file new.txt/.: Is a directory"},
    {"ExistingFileThenDot", "a.txt", "out.txt/.", "Cannot create file out.txt/.: Is a directory"},
    {"LinkToAFileThenDot", "a.txt", "dot-link", "Cannot create file dot-link: Is a directory"},
    {"OutputDeviceIsFull", "a.txt", "/dev/full", "Stream write error: No space left on device"},
    // A NUL byte would end the name early, at the earlier output; the failure's text, a C
    // string, ends there too.
    {"OutputNameWithANulByte", "a.txt", std::string("out.txt\0.new", 12),
     "Cannot create file out.txt: Invalid argument"},
};

class FileFailureTest : public ::testing::TestWithParam<TFailureCase> {};

TEST_P(FileFailureTest, RaisesItsTextAndLeavesEveryFileAsItWas) {
    const TFailureCase& c = GetParam();
    TScratchFolder scratch;
    WriteFile("a.txt", kSampleInput);
    WriteFile("out.txt", kEarlierOutput);
    fs::create_directory("folder");
    fs::create_symlink("out.txt/.", "dot-link");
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
    const auto output = OpenOutput("/dev/fd/" + std::to_string(pipe->WriteEnd.Get()));
    const int after = ::fcntl(pipe->WriteEnd.Get(), F_GETPIPE_SZ);
    EXPECT_GE(after, before);
    if (mayEnlarge) {
        EXPECT_GE(after, kEnlarged);
    }
    EXPECT_EQ(output->PipeCapacity(), static_cast<std::size_t>(after));
}

INSTANTIATE_TEST_SUITE_P(Sizes, PipeOutputTest, ::testing::Values(64 * 1024, 2 * 1024 * 1024));

// A small file system of `type` on `folder`, mounted in a mount namespace of this process
// alone: tmpfs; ext2 on a loop device, which cannot reserve space ahead; or a small tmpfs seen
// through FUSE (bindfs), which has no nameless temporaries. False when that is not permitted
// here.
bool MountSmall(const std::string& type, const std::string& folder) {
    fs::create_directory(folder);
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return false;
    }
    const std::string backing = folder + "-backing";
    std::string command;
    if (type == "tmpfs") {
        return ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") == 0;
    }
    if (type == "ext2") {
        command = "mkfs.ext2 -q -F image 1024 && mount -o loop image " + folder;
    } else {
        fs::create_directory(backing);
        if (::mount("tmpfs", backing.c_str(), "tmpfs", 0, "size=64k") != 0) {
            return false;
        }
        command = "bindfs " + backing + " " + folder;
    }
    return std::system(("{ " + command + "; } >/dev/null 2>&1").c_str()) == 0;
}

class DiskFullTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        if (!MountSmall(GetParam(), "small")) {
            GTEST_SKIP() << "mounting " << GetParam() << " is not permitted here";
        }
        WriteFile("small/out.txt", kEarlierOutput);
        // A second name makes the output be written in place, after spooling elsewhere.
        WriteFile("small/linked.txt", kEarlierOutput);
        fs::create_hard_link("small/linked.txt", "small/other-name.txt");
    }
    void TearDown() override {
        ::umount2("small", MNT_DETACH);
        ::umount2("small-backing", MNT_DETACH);
    }

    TScratchFolder scratch_;
};

TEST_P(DiskFullTest, LeavesTheEarlierOutputAndNoTemporary) {
    WriteFile("big.txt", std::string(1 << 20, '\t'));

    for (const char* name : {"small/out.txt", "small/linked.txt"}) {
        EXPECT_EQ(FailureOf({"big.txt", name, "<#", "#>"}),
                  "Stream write error: No space left on device")
            << name;
    }
    EXPECT_THROW(
        OpenOutput("small/out.txt", TTemporaryKind::Named)->Write(std::string(1 << 20, 'x')),
        TFileError);
    for (const char* name : {"small/out.txt", "small/linked.txt"}) {
        EXPECT_EQ(ReadFile(name), kEarlierOutput) << name;
    }
    auto left = ListFolder("small");
    std::erase(left, "lost+found"); // ext2's own
    EXPECT_EQ(left, (std::vector<std::string>{"linked.txt", "other-name.txt", "out.txt"}));
}

// A file of `size` bytes that is one hole but for its last three.
void WriteSparse(const std::string& name, off_t size) {
    const TFileDescriptor fd(::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    ASSERT_TRUE(fd);
    ASSERT_EQ(::pwrite(fd.Get(), "end", 3, size - 3), 3);
}

// In place, where space cannot be reserved ahead, the part past the old end is written first
// and the rest over itself, holes included (FUSE cannot tell them), so that the overwrite
// needs no new space: a full disk stops it before a byte changes, and what the first writes
// took away (file capabilities here, set-id bits for others than root) is given back.
TEST_P(DiskFullTest, InPlaceSecuresItsSpaceBeforeOverwriting) {
    // Longer than the earlier output, and it fits.
    WriteFile("a.txt", std::string(100, '\a'));
    const std::string converted = ReferenceTranscription(ReadFile("a.txt"), "<#", "#>");
    EXPECT_EQ(RunConversion({"a.txt", "small/linked.txt", "<#", "#>"}), kDone);
    EXPECT_EQ(ReadFile("small/linked.txt"), converted);

    constexpr off_t kHoles = off_t{4} << 20; // more than the file system holds
    WriteSparse("small/holes.txt", kHoles);
    fs::create_hard_link("small/holes.txt", "small/holes-too.txt");
    EXPECT_EQ(RunConversion({"a.txt", "small/holes.txt", "<#", "#>"}), kDone);
    // Read by the name written: FUSE may show another name's size from before.
    EXPECT_EQ(ReadFile("small/holes.txt"), converted);

    WriteSparse("small/holes.txt", kHoles);
    const bool capable = GiveCapability("small/holes.txt");
    const std::string holes = ReadFile("small/holes.txt");
    WriteFile("big.txt", std::string(std::size_t{1} << 20, '\a')); // 5 MiB once converted
    EXPECT_EQ(FailureOf({"big.txt", "small/holes.txt", "<#", "#>"}),
              "Stream write error: No space left on device");
    EXPECT_TRUE(ReadFile("small/holes.txt") == holes); // 4 MiB, not shown
    if (capable) {
        EXPECT_TRUE(HasCapabilities("small/holes.txt"));
    }
}

INSTANTIATE_TEST_SUITE_P(FileSystems, DiskFullTest, ::testing::Values("tmpfs", "ext2", "fuse"));

} // namespace
} // namespace kestrand::testing
