#pragma once

// NEON (Advanced SIMD), which every arm64 processor has: sixteen bytes at a time. Part of the
// vector layer (vectors.h).

#include <arm_neon.h>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace kestrand::vectors {

struct TNeon {
    static constexpr std::size_t kWidth = 16;
    using TBytes = uint8x16_t;

    static TBytes Load(const char* at) {
        return vld1q_u8(reinterpret_cast<const std::uint8_t*>(at));
    }
    static void Store(char* at, TBytes bytes) {
        vst1q_u8(reinterpret_cast<std::uint8_t*>(at), bytes);
    }
    static TBytes Splat(char byte) { return vdupq_n_u8(static_cast<std::uint8_t>(byte)); }
    static TBytes Zero() { return vdupq_n_u8(0); }
    static TBytes Equal(TBytes a, TBytes b) { return vceqq_u8(a, b); }
    static TBytes Less(TBytes a, TBytes b) {
        return vcltq_s8(vreinterpretq_s8_u8(a), vreinterpretq_s8_u8(b));
    }
    static TBytes AddSaturating(TBytes a, TBytes b) { return vqaddq_u8(a, b); }
    static TBytes Subtract(TBytes a, TBytes b) { return vsubq_u8(a, b); }
    static TBytes Or(TBytes a, TBytes b) { return vorrq_u8(a, b); }
    static TBytes And(TBytes a, TBytes b) { return vandq_u8(a, b); }
    static TBytes AndNot(TBytes a, TBytes b) { return vbicq_u8(a, b); }

    static std::uint64_t Sum(TBytes bytes) { return vaddlvq_u8(bytes); }
    // Each byte's top bit spread over the byte and weighted by its place in its eight, then
    // added up pairwise until byte k holds the bits of bytes 8k to 8k + 7.
    static std::uint64_t TopBits(const TBytes (&parts)[4]) {
        const uint8x16_t weights = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
        const auto weighted = [&](TBytes bytes) {
            return vandq_u8(vreinterpretq_u8_s8(vshrq_n_s8(vreinterpretq_s8_u8(bytes), 7)),
                            weights);
        };
        const uint8x16_t low = vpaddq_u8(weighted(parts[0]), weighted(parts[1]));
        const uint8x16_t high = vpaddq_u8(weighted(parts[2]), weighted(parts[3]));
        const uint8x16_t quarters = vpaddq_u8(low, high);
        return vgetq_lane_u64(vreinterpretq_u64_u8(vpaddq_u8(quarters, quarters)), 0);
    }
    static unsigned Count(std::uint64_t bits) { return static_cast<unsigned>(std::popcount(bits)); }
};

} // namespace kestrand::vectors
