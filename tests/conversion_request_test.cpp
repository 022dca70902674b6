/*
 * Checks which notice RunConversion returns for a request and what it leaves on disk. The cases
 * listed here and those from SystemCheckCases go through one test body, which sets up the same
 * folder each time, runs the request and compares the notice and the files. A separate test
 * converts twice into one output name and reads the result after each run.
 */
#include "check_case.h"
#include "fixtures.h"
#include "reference_transcription.h"
#include "sample_text.h"
#include "scratch_folder.h"
#include "transcription/conversion_request.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <vector>

namespace kestrand::testing {
namespace {

namespace fs = std::filesystem;

// The rows also fix the order of the checks: the input file, the output name, the marker before,
// the marker after. AllEmpty breaks all four and must get the notice about the input. In the NUL
// row, the lengths keep std::string from stopping at the NUL: 10 for the name, and 36 for 26
// characters of message plus that name.
const std::vector<TCheckCase> kCheckCases = {
    {"AllEmpty",
     {"", "", "", ""},
     {TNoticeKind::Error, "Could not open input file ", TField::InputFilename}},
    {"InputIsAFolder",
     {"folder", "out.txt", "<#", "#>"},
     {TNoticeKind::Error, "Could not open input file folder", TField::InputFilename}},
    {"MissingInputBeatsEmptyOutput",
     {"missing.txt", "", "<#", "#>"},
     {TNoticeKind::Error, "Could not open input file missing.txt", TField::InputFilename}},
    {"EmptyOutput",
     {"a.txt", "", "<#", "#>"},
     {TNoticeKind::Warning, "Please enter output file name!", TField::Outputfilename}},
    {"EmptyBeforeBeatsEmptyAfter",
     {"a.txt", "out.txt", "", ""},
     {TNoticeKind::Warning, "Please enter String before Ansi Code!", TField::BeforeCtrl}},
    {"EmptyAfter",
     {"a.txt", "out.txt", "<#", ""},
     {TNoticeKind::Warning, "Please enter String after Ansi Code!", TField::AfterCtrl}},
    {"SameName", {"a.txt", "a.txt", "<#", "#>"}, kIdentical},
    {"SameNameWithDotStep", {"a.txt", "./a.txt", "<#", "#>"}, kIdentical},
    {"SameNameThroughParentStep", {"a.txt", "folder/../a.txt", "<#", "#>"}, kIdentical},
    {"SameNameAbsoluteAndRelative", {"a.txt", "{here}/a.txt", "<#", "#>"}, kIdentical},
    {"OutputIsAHardLinkToTheInput", {"a.txt", "hard.txt", "<#", "#>"}, kIdentical},
    // A NUL byte would end a name early, at another, existing file.
    {"InputNameWithANulByte",
     {std::string("a.txt\0.new", 10), "out.txt", "<#", "#>"},
     {TNoticeKind::Error, std::string("Could not open input file a.txt\0.new", 36),
      TField::InputFilename}},
    {"BlankMarkersAreNotEmpty", {"a.txt", "out.txt", " ", " "}, kDone},
};

class RunConversionChecksTest : public ::testing::TestWithParam<TCheckCase> {};

TEST_P(RunConversionChecksTest, ReportsTheFirstProblemAndTouchesNoFile) {
    TScratchFolder scratch;
    WriteFile("a.txt", kSampleInput);
    fs::create_directory("folder");
    // A second name for the same file, which a comparison of the names alone would not notice.
    fs::create_hard_link("a.txt", "hard.txt");
    MakeSystemLinks();
    // Taken once the setup is complete, so that a difference later can only come from the
    // conversion.
    const auto before = ListFolder(".");

    TConversionRequest request = GetParam().Request;
    // The scratch folder's path is known only at run time. The 6 characters of `{here}` give way
    // to it, leaving `/a.txt` behind it.
    if (request.OutputName.starts_with("{here}")) {
        request.OutputName.replace(0, 6, scratch.Path());
    }
    EXPECT_EQ(RunConversion(request), GetParam().Expected);

    EXPECT_EQ(ReadFile("a.txt"), kSampleInput);
    if (GetParam().Expected == kDone) {
        EXPECT_EQ(ReadFile(request.OutputName),
                  ReferenceTranscription(kSampleInput, request.Before, request.After));
    } else {
        // An output file created before the problem was found would show up here as an additional
        // name.
        EXPECT_EQ(ListFolder("."), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RunConversionChecksTest, ::testing::ValuesIn(kCheckCases),
                         [](const auto& row) { return std::string(row.param.Name); });
INSTANTIATE_TEST_SUITE_P(System, RunConversionChecksTest, ::testing::ValuesIn(SystemCheckCases()),
                         [](const auto& row) { return std::string(row.param.Name); });

TEST(RunConversionTest, ConvertsAndReplacesTheOutputOnEveryRun) {
    TScratchFolder scratch;
    WriteFile("a.txt", kSampleInput);
    // Has to be gone entirely: writing over it without cutting the file short would leave a tail
    // of x's after a shorter result.
    WriteFile("out.txt", std::string(1000, 'x'));
    const TConversionRequest request{"a.txt", "out.txt", "<#", "#>"};

    EXPECT_EQ(RunConversion(request), kDone);
    EXPECT_EQ(ReadFile("out.txt"), kSampleConverted);

    WriteFile("a.txt", "again\n");
    EXPECT_EQ(RunConversion(request), kDone);
    EXPECT_EQ(ReadFile("out.txt"), "again\r\n");
    EXPECT_EQ(ListFolder("."), (std::vector<std::string>{"a.txt", "out.txt"}));
}

} // namespace
} // namespace kestrand::testing
