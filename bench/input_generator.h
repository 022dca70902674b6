#pragma once

#include <cstddef>
#include <random>
#include <string>
#include <string_view>

namespace kestrand::bench {

enum class TInputKind { CrLfText, LfText, RandomBytes };

// Parses "crlf", "lf" or "random"; false for anything else.
bool ParseInputKind(std::string_view name, TInputKind& kind);

// Makes benchmark input piece by piece; the same seed gives the same bytes. Text is words with
// some tabs and a line end every few words, the way a real text file looks.
class TInputGenerator {
public:
    explicit TInputGenerator(TInputKind kind, unsigned seed = 1998);

    // The next piece, about `size` bytes long.
    std::string Next(std::size_t size);

private:
    TInputKind kind_;
    std::mt19937 random_;
};

} // namespace kestrand::bench
