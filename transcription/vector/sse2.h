/*
 * Offers the same operations as the AVX2 set on 16-byte vectors, with no target attributes or
 * run-time check, as the x86-64 baseline includes these instructions. A 64-byte block therefore
 * takes four vectors, which TopBits joins into one mask.
 */
#pragma once

// SSE2, which every x86-64 processor has: sixteen bytes at a time. Part of the vector layer
// (vectors.h).

#include <bit>
#include <cstddef>
#include <cstdint>
#include <emmintrin.h>

namespace kestrand::vectors {

struct TSse2 {
    static constexpr std::size_t kWidth = 16;
    using TBytes = __m128i;

    static TBytes Load(const char* at) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    }
    static void Store(char* at, TBytes bytes) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at), bytes);
    }
    static TBytes Splat(char byte) { return _mm_set1_epi8(byte); }
    static TBytes Zero() { return _mm_setzero_si128(); }
    static TBytes Equal(TBytes a, TBytes b) { return _mm_cmpeq_epi8(a, b); }
    // Signed, so bytes from 0x80 up count as below zero.
    static TBytes Less(TBytes a, TBytes b) { return _mm_cmplt_epi8(a, b); }
    static TBytes AddSaturating(TBytes a, TBytes b) { return _mm_adds_epu8(a, b); }
    static TBytes Subtract(TBytes a, TBytes b) { return _mm_sub_epi8(a, b); }
    static TBytes Or(TBytes a, TBytes b) { return _mm_or_si128(a, b); }
    static TBytes And(TBytes a, TBytes b) { return _mm_and_si128(a, b); }
    static TBytes AndNot(TBytes a, TBytes b) { return _mm_andnot_si128(b, a); }

    static std::uint64_t Sum(TBytes bytes) {
        // Leaves one sum per eight bytes in two 64-bit lanes; the unpack moves the upper one down,
        // where the conversion can read it.
        const __m128i sums = _mm_sad_epu8(bytes, _mm_setzero_si128());
        return static_cast<std::uint64_t>(_mm_cvtsi128_si64(sums)) +
               static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
    }
    static std::uint64_t TopBits(const TBytes (&parts)[4]) {
        std::uint64_t bits = 0;
        for (std::size_t part = 0; part < 4; ++part) {
            // Widened before the shift, which reaches 48 and would be undefined on 32 bits. Byte 3
            // of parts[2] lands on bit 35.
            bits |=
                static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(parts[part])))
                << (kWidth * part);
        }
        return bits;
    }
    static unsigned Count(std::uint64_t bits) { return static_cast<unsigned>(std::popcount(bits)); }
};

} // namespace kestrand::vectors
