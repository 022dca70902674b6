#include "check_case.h"

namespace kestrand::testing {

const std::vector<TCheckCase>& SystemCheckCases() {
    static const std::vector<TCheckCase> cases = {
        {"LetterCaseLeadsToTheSameFile", {"a.txt", "A.TXT", "<#", "#>"}, kIdentical},
        {"BackslashSteps", {"a.txt", ".\\folder\\..\\a.txt", "<#", "#>"}, kIdentical},
        // Opening it to compare would take the pipe's one instance from whoever waits on it.
        {"MissingPipe",
         {"\\\\.\\pipe\\kestrand-test-nobody", "out.txt", "<#", "#>"},
         {TNoticeKind::Error, "Could not open input file \\\\.\\pipe\\kestrand-test-nobody",
          TField::InputFilename}},
    };
    return cases;
}

// Links of other kinds than hard ones need a privilege on Windows.
void MakeSystemLinks() {}

} // namespace kestrand::testing
