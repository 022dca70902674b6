/*
 * Builds pseudo-random benchmark input in pieces. The constructor seeds one generator and each
 * call of Next draws on from where the last one stopped, so successive pieces continue one stream.
 * Random bytes come out exactly as long as asked for, while text runs on to the end of the line
 * that reaches the size.
 */
#include "input_generator.h"

#include <iterator>

namespace kestrand::bench {

namespace {

constexpr std::string_view kWords[] = {
    "the",    "conversion", "of",   "control", "codes", "into",   "visible", "markers",
    "file",   "line",       "byte", "value",   "reads", "writes", "42",      "1998",
    "total:", "name",       "a",    "is",      "and",   "output", "input",   "Kestrand"};

} // namespace

bool ParseInputKind(std::string_view name, TInputKind& kind) {
    if (name == "crlf") {
        kind = TInputKind::CrLfText;
    } else if (name == "lf") {
        kind = TInputKind::LfText;
    } else if (name == "random") {
        kind = TInputKind::RandomBytes;
    } else {
        return false;
    }
    return true;
}

TInputGenerator::TInputGenerator(TInputKind kind, unsigned seed) : kind_(kind), random_(seed) {}

std::string TInputGenerator::Next(std::size_t size) {
    std::string piece;
    // The extra room is for the line that runs past `size`; one that needs more makes the string
    // grow.
    piece.reserve(size + 128);
    if (kind_ == TInputKind::RandomBytes) {
        while (piece.size() < size) {
            piece += static_cast<char>(random_());
        }
        return piece;
    }
    const std::string_view lineEnd = kind_ == TInputKind::CrLfText ? "\r\n" : "\n";
    std::uniform_int_distribution<std::size_t> word(0, std::size(kWords) - 1);
    std::uniform_int_distribution<int> wordsPerLine(4, 14);
    std::uniform_int_distribution<int> percent(0, 99);
    while (piece.size() < size) {
        if (percent(random_) < 20) {
            piece += '\t';
        }
        for (int count = wordsPerLine(random_); count > 0; --count) {
            piece += kWords[word(random_)];
            piece += percent(random_) < 5 ? '\t' : ' ';
        }
        // Each line has at least four words, so the last character is the separator after the
        // final word, and the period takes its place.
        piece.back() = '.';
        piece += lineEnd;
    }
    return piece;
}

} // namespace kestrand::bench
