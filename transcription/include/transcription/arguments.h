#pragma once

#include <string>
#include <vector>

namespace kestrand {

// One of the program's arguments.
struct TArgument {
    std::string Text;
    // Whether it is a pattern of names a shell would expand: on Windows, where no shell does,
    // one that holds `*` or `?` outside double quotes; on POSIX never, the shell having done it.
    bool Pattern = false;
};

// The program's arguments as the core takes names: on POSIX the bytes main was given, on
// Windows the UTF-16 command line in UTF-8, so that any name reaches the core whole. The first
// is `programName`, by which the C library's messages (getopt's) then name the program too.
std::vector<TArgument> ProgramArguments(int argc, char* argv[], const char* programName);

// The names a file argument stands for: a pattern's matches, in name order, or the argument
// itself when it is no pattern or matches nothing (then it is reported as a missing file).
std::vector<std::string> FileNames(const TArgument& argument);

} // namespace kestrand
