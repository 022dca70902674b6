#pragma once

#include "run_process.h"
#include "transcription/windows/handle.h"

#include <string>
#include <string_view>
#include <vector>
#include <windows.h>

namespace kestrand::testing {

// A program started with its standard input a pipe fed from here and its output streams
// captured in files, which nothing fills up as a pipe would.
class TStartedProcess {
public:
    // `flags` as CreateProcessW takes them; throws when the program cannot be started.
    explicit TStartedProcess(const std::vector<std::string>& arguments, DWORD flags = 0);
    // With the command line as it is given, its quotes and all; standard output and error
    // go to `output` (inheritable) when it is given, and are not captured then.
    TStartedProcess(std::wstring commandLine, DWORD flags, HANDLE output = nullptr);

    HANDLE Process() const { return process_.Get(); }
    DWORD Id() const { return id_; }
    // A child that stops reading early ends the write, not the test.
    void Feed(std::string_view input) { WriteAll(feeder_.Get(), input); }
    // Ends its input and waits for it to end.
    TProcessResult Wait();

private:
    THandle out_;
    THandle err_;
    THandle feeder_;
    THandle process_;
    DWORD id_ = 0;
};

// Each argument quoted, so that the program reads back exactly these.
std::wstring CommandLine(const std::vector<std::string>& arguments);

// Runs a command line as it is given (UTF-8), as a prompt would, with no input.
TProcessResult RunCommandLine(const std::string& commandLine);

} // namespace kestrand::testing
