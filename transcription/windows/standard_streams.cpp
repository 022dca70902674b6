#include "transcription/standard_streams.h"

#include "transcription/windows/file_information.h"
#include "transcription/windows/standard_handles.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>

namespace kestrand {

void PrepareStandardStreams() {
    for (std::FILE* stream : {stdin, stdout, stderr}) {
        ::_setmode(::_fileno(stream), _O_BINARY);
    }
}

// The mode stays on after the program, as it does for the other programs that turn it on.
bool StandardOutputTakesColour() {
    const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    return ::GetConsoleMode(output, &mode) &&
           ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
            ::SetConsoleMode(output, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING));
}

std::optional<TFileIdentity> StandardOutputFile() {
    const auto disk = DiskFileOf(::GetStdHandle(STD_OUTPUT_HANDLE));
    return disk ? std::optional(disk->Identity) : std::nullopt;
}

THandle DuplicateStandardHandle(DWORD stream) {
    const HANDLE shared = ::GetStdHandle(stream);
    HANDLE own = nullptr;
    if (shared == nullptr || shared == INVALID_HANDLE_VALUE) {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return {};
    }
    if (!::DuplicateHandle(::GetCurrentProcess(), shared, ::GetCurrentProcess(), &own, 0, FALSE,
                           DUPLICATE_SAME_ACCESS)) {
        return {};
    }
    return THandle(own);
}

} // namespace kestrand
