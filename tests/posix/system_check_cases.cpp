#include "check_case.h"
#include "fixtures.h"

#include <filesystem>

namespace kestrand::testing {

namespace fs = std::filesystem;

const std::vector<TCheckCase>& SystemCheckCases() {
    static const std::vector<TCheckCase> cases = {
        // sub leads to elsewhere/deep, so its parent is elsewhere, as the kernel goes.
        {"ParentStepAfterALinkIsTheLinkTargetsParent",
         {"a.txt", "sub/../a.txt", "<#", "#>"},
         kDone},
        {"OutputIsASymlinkToTheInput", {"a.txt", "link.txt", "<#", "#>"}, kIdentical},
        {"LetterCaseMakesNamesDiffer", {"a.txt", "A.txt", "<#", "#>"}, kDone},
    };
    return cases;
}

void MakeSystemLinks() {
    fs::create_symlink("a.txt", "link.txt");
    fs::create_directories("elsewhere/deep");
    fs::create_directory_symlink("elsewhere/deep", "sub");
}

} // namespace kestrand::testing
