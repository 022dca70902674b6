#include "transcription/arguments.h"

#include "transcription/utf16.h"

#include <memory>
#include <system_error>
#include <windows.h>

namespace kestrand {

// main's own arguments are in the ANSI code page, which cannot hold every name. MinGW's getopt
// names the program after the C runtime's own first argument, whatever it is given.
std::vector<std::string> ProgramArguments(int, char*[], const char* programName) {
    int count = 0;
    wchar_t** words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (words == nullptr) {
        throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(),
                                "CommandLineToArgvW");
    }
    const std::unique_ptr<wchar_t*, decltype(&::LocalFree)> owned(words, &::LocalFree);
    std::vector<std::string> arguments;
    arguments.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        arguments.push_back(ToUtf8(words[i]));
    }
    arguments.at(0) = programName;
    __argv[0] = const_cast<char*>(programName);
    return arguments;
}

} // namespace kestrand
