#pragma once

// How the input summary goes over most of its input: LFs, CRs, CR LFs and tabs are counted in a
// lane per byte of a vector, added up only every so many blocks, and a block is looked at more
// closely only when it holds a byte that needs it. Written once over the vector layer. Internal
// to the core.

#include "transcription/block_instructions.h"

#include <cstddef>
#include <cstdint>

namespace kestrand::blocks {

// What the lanes add up to.
struct TLaneTotals {
    std::uint64_t Lf = 0;
    std::uint64_t Cr = 0;
    std::uint64_t CrLf = 0;
    std::uint64_t Tab = 0;

    bool operator==(const TLaneTotals&) const = default;
};

// What makes a block worth a closer look, besides the other control codes.
struct TCloserLook {
    bool Tabs;    // every tab
    bool LoneCrs; // every CR without LF after it
};

// Each block's Tally reads the byte before it and the byte after it too.
template <class V> class TLanes {
public:
    // A lane holds up to 255 and meets a byte of each of a block's vectors.
    static constexpr int kBlocksPerTally = static_cast<int>(255 / (kBlock / V::kWidth));

    [[KESTRAND_INLINE]] TLanes(char first, char second)
        : first_(V::Splat(first)), second_(V::Splat(second)), lfs_(V::Zero()), crs_(lfs_),
          crLfs_(lfs_), tabs_(lfs_) {}

    template <bool kMarkers, bool kHigh>
    [[KESTRAND_INLINE]] bool Tally(const char* in, TCloserLook closer) {
        const auto lfByte = V::Splat('\n');
        const auto crByte = V::Splat('\r');
        const auto tabByte = V::Splat('\t');
        // Bytes that are no other control code keep the top bit of `plain` set.
        auto plain = V::Splat(-1);
        auto look = V::Zero();
        for (std::size_t part = 0; part < kBlock / V::kWidth; ++part) {
            const char* const at = in + V::kWidth * part;
            const auto bytes = V::Load(at);
            const auto lf = V::Equal(bytes, lfByte);
            const auto cr = V::Equal(bytes, crByte);
            const auto tab = V::Equal(bytes, tabByte);
            lfs_ = V::Subtract(lfs_, lf);
            crs_ = V::Subtract(crs_, cr);
            tabs_ = V::Subtract(tabs_, tab);
            crLfs_ = V::Subtract(crLfs_, V::And(lf, V::Equal(V::Load(at - 1), crByte)));
            plain = V::And(plain, V::Or(V::Or(V::AddSaturating(bytes, V::Splat(kToTopBit)), lf),
                                        V::Or(cr, tab)));
            if (closer.Tabs) {
                look = V::Or(look, tab);
            }
            if (closer.LoneCrs) {
                look = V::Or(look, V::AndNot(cr, V::Equal(V::Load(at + 1), lfByte)));
            }
            if constexpr (kHigh) {
                look = V::Or(look, V::Or(bytes, V::Equal(bytes, V::Splat(127))));
            }
            if constexpr (kMarkers) {
                look = V::Or(look, V::Or(V::Equal(bytes, first_), V::Equal(bytes, second_)));
            }
        }
        return !V::AllTopBits(plain) || V::AnyTopBit(look);
    }

    // Adds the lanes to `totals` and empties them.
    [[KESTRAND_INLINE]] void AddTo(TLaneTotals& totals) {
        totals.Lf += V::Sum(lfs_);
        totals.Cr += V::Sum(crs_);
        totals.CrLf += V::Sum(crLfs_);
        totals.Tab += V::Sum(tabs_);
        lfs_ = crs_ = crLfs_ = tabs_ = V::Zero();
    }

private:
    typename V::TBytes first_;
    typename V::TBytes second_;
    typename V::TBytes lfs_;
    typename V::TBytes crs_;
    typename V::TBytes crLfs_;
    typename V::TBytes tabs_;
};

} // namespace kestrand::blocks
