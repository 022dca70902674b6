#include "transcription/arguments.h"

namespace kestrand {

// getopt names the program after the first of the arguments it is given.
std::vector<std::string> ProgramArguments(int argc, char* argv[], const char* programName) {
    std::vector<std::string> arguments(argv, argv + argc);
    arguments.at(0) = programName;
    return arguments;
}

} // namespace kestrand
