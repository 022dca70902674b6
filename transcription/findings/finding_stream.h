#pragma once

#include "transcription/input_summary.h"

#include <cstdint>

namespace kestrand::findings {

// Where the scanners' findings go, in the order of the input: the first place of each tally,
// and the listener for as long as it wants more. It also tells the scanners which findings only
// need counting from now on (their first place is known and nobody listens), so that they can
// take a shorter way.
class TFindingStream {
public:
    TFindingStream(TSummaryFigures& figures, TFindingListener* listener,
                   std::uint32_t listenedCodes)
        : figures_(figures), listener_(listener), listenedCodes_(listenedCodes) {}

    bool Listens(unsigned code) const {
        return listener_ != nullptr && (listenedCodes_ >> code & 1) != 0;
    }
    bool WantsPlace(unsigned code) const {
        return figures_.Codes[code].First.Line == 0 || Listens(code);
    }
    // The codes whose place nobody wants any more, a bit each.
    std::uint32_t OnlyCounted() const { return onlyCounted_; }
    // Whether the same holds for the bytes that are not UTF-8.
    bool InvalidOnlyCounted() const { return invalidOnlyCounted_; }

    // A finding of `tally`'s, listened for or not; `place` gives its place, and is called only
    // where it is wanted.
    template <class TPlaceOf>
    void Found(TTally& tally, TFinding::TKind kind, std::uint32_t value, const TPlaceOf& place,
               bool listened);

private:
    TSummaryFigures& figures_;
    TFindingListener* listener_; // null once it wants no more
    std::uint32_t listenedCodes_;
    std::uint32_t onlyCounted_ = 0;
    bool invalidOnlyCounted_ = false;
};

template <class TPlaceOf>
void TFindingStream::Found(TTally& tally, TFinding::TKind kind, std::uint32_t value,
                           const TPlaceOf& place, bool listened) {
    const bool first = tally.First.Line == 0;
    listened = listened && listener_ != nullptr;
    if (!first && !listened) {
        return;
    }
    const TPlace where = place();
    if (first) {
        tally.First = where;
    }
    if (listened && !listener_->Take({kind, value, where})) {
        listener_ = nullptr;
    }
    for (unsigned code = 0; code < 32; ++code) {
        onlyCounted_ |= static_cast<std::uint32_t>(!WantsPlace(code)) << code;
    }
    invalidOnlyCounted_ = figures_.InvalidUtf8.First.Line != 0 && listener_ == nullptr;
}

} // namespace kestrand::findings
