#include "run_process.h"

#include <csignal>
#include <fcntl.h>
#include <stdexcept>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kestrand::testing {

std::string ReadToEnd(int fd) {
    std::string bytes;
    char buffer[4096];
    ::lseek(fd, 0, SEEK_SET); // a memory file from its start; a pipe cannot seek, and need not
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) {
        bytes.append(buffer, got);
    }
    return bytes;
}

TProcessResult RunProcess(const std::vector<std::string>& arguments, std::string_view input) {
    // Output goes to memory files rather than pipes, so nothing can block on a full pipe.
    const int out = ::memfd_create("stdout", MFD_CLOEXEC);
    const int err = ::memfd_create("stderr", MFD_CLOEXEC);
    int feed[2];
    if (out < 0 || err < 0 || ::pipe2(feed, O_CLOEXEC) != 0) {
        throw std::runtime_error("cannot set up the child's streams");
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(feed[0], STDIN_FILENO);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        std::vector<char*> argv;
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(feed[0]);
    // A child that stops reading early must not kill the test with SIGPIPE.
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    for (std::size_t sent = 0; sent < input.size();) {
        const ssize_t written = ::write(feed[1], input.data() + sent, input.size() - sent);
        if (written <= 0) {
            break;
        }
        sent += written;
    }
    ::close(feed[1]);
    std::signal(SIGPIPE, previous);
    int status = 0;
    ::waitpid(child, &status, 0);
    TProcessResult result{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadToEnd(out),
                          ReadToEnd(err)};
    ::close(out);
    ::close(err);
    return result;
}

} // namespace kestrand::testing
