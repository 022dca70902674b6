#pragma once

#include "transcription/input_summary.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestrand::findings {

// What the input's start suggests about its encoding: a byte-order mark, or, in text mostly of
// ASCII, NULs in the first 4 KiB where the high bytes of its characters are: at every other
// byte for UTF-16, at three of every four for UTF-32 (at least the two highest of those in
// text beyond Latin); and whether a NUL in the first 8,000 bytes, without those signs, makes it
// look binary. Looks at those bytes alone, whatever chunks they come in.
class THintScanner {
public:
    void Feed(std::string_view chunk);
    std::vector<THint> Hints() const;

private:
    static constexpr std::uint64_t kSample = 4096;
    static constexpr std::uint64_t kBinarySample = 8000;

    std::uint64_t seen_ = 0;     // of the sample
    std::string head_;           // the first bytes, for the byte-order marks
    std::uint64_t nuls_[4] = {}; // by the place of the byte, modulo 4
    std::uint64_t binarySeen_ = 0;
    bool nulInBinarySample_ = false;
};

} // namespace kestrand::findings
