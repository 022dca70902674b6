#include "transcription/arguments.h"

namespace kestrand {

// getopt names the program after the first of the arguments it is given.
std::vector<TArgument> ProgramArguments(int argc, char* argv[], const char* programName) {
    std::vector<TArgument> arguments;
    arguments.reserve(static_cast<std::size_t>(argc));
    for (int i = 0; i < argc; ++i) {
        arguments.push_back({argv[i]});
    }
    arguments.at(0).Text = programName;
    return arguments;
}

std::vector<std::string> FileNames(const TArgument& argument) {
    return {argument.Text};
}

} // namespace kestrand
