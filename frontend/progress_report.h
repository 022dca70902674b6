#pragma once

#include "transcription/conversion_monitor.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace kestrand {

// What the progress window shows at each refresh, whichever toolkit draws it: the bar, and the
// bytes done and the rate, or what the conversion waits for while nothing moves.
class TProgressReport {
public:
    // The bar's full length in steps.
    static constexpr int kBarSteps = 1000;

    struct TView {
        std::optional<int> BarStep; // none: the size is unknown, so the bar only shows activity
        std::string Text;           // UTF-8

        bool operator==(const TView&) const = default;
    };

    // `dataSize` writes a number of bytes as the system does ("1.5 MiB", "1.5 MB"), in UTF-8.
    explicit TProgressReport(std::function<std::string(std::uint64_t bytes)> dataSize);

    // The view after `seconds` of a conversion that has read `bytes` of `total`.
    TView Next(std::uint64_t bytes, std::optional<std::uint64_t> total, TWaitingFor waiting,
               double seconds);

private:
    std::function<std::string(std::uint64_t)> dataSize_;
    std::uint64_t lastBytes_ = 0;
};

} // namespace kestrand
