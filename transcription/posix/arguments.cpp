#include "transcription/arguments.h"

namespace kestrand {

std::vector<std::string> ProgramArguments(int argc, char* argv[]) {
    return {argv, argv + argc};
}

} // namespace kestrand
