#include "reference_transcription.h"
#include "scratch_folder.h"
#include "transcription/conversion_request.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace kestrand::testing {
namespace {

namespace fs = std::filesystem;

// A /sys attribute reports a page as its size but holds a few bytes.
std::string FileShorterThanItsSize() {
    for (const char* candidate : {"/sys/kernel/mm/transparent_hugepage/enabled",
                                  "/sys/devices/system/cpu/online", "/sys/kernel/profiling"}) {
        std::error_code noFile;
        const auto size = fs::file_size(candidate, noFile);
        if (!noFile && size > 0 && ReadFile(candidate).size() < size) {
            return candidate;
        }
    }
    return "";
}

struct TOddInputCase {
    const char* Name;
    // Names the input, which must end up holding `Contents`; "" when there is none here.
    std::function<std::string()> Input;
    std::string Contents = ""; // read from the input itself when empty
};

void PrintTo(const TOddInputCase& c, std::ostream* os) {
    *os << c.Name;
}

const std::string kFifoContents = "from\ta writer\r\nthat takes its time\r";

// Inputs whose size says nothing of what they hold: each is read until a read reports its
// end.
const std::vector<TOddInputCase> kOddInputCases = {
    {"ProcFileOfSizeZero", [] { return std::string("/proc/version"); }},
    {"SysFileShorterThanItsSize", FileShorterThanItsSize},
    {"FifoWithASlowWriter",
     [] {
         ::mkfifo("fifo", 0600);
         std::thread([] {
             std::this_thread::sleep_for(std::chrono::milliseconds(50));
             WriteFile("fifo", kFifoContents);
         }).detach();
         return std::string("fifo");
     },
     kFifoContents},
};

class OddInputTest : public ::testing::TestWithParam<TOddInputCase> {};

TEST_P(OddInputTest, IsReadToItsRealEnd) {
    TScratchFolder scratch;
    const std::string input = GetParam().Input();
    if (input.empty()) {
        GTEST_SKIP() << "no such input here";
    }
    const std::string contents =
        GetParam().Contents.empty() ? ReadFile(input) : GetParam().Contents;
    ASSERT_FALSE(contents.empty());

    EXPECT_EQ(RunConversion({input, "out.txt", "<#", "#>"}).Text, "Done.");
    EXPECT_EQ(ReadFile("out.txt"), ReferenceTranscription(contents, "<#", "#>"));
}

INSTANTIATE_TEST_SUITE_P(Cases, OddInputTest, ::testing::ValuesIn(kOddInputCases),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace kestrand::testing
