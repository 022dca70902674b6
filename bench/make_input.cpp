// Writes a benchmark input file.
//
//   make_input crlf|lf|random SIZE_IN_MIB OUTPUT

#include "input_generator.h"

#include <cstdio>
#include <cstdlib>

// The generator keeps its default seed, so the same kind and size give the same file on each run
// of a build.
int main(int argc, char* argv[]) {
    kestrand::bench::TInputKind kind;
    if (argc != 4 || !kestrand::bench::ParseInputKind(argv[1], kind)) {
        std::fputs("usage: make_input crlf|lf|random SIZE_IN_MIB OUTPUT\n", stderr);
        return 2;
    }
    constexpr std::size_t kMiB = 1024 * 1024;
    const std::size_t size = std::strtoull(argv[2], nullptr, 10) * kMiB;
    std::FILE* output = std::fopen(argv[3], "wb");
    if (output == nullptr) {
        std::perror(argv[3]);
        return 1;
    }
    kestrand::bench::TInputGenerator generator(kind);
    for (std::size_t written = 0; written < size;) {
        std::string piece = generator.Next(kMiB);
        // A text piece runs a little over a mebibyte. Only the piece that would pass the total is
        // cut, perhaps in mid-line, which makes the file exactly `size` bytes long.
        piece.resize(std::min(piece.size(), size - written));
        if (std::fwrite(piece.data(), 1, piece.size(), output) != piece.size()) {
            // A full disk or a failing device: a retry would fail again.
            std::perror(argv[3]);
            std::fclose(output);
            return 1;
        }
        written += piece.size();
    }
    // Buffered bytes may reach the disk only here, so a write error can first show at the close.
    if (std::fclose(output) != 0) {
        std::perror(argv[3]);
        return 1;
    }
    return 0;
}
