// Writes benchmark inputs: text of words with some tabs and CR LF or LF line ends, or random
// bytes. The same kind and size always give the same bytes.
//
//   make_input crlf|lf|random SIZE_IN_MIB OUTPUT

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>

namespace {

constexpr std::size_t kMiB = 1024 * 1024;

std::string TextBlock(std::mt19937& random, std::string_view lineEnd) {
    static constexpr std::string_view kWords[] = {
        "the",      "conversion", "of",   "control", "codes", "into",  "visible", "markers",
        "Kestrand", "file",       "line", "byte",    "value", "reads", "writes",  "42",
        "1998",     "total:",     "name", "a",       "is",    "and",   "output",  "input"};
    std::uniform_int_distribution<std::size_t> word(0, std::size(kWords) - 1);
    std::uniform_int_distribution<int> wordsPerLine(4, 14);
    std::uniform_int_distribution<int> percent(0, 99);
    std::string block;
    while (block.size() < kMiB) {
        if (percent(random) < 20) {
            block += '\t';
        }
        for (int count = wordsPerLine(random); count > 0; --count) {
            block += kWords[word(random)];
            block += percent(random) < 5 ? '\t' : ' ';
        }
        block.back() = '.';
        block += lineEnd;
    }
    return block;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 4) {
        std::fputs("usage: make_input crlf|lf|random SIZE_IN_MIB OUTPUT\n", stderr);
        return 2;
    }
    const std::string_view kind = argv[1];
    const std::size_t size = std::strtoull(argv[2], nullptr, 10) * kMiB;
    std::FILE* output = std::fopen(argv[3], "wb");
    if (output == nullptr || (kind != "crlf" && kind != "lf" && kind != "random")) {
        std::fputs("make_input: bad kind or output\n", stderr);
        return 2;
    }
    std::mt19937 random(1998);
    std::string block;
    for (std::size_t written = 0; written < size; written += block.size()) {
        if (kind == "random") {
            block.resize(kMiB);
            for (char& byte : block) {
                byte = static_cast<char>(random());
            }
        } else {
            block = TextBlock(random, kind == "crlf" ? "\r\n" : "\n");
        }
        block.resize(std::min(block.size(), size - written));
        std::fwrite(block.data(), 1, block.size(), output);
    }
    return std::fclose(output) == 0 ? 0 : 1;
}
