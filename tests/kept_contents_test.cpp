#include "fixtures.h"
#include "scratch_folder.h"
#include "transcription/file_descriptor.h"
#include "transcription/file_error.h"
#include "transcription/posix/in_place_output.h"
#include "transcription/posix/output_location.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace kestrand::testing {
namespace {

namespace fs = std::filesystem;

// New contents longer than the earlier output, so that half of them overwrite it all.
const std::string kNewContents = std::string(3000, 'n') + "\r\n";

// The output `name` written in place, its overwrite done by `overwrite`.
std::unique_ptr<TInPlaceOutput> InPlaceOutput(const std::string& name,
                                              TInPlaceOutput::TOverwrite overwrite) {
    TOutputLocation location = LocateOutput(name);
    TFileDescriptor file = OpenAt(location.Folder.Get(), location.Leaf.c_str(), O_RDWR);
    struct stat status {};
    ::fstat(file.Get(), &status);
    return std::make_unique<TInPlaceOutput>(name, std::move(location.Folder), location.Leaf,
                                            std::move(file), status, TTemporaryKind::Anonymous,
                                            nullptr, overwrite);
}

// Overwrites the first half, then fails as a disk would.
bool FailHalfway(int spool, int target, off_t size) {
    TInPlaceOutput::Overwrite(spool, target, size / 2);
    errno = EIO;
    return false;
}

int halfwayReport = -1; // where StopHalfway says it got to

// Overwrites the first half, says so, and waits for the end.
bool StopHalfway(int spool, int target, off_t size) {
    TInPlaceOutput::Overwrite(spool, target, size / 2);
    ::write(halfwayReport, "!", 1);
    ::pause();
    return false;
}

class KeptContentsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory("folder");
        WriteFile("folder/out.txt", kEarlierOutput);
        // A second name makes the output be written in place.
        fs::create_hard_link("folder/out.txt", "other-name.txt");
    }

    // What the folder holds besides out.txt.
    static std::vector<std::string> LeftBeside() {
        auto left = ListFolder("folder");
        std::erase(left, "out.txt");
        return left;
    }

    TScratchFolder scratch_;
};

TEST_F(KeptContentsTest, GoesOnceTheOverwriteIsSynced) {
    const auto output = InPlaceOutput("folder/out.txt", TInPlaceOutput::Overwrite);
    output->Write(kNewContents);
    output->Commit();

    EXPECT_EQ(ReadFile("other-name.txt"), kNewContents);
    EXPECT_EQ(LeftBeside(), std::vector<std::string>{});
}

// A failure midway leaves the file part new, part old: the new contents stay whole beside it,
// for their owner alone, and the failure names them as the user can find them, also where a
// link led to another folder.
TEST_F(KeptContentsTest, StayWholeAndNamedAfterAFailureMidway) {
    fs::create_symlink("folder/out.txt", "link.txt");
    const std::string folder = fs::canonical("folder").string();
    const struct {
        std::string Output;
        std::string KeptAs;
    } cases[] = {
        {"folder/out.txt", "folder/out.txt.kestrand-new"},
        {"link.txt", folder + "/out.txt.kestrand-new"},
    };
    for (const auto& c : cases) {
        fs::remove("folder/out.txt.kestrand-new");
        const auto output = InPlaceOutput(c.Output, FailHalfway);
        output->Write(kNewContents);
        try {
            output->Commit();
            ADD_FAILURE() << c.Output << ": the failure was not told";
        } catch (const TOverwriteError& failure) {
            EXPECT_STREQ(failure.what(), "Stream write error");
            EXPECT_EQ(failure.Reason(), EIO);
            EXPECT_EQ(failure.KeptAs(), c.KeptAs);
        }
        EXPECT_EQ(ReadFile("folder/out.txt.kestrand-new"), kNewContents) << c.Output;
        EXPECT_NE(ReadFile("folder/out.txt"), kNewContents) << c.Output;
        EXPECT_EQ(fs::status("folder/out.txt.kestrand-new").permissions(),
                  fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(LeftBeside(), std::vector<std::string>{"out.txt.kestrand-new"});
    }
}

// Nothing can hold SIGKILL: the new contents must already be beside the file when the
// overwrite begins.
TEST_F(KeptContentsTest, SurviveAKillMidway) {
    int halfway[2];
    ASSERT_EQ(::pipe(halfway), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        halfwayReport = halfway[1];
        const auto output = InPlaceOutput("folder/out.txt", StopHalfway);
        output->Write(kNewContents);
        output->Commit();
        ::_exit(0);
    }
    char got = 0;
    ASSERT_EQ(::read(halfway[0], &got, 1), 1);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(halfway[0]);
    ::close(halfway[1]);

    EXPECT_EQ(ReadFile("folder/out.txt").substr(0, kNewContents.size() / 2),
              kNewContents.substr(0, kNewContents.size() / 2));
    EXPECT_EQ(ReadFile("folder/out.txt.kestrand-new"), kNewContents);
    EXPECT_EQ(LeftBeside(), std::vector<std::string>{"out.txt.kestrand-new"});
}

// A file of that name is someone's: it is never touched, and the file stays as it was.
TEST_F(KeptContentsTest, AnExistingNameIsRefusedBeforeTheFileChanges) {
    WriteFile("folder/out.txt.kestrand-new", "mine");
    const auto output = InPlaceOutput("folder/out.txt", TInPlaceOutput::Overwrite);
    output->Write(kNewContents);
    try {
        output->Commit();
        ADD_FAILURE() << "overwrote with the name taken";
    } catch (const TFileError& failure) {
        EXPECT_STREQ(failure.what(), "Cannot create file folder/out.txt.kestrand-new");
        EXPECT_EQ(failure.Reason(), EEXIST);
    }
    EXPECT_EQ(ReadFile("folder/out.txt.kestrand-new"), "mine");
    EXPECT_EQ(ReadFile("folder/out.txt"), kEarlierOutput);
    EXPECT_EQ(LeftBeside(), std::vector<std::string>{"out.txt.kestrand-new"});
}

} // namespace
} // namespace kestrand::testing
