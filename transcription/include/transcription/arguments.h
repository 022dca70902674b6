#pragma once

#include <string>
#include <vector>

namespace kestrand {

// The program's arguments as the core takes names: on POSIX the bytes main was given, on
// Windows the UTF-16 command line in UTF-8, so that any name reaches the core whole. The first
// is `programName`, by which the C library's messages (getopt's) then name the program too.
std::vector<std::string> ProgramArguments(int argc, char* argv[], const char* programName);

} // namespace kestrand
