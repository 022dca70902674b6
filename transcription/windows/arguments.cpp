#include "transcription/arguments.h"

#include "transcription/windows/utf16.h"

#include <memory>
#include <system_error>
#include <windows.h>

namespace kestrand {

// main's own arguments are in the ANSI code page, which cannot hold every name.
std::vector<std::string> ProgramArguments(int, char*[]) {
    int count = 0;
    wchar_t** words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (words == nullptr) {
        throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(),
                                "CommandLineToArgvW");
    }
    const std::unique_ptr<wchar_t*, decltype(&::LocalFree)> owned(words, &::LocalFree);
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) {
        arguments.push_back(ToUtf8(words[i]));
    }
    return arguments;
}

} // namespace kestrand
