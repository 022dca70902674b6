// pipe_relay NAME: serves the named pipe NAME (\\.\pipe\...) to one reader and passes it what
// comes on standard input, so a test on the Linux side feeds a Windows program's input exactly
// as fast as it likes; Wine shows a Unix FIFO to a program as no file at all. Prints "ready"
// once the pipe can be opened. Ends when standard input has ended and the reader has taken
// everything, or when the reader has gone.
#include <cstdio>
#include <windows.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: pipe_relay \\\\.\\pipe\\NAME\n", stderr);
        return 2;
    }
    const HANDLE pipe = ::CreateNamedPipeA(argv[1], PIPE_ACCESS_OUTBOUND,
                                           PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
    if (pipe == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "pipe_relay: cannot make %s (%lu)\n", argv[1], ::GetLastError());
        return 1;
    }
    std::puts("ready");
    std::fflush(stdout);
    if (!::ConnectNamedPipe(pipe, nullptr) && ::GetLastError() != ERROR_PIPE_CONNECTED) {
        return 1;
    }
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(input, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        DWORD written = 0;
        if (!::WriteFile(pipe, buffer, got, &written, nullptr)) {
            return 1; // the reader has gone
        }
    }
    // Closing at once could drop what the reader has not taken yet.
    ::FlushFileBuffers(pipe);
    ::CloseHandle(pipe);
    return 0;
}
