#pragma once

#include "fixtures.h"

#include <ostream>
#include <string>
#include <vector>

namespace kestrand::testing {

// One run of kestrand-cli and what it must do: its exit code, both streams, and what out.txt
// holds afterwards.
struct TCliCase {
    const char* Name;
    std::vector<std::string> Arguments;
    std::string Input;
    int ExitCode;
    std::string Out;
    std::string Err; // compared as a prefix
    std::string OutputFileAfter = kEarlierOutput;
};

inline void PrintTo(const TCliCase& c, std::ostream* os) {
    *os << c.Name;
}

} // namespace kestrand::testing
