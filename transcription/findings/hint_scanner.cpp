#include "transcription/findings/hint_scanner.h"

#include <algorithm>

namespace kestrand::findings {

namespace {

constexpr std::size_t kLongestOrderMark = 3;
// Fewer bytes than two UTF-16 characters say nothing of the encoding.
constexpr std::uint64_t kShortestUtf16Guess = 4;

} // namespace

void THintScanner::Feed(std::string_view chunk) {
    const auto sampled =
        static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), kSample - seen_));
    for (std::size_t i = 0; i < sampled; ++i) {
        if (chunk[i] == '\0') {
            ++((seen_ + i) % 2 == 0 ? nulsAtEven_ : nulsAtOdd_);
        }
    }
    if (head_.size() < kLongestOrderMark) {
        head_ += chunk.substr(0, kLongestOrderMark - head_.size());
    }
    seen_ += sampled;
}

std::vector<THint> THintScanner::Hints() const {
    std::vector<THint> hints;
    const std::uint64_t odd = seen_ / 2;
    const std::uint64_t even = seen_ - odd;
    const bool longEnough = seen_ >= kShortestUtf16Guess;
    if (head_.starts_with("\xFF\xFE") ||
        (longEnough && nulsAtEven_ == 0 && 2 * nulsAtOdd_ >= odd)) {
        hints.push_back(THint::Utf16Le);
    } else if (head_.starts_with("\xFE\xFF") ||
               (longEnough && nulsAtOdd_ == 0 && 2 * nulsAtEven_ >= even)) {
        hints.push_back(THint::Utf16Be);
    }
    if (head_.starts_with("\xEF\xBB\xBF")) {
        hints.push_back(THint::Utf8OrderMark);
    }
    return hints;
}

} // namespace kestrand::findings
