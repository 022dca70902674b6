#pragma once

#include "transcription/input_summary.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestrand::findings {

// What the input's start suggests about its encoding: a byte-order mark, or, in text mostly of
// ASCII, NULs at every other byte of the first 4 KiB, the high bytes of UTF-16 characters. Looks
// at those bytes alone, whatever chunks they come in.
class THintScanner {
public:
    void Feed(std::string_view chunk);
    std::vector<THint> Hints() const;

private:
    static constexpr std::uint64_t kSample = 4096;

    std::uint64_t seen_ = 0; // of the sample
    std::string head_;       // the first bytes, for the byte-order marks
    std::uint64_t nulsAtEven_ = 0;
    std::uint64_t nulsAtOdd_ = 0;
};

} // namespace kestrand::findings
