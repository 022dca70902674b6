/*
 * Starts programs for the tests, feeds their standard input through a pipe and collects their exit
 * code and output. Arguments become one quoted command line, the constructor starts the child, and
 * Wait ends its input, waits and reads the captures back. Input must be fed before Wait, which
 * closes the writing end.
 */
#include "started_process.h"
#include "transcription/utf16.h"
#include "transcription/windows/handle.h"

#include <stdexcept>

namespace kestrand::testing {

namespace {

// One argument as CommandLineToArgvW reads it back: quoted, with the backslashes before a
// quote (or the closing one) doubled.
std::wstring Quoted(const std::wstring& argument) {
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            // Held back until the next character shows whether the run stands before a quote: a\b
            // keeps its one backslash, while a\"b gets three before the quote.
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        quoted += c;
        backslashes = 0;
    }
    // Undoubled, a final backslash, as in C:\dir\, would escape the closing quote.
    quoted.append(2 * backslashes, L'\\');
    return quoted + L"\"";
}

// A file the child's output goes to, which nothing can fill up as a pipe would; the system
// deletes it with its last handle.
THandle CaptureFile() {
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    wchar_t folder[MAX_PATH + 1];
    wchar_t name[MAX_PATH + 1];
    if (::GetTempPathW(MAX_PATH + 1, folder) == 0 ||
        ::GetTempFileNameW(folder, L"out", 0, name) == 0) {
        throw std::runtime_error("cannot make a capture file");
    }
    // GetTempFileNameW, given 0, has already created the file to reserve its name, so CREATE_NEW
    // would fail here.
    THandle file(::CreateFileW(name, GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherited,
                               CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    if (!file) {
        throw std::runtime_error("cannot make a capture file");
    }
    return file;
}

// The child wrote through an inherited copy of this handle, which shares its file position, hence
// the rewind.
std::string Captured(HANDLE file) {
    ::SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    std::string bytes;
    char buffer[4096];
    for (DWORD got = 0; ::ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0;) {
        bytes.append(buffer, got);
    }
    return bytes;
}

} // namespace

std::wstring CommandLine(const std::vector<std::string>& arguments) {
    std::wstring commandLine;
    for (const std::string& argument : arguments) {
        // An empty argument becomes "" and so still counts as one.
        commandLine += (commandLine.empty() ? L"" : L" ") + Quoted(ToUtf16(argument));
    }
    return commandLine;
}

TStartedProcess::TStartedProcess(const std::vector<std::string>& arguments, DWORD flags)
    : TStartedProcess(CommandLine(arguments), flags) {}

TStartedProcess::TStartedProcess(std::wstring commandLine, DWORD flags, HANDLE output)
    : out_(output == nullptr ? CaptureFile() : THandle()),
      err_(output == nullptr ? CaptureFile() : THandle()) {
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!::CreatePipe(&readEnd, &writeEnd, &inherited, 0)) {
        throw std::runtime_error("cannot make the input pipe");
    }
    // Closed when the constructor ends, so the child alone holds the reading end and a write fails
    // once it has gone.
    const THandle feed(readEnd);
    // Made not inheritable below; a copy in the child would keep its input from ever ending.
    feeder_ = THandle(writeEnd);
    ::SetHandleInformation(feeder_.Get(), HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = feed.Get();
    startup.hStdOutput = output == nullptr ? out_.Get() : output;
    startup.hStdError = output == nullptr ? err_.Get() : output;
    PROCESS_INFORMATION started{};
    // CreateProcessW may write into the command line, so it gets a modifiable buffer.
    if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, flags, nullptr,
                          nullptr, &startup, &started)) {
        throw std::runtime_error("cannot start " + ToUtf8(commandLine));
    }
    process_ = THandle(started.hProcess);
    const THandle thread(started.hThread);
    id_ = started.dwProcessId;
}

TProcessResult TStartedProcess::Wait() {
    // Comes before the wait: a child that reads to the end of its input would otherwise never
    // exit.
    feeder_.Close();
    ::WaitForSingleObject(process_.Get(), INFINITE);
    DWORD code = 0;
    ::GetExitCodeProcess(process_.Get(), &code);
    // No capture file means that the output went to the caller's handle.
    if (!out_) {
        return {static_cast<int>(code), "", ""};
    }
    return {static_cast<int>(code), Captured(out_.Get()), Captured(err_.Get())};
}

TProcessResult RunProcess(const std::vector<std::string>& arguments, std::string_view input) {
    TStartedProcess process(arguments);
    process.Feed(input);
    return process.Wait();
}

TProcessResult RunCommandLine(const std::string& commandLine) {
    return TStartedProcess(ToUtf16(commandLine), 0).Wait();
}

} // namespace kestrand::testing
