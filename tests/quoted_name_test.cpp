#include "cli/quoted_name.h"
#include "run_process.h"
#include "scratch_folder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kestrand::testing {
namespace {

struct TQuotedNameCase {
    const char* Name;
    std::string Given;
    std::string Shown;
};

void PrintTo(const TQuotedNameCase& c, std::ostream* os) {
    *os << c.Name;
}

const std::vector<TQuotedNameCase> kQuotedNameCases = {
    // Names without a control or a stray byte are shown as they are, whatever the shell
    // would make of them.
    {"Plain", "notes.txt", "notes.txt"},
    {"Empty", "", ""},
    {"SpacesAndShellCharacters", "my notes $HOME *'s.txt", "my notes $HOME *'s.txt"},
    {"Utf8Letters", "\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", // été € 😀
     "\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
    {"LastCodePointAndTheOneAfterTheNoBreakSpace", "\xf4\x8f\xbf\xbf\xc2\xa1",
     "\xf4\x8f\xbf\xbf\xc2\xa1"},
    // The hidden and reordering characters, which would make the name pass for another.
    {"RightToLeftOverride", "evil\xe2\x80\xaetxt.exe", R"('evil'$'\342\200\256''txt.exe')"},
    {"ZeroWidthSpaceAndNoBreakSpace", "a\xe2\x80\x8b\xc2\xa0", R"('a'$'\342\200\213\302\240')"},
    {"LineSeparator", "one\xe2\x80\xa8two", R"('one'$'\342\200\250''two')"},
    // Control bytes and C1 controls.
    {"TitleSequence",
     "a\x1b]0;x\x07"
     "b",
     R"('a'$'\033'']0;x'$'\a''b')"},
    {"ClearScreenFirst", "\x1b[2Jx", R"(''$'\033''[2Jx')"},
    {"NewlineLast", "out\n", R"('out'$'\n')"},
    {"EscapesInARowShareOnePart", "\t\v\f\r\b", R"(''$'\t\v\f\r\b')"},
    {"Delete", "a\x7f", R"('a'$'\177')"},
    {"OtherControl", "a\x01", R"('a'$'\001')"},
    {"C1Control",
     "a\xc2\x9b"
     "2J",
     R"('a'$'\302\233''2J')"},
    // Bytes that are not UTF-8, each escaped on its own; a character after them is kept.
    {"InvalidByte", "a\xff", R"('a'$'\377')"},
    {"LoneContinuation", "\x80z", R"(''$'\200''z')"},
    {"TruncatedBeforeACharacter", "\xe2\x82\xe2\x82\xac", "''$'\\342\\202''\xe2\x82\xac'"},
    {"TruncatedAtTheEnd", "x\xf0\x9f\x98", R"('x'$'\360\237\230')"},
    {"Overlong", "\xc0\xaf", R"(''$'\300\257')"},
    {"Surrogate", "\xed\xa0\x80", R"(''$'\355\240\200')"},
    {"AboveTheLastCodePoint", "\xf4\x90\x80\x80", R"(''$'\364\220\200\200')"},
    // Other bytes inside the quotes as they are; a single quote as '\'' in either kind of part.
    {"SpaceAndBackslash", "a b\\\n", R"('a b\'$'\n')"},
    {"SingleQuote", "it's\n", R"('it'\''s'$'\n')"},
    {"SingleQuoteAfterAnEscape", "\n'x", R"(''$'\n'\''x')"},
    {"SingleQuoteBeforeAnEscape", "'\n", R"(''\'''$'\n')"},
};

class QuotedNameTest : public ::testing::TestWithParam<TQuotedNameCase> {};

TEST_P(QuotedNameTest, ShowsTheNameInShellEscapeStyle) {
    EXPECT_EQ(QuotedName(GetParam().Given), GetParam().Shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, QuotedNameTest, ::testing::ValuesIn(kQuotedNameCases),
                         [](const auto& row) { return std::string(row.param.Name); });

// Every quoted form must be one shell word that bash reads back as the exact name.
TEST(QuotedNameShellTest, BashReadsEachQuotedFormBackAsTheName) {
    for (const TQuotedNameCase& c : kQuotedNameCases) {
        if (c.Shown == c.Given) {
            continue;
        }
        SCOPED_TRACE(c.Name);
        const TProcessResult result = RunProcess({"bash", "-c", "printf '[%s]' " + c.Shown});
        EXPECT_EQ(result.ExitCode, 0) << result.Err;
        EXPECT_EQ(result.Out, "[" + c.Given + "]");
    }
}

TEST(WithTrailingNameQuotedTest, QuotesOnlyANameThatEndsTheText) {
    const std::string prefix = "Cannot create file ";
    // A plain name and a name the text does not end with leave the text alone.
    EXPECT_EQ(WithTrailingNameQuoted(prefix + "my notes.txt", {"my notes.txt", "in\n"}),
              prefix + "my notes.txt");
    EXPECT_EQ(WithTrailingNameQuoted("Stream write error", {"out\n", "in\n"}),
              "Stream write error");
    // A first name that does not end the text, or ends it but needs no quoting (as the empty
    // name does), gives way to the second.
    EXPECT_EQ(WithTrailingNameQuoted(prefix + "a\nb", {"out.txt", "a\nb"}),
              prefix + R"('a'$'\n''b')");
    EXPECT_EQ(WithTrailingNameQuoted(prefix + "a\nb", {"", "a\nb"}), prefix + R"('a'$'\n''b')");
    // Where both fit, the first wins: the whole of the output name "b\n", not the input name
    // "file b\n" that reaches back into the text.
    EXPECT_EQ(WithTrailingNameQuoted(prefix + "b\n", {"b\n", "file b\n"}), prefix + R"('b'$'\n')");
}

// The real program: a name that would clear the screen and forge a second message stays on
// its one line of standard error.
struct TCliQuotingCase {
    const char* Name;
    std::vector<std::string> Arguments;
    int ExitCode;
    std::string Err;
};

void PrintTo(const TCliQuotingCase& c, std::ostream* os) {
    *os << c.Name;
}

const std::vector<TCliQuotingCase> kCliQuotingCases = {
    {"MissingInput",
     {"\x1b[2J\nkestrand-cli: Done", "out.txt"},
     1,
     "kestrand-cli: Could not open input file ''$'\\033''[2J'$'\\n''kestrand-cli: Done': No such "
     "file or directory.\n"},
    {"MissingInputToStandardOutput",
     {"gone\x1b]0;owned\x07\n"},
     1,
     "kestrand-cli: Could not open input file 'gone'$'\\033'']0;owned'$'\\a\\n': No such file or "
     "directory.\n"},
    {"OutputInAMissingFolder",
     {"in.txt", "nowhere/\x1b]0;x\x07"},
     2,
     "kestrand-cli: Cannot create file 'nowhere/'$'\\033'']0;x'$'\\a': No such file or "
     "directory.\n"},
};

class CliQuotingTest : public ::testing::TestWithParam<TCliQuotingCase> {};

TEST_P(CliQuotingTest, NamesInMessagesAreQuoted) {
    TScratchFolder scratch;
    WriteFile("in.txt", "x");
    std::vector<std::string> command{KESTRAND_CLI};
    command.insert(command.end(), GetParam().Arguments.begin(), GetParam().Arguments.end());

    const TProcessResult result = RunProcess(command);

    EXPECT_EQ(result.ExitCode, GetParam().ExitCode);
    EXPECT_EQ(result.Out, "");
    EXPECT_EQ(result.Err, GetParam().Err);
    EXPECT_EQ(ListFolder("."), std::vector<std::string>{"in.txt"});
}

INSTANTIATE_TEST_SUITE_P(Cases, CliQuotingTest, ::testing::ValuesIn(kCliQuotingCases),
                         [](const auto& row) { return std::string(row.param.Name); });

// The name of the copy a rewrite in place keeps beside its output is the output's, extended:
// quoted as the output's would be when that name is taken already.
TEST(CliKeptCopyTest, ItsNameIsQuotedWhenItIsTaken) {
    TScratchFolder scratch;
    WriteFile("in.txt", "x");
    const std::string output = "\x1b[2Jout";
    WriteFile(output, "earlier");
    std::filesystem::create_hard_link(output, "other-name"); // so it is rewritten in place
    WriteFile(output + ".kestrand-new", "mine");

    const TProcessResult result = RunProcess({KESTRAND_CLI, "in.txt", output});

    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_EQ(result.Err, "kestrand-cli: Cannot create file ''$'\\033''[2Jout.kestrand-new': File "
                          "exists.\n");
    EXPECT_EQ(ReadFile(output), "earlier");
}

} // namespace
} // namespace kestrand::testing
