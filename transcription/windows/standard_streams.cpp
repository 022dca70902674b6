#include "transcription/standard_streams.h"

#include "transcription/utf16.h"
#include "transcription/windows/file_information.h"
#include "transcription/windows/standard_handles.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <string>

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

namespace {

// The console a stream writes to, or null. Standard output and error are asked once: a report
// writes line by line.
HANDLE ConsoleOf(std::FILE* stream) {
    const auto console = [](std::FILE* s) {
        const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(s)));
        DWORD mode = 0;
        return ::GetConsoleMode(handle, &mode) ? handle : nullptr;
    };
    static const HANDLE output = console(stdout);
    static const HANDLE error = console(stderr);
    return stream == stdout ? output : stream == stderr ? error : console(stream);
}

} // namespace

bool WriteText(std::FILE* stream, std::string_view text) {
    const HANDLE handle = ConsoleOf(stream);
    if (handle == nullptr || text.empty()) {
        return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    }
    // What the stream holds goes first, so that the order stays.
    if (std::fflush(stream) != 0) {
        return false;
    }
    const std::wstring characters = ToUtf16(text);
    std::wstring_view left = characters;
    while (!left.empty()) {
        // In pieces a console takes at once, a surrogate pair never split.
        constexpr std::size_t kPiece = 8192;
        std::size_t piece = std::min(left.size(), kPiece);
        if (piece < left.size() && IS_HIGH_SURROGATE(left[piece - 1])) {
            --piece;
        }
        DWORD written = 0;
        if (!::WriteConsoleW(handle, left.data(), static_cast<DWORD>(piece), &written, nullptr) ||
            written == 0) {
            // The stream takes the rest as bytes, and keeps its failure as any other.
            const std::string rest = ToUtf8(left);
            return std::fwrite(rest.data(), 1, rest.size(), stream) == rest.size();
        }
        left.remove_prefix(written);
    }
    return true;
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
