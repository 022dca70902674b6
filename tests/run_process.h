#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestrand::testing {

struct TProcessResult {
    int ExitCode; // -1 when the process did not exit normally
    std::string Out;
    std::string Err;
};

// Runs a program with `input` fed to its standard input through a pipe and waits for it.
TProcessResult RunProcess(const std::vector<std::string>& arguments, std::string_view input = {});

// What `fd` holds: a memory file's whole contents, or a pipe's until its writers are gone
// (POSIX).
std::string ReadToEnd(int fd);

} // namespace kestrand::testing
