/*
 * Guesses an input's encoding from tallies gathered as the chunks pass, so no chunk has to be
 * kept. Feed adds to three records, each with its own limit: the NULs by place modulo 4, the
 * leading bytes, and whether a NUL came early. Hints only reads them; at most one UTF-16 or UTF-32
 * hint comes out, and it rules out the binary one.
 */
#include "transcription/findings/hint_scanner.h"

#include <algorithm>

namespace kestrand::findings {

namespace {

constexpr std::size_t kLongestOrderMark = 4;
// Fewer bytes than two characters say nothing of the encoding.
constexpr std::uint64_t kShortestUtf16Guess = 4;
constexpr std::uint64_t kShortestUtf32Guess = 8;

} // namespace

void THintScanner::Feed(std::string_view chunk) {
    const auto sampled =
        static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), kSample - seen_));
    for (std::size_t i = 0; i < sampled; ++i) {
        if (chunk[i] == '\0') {
            // The place counts from the input's start, not the chunk's, so seen_ may move on only
            // after this loop.
            ++nuls_[(seen_ + i) % 4];
        }
    }
    if (head_.size() < kLongestOrderMark) {
        head_ += chunk.substr(0, kLongestOrderMark - head_.size());
    }
    seen_ += sampled;
    const auto binary = static_cast<std::size_t>(
        std::min<std::uint64_t>(chunk.size(), kBinarySample - binarySeen_));
    nulInBinarySample_ =
        nulInBinarySample_ || chunk.substr(0, binary).find('\0') != std::string_view::npos;
    binarySeen_ += binary;
}

std::vector<THint> THintScanner::Hints() const {
    std::vector<THint> hints;
    // The bytes seen at each place modulo 4, and the NULs among them at least half.
    const auto slots = [this](unsigned place) { return (seen_ + 3 - place) / 4; };
    // With 10 bytes seen, places 0 and 1 have 3 slots and places 2 and 3 have 2, so place 0 needs
    // 2 NULs and place 2 needs 1.
    const auto mostly = [&](unsigned place) { return 2 * nuls_[place] >= slots(place); };
    const std::uint64_t odd = seen_ / 2;
    const std::uint64_t even = seen_ - odd;
    const std::uint64_t atEven = nuls_[0] + nuls_[2];
    const std::uint64_t atOdd = nuls_[1] + nuls_[3];
    const bool utf16 = seen_ >= kShortestUtf16Guess;
    const bool utf32 = seen_ >= kShortestUtf32Guess;
    // UTF-32 is tried first because its little-endian mark begins with the UTF-16 one, FF FE.
    if (head_.starts_with(std::string_view("\xFF\xFE\0\0", 4)) ||
        (utf32 && nuls_[0] == 0 && mostly(2) && mostly(3))) {
        hints.push_back(THint::Utf32Le);
    } else if (head_.starts_with(std::string_view("\0\0\xFE\xFF", 4)) ||
               (utf32 && nuls_[3] == 0 && mostly(0) && mostly(1))) {
        hints.push_back(THint::Utf32Be);
    } else if (head_.starts_with("\xFF\xFE") || (utf16 && atEven == 0 && 2 * atOdd >= odd)) {
        hints.push_back(THint::Utf16Le);
    } else if (head_.starts_with("\xFE\xFF") || (utf16 && atOdd == 0 && 2 * atEven >= even)) {
        hints.push_back(THint::Utf16Be);
    }
    if (hints.empty() && nulInBinarySample_) {
        hints.push_back(THint::Binary);
    }
    // Independent of the choice above, so this hint can stand beside Binary.
    if (head_.starts_with("\xEF\xBB\xBF")) {
        hints.push_back(THint::Utf8OrderMark);
    }
    return hints;
}

} // namespace kestrand::findings
