#pragma once

// How the transcriber scans a block of input for control bytes and copies it, and how the input
// summary sorts a block's bytes: with the vector instructions every CPU of the architecture
// has, and on x86-64 also with AVX2 (and BMI1, which every AVX2 CPU has in practice), which
// needs half as many instructions where the CPU has it. Internal to the core.

#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define KESTRAND_AVX2_BLOCKS 1
#endif

namespace kestrand::blocks {

constexpr std::size_t kBlock = 64;

// Adding 96 with saturation sets a byte's top bit exactly when the byte is 32 or more, so the
// top bits of the sums are the plain bytes.
constexpr char kToTopBit = 96;

inline bool IsControl(char byte) {
    return static_cast<unsigned char>(byte) < 32;
}

// The bytes of a block that the input summary looks at, a bit each as in ControlMask.
struct TSummaryMasks {
    std::uint64_t Control = 0;
    std::uint64_t Lf = 0;
    std::uint64_t Cr = 0;
    std::uint64_t Tab = 0;
    std::uint64_t Marker = 0; // either of the two bytes asked for
    std::uint64_t High = 0;   // 127 and up
};

// A movemask's bits, placed from bit `shift` of a block's mask.
inline std::uint64_t MaskBits(int bits, std::ptrdiff_t shift) {
    return static_cast<std::uint64_t>(static_cast<unsigned>(bits)) << shift;
}

struct TBaseline {
    // Bit i of the result is set when in[i] is a control byte.
    static std::uint64_t ControlMask(const char* in) {
#if defined(__SSE2__)
        const __m128i toTopBit = _mm_set1_epi8(kToTopBit);
        std::uint64_t plain = 0;
        for (std::ptrdiff_t part = 0; part < 4; ++part) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16 * part));
            const auto bits =
                static_cast<unsigned>(_mm_movemask_epi8(_mm_adds_epu8(bytes, toTopBit)));
            plain |= static_cast<std::uint64_t>(bits) << (16 * part);
        }
        return ~plain;
#else
        std::uint64_t mask = 0;
        for (std::size_t i = 0; i < kBlock; ++i) {
            mask |= static_cast<std::uint64_t>(IsControl(in[i])) << i;
        }
        return mask;
#endif
    }

    static void Copy(char* out, const char* in) {
        std::memcpy(out, in, kBlock);
    }

    // The masks of a block; Marker and High stay empty unless asked for.
    template <bool kMarkers, bool kHigh>
    static TSummaryMasks SummaryMasks(const char* in, char first, char second) {
        TSummaryMasks masks;
#if defined(__SSE2__)
        const __m128i toTopBit = _mm_set1_epi8(kToTopBit);
        const __m128i lf = _mm_set1_epi8('\n');
        const __m128i cr = _mm_set1_epi8('\r');
        const __m128i tab = _mm_set1_epi8('\t');
        const __m128i del = _mm_set1_epi8(127);
        const __m128i firstByte = _mm_set1_epi8(first);
        const __m128i secondByte = _mm_set1_epi8(second);
        for (std::ptrdiff_t part = 0; part < 4; ++part) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16 * part));
            const std::ptrdiff_t shift = 16 * part;
            masks.Control |= MaskBits(_mm_movemask_epi8(_mm_adds_epu8(bytes, toTopBit)), shift);
            masks.Lf |= MaskBits(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lf)), shift);
            masks.Cr |= MaskBits(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, cr)), shift);
            masks.Tab |= MaskBits(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, tab)), shift);
            if constexpr (kMarkers) {
                masks.Marker |=
                    MaskBits(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, firstByte),
                                                            _mm_cmpeq_epi8(bytes, secondByte))),
                             shift);
            }
            if constexpr (kHigh) {
                masks.High |= MaskBits(
                    _mm_movemask_epi8(_mm_or_si128(bytes, _mm_cmpeq_epi8(bytes, del))), shift);
            }
        }
        masks.Control = ~masks.Control;
#else
        for (std::size_t i = 0; i < kBlock; ++i) {
            const auto byte = static_cast<unsigned char>(in[i]);
            const auto bit = std::uint64_t{1} << i;
            masks.Control |= byte < 32 ? bit : 0;
            masks.Lf |= byte == '\n' ? bit : 0;
            masks.Cr |= byte == '\r' ? bit : 0;
            masks.Tab |= byte == '\t' ? bit : 0;
            masks.Marker |= kMarkers && (in[i] == first || in[i] == second) ? bit : 0;
            masks.High |= kHigh && byte >= 127 ? bit : 0;
        }
#endif
        return masks;
    }
};

#if defined(KESTRAND_AVX2_BLOCKS)
struct TAvx2 {
    [[gnu::target("avx2,bmi")]] static std::uint64_t ControlMask(const char* in) {
        const __m256i toTopBit = _mm256_set1_epi8(kToTopBit);
        std::uint64_t plain = 0;
        for (std::ptrdiff_t part = 0; part < 2; ++part) {
            const __m256i bytes =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 32 * part));
            const auto bits =
                static_cast<unsigned>(_mm256_movemask_epi8(_mm256_adds_epu8(bytes, toTopBit)));
            plain |= static_cast<std::uint64_t>(bits) << (32 * part);
        }
        return ~plain;
    }

    [[gnu::target("avx2,bmi")]] static void Copy(char* out, const char* in) {
        for (std::ptrdiff_t part = 0; part < 2; ++part) {
            _mm256_storeu_si256(
                reinterpret_cast<__m256i*>(out + 32 * part),
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 32 * part)));
        }
    }

    template <bool kMarkers, bool kHigh>
    [[gnu::target("avx2,bmi")]] static TSummaryMasks SummaryMasks(const char* in, char first,
                                                                  char second) {
        TSummaryMasks masks;
        const __m256i toTopBit = _mm256_set1_epi8(kToTopBit);
        const __m256i lf = _mm256_set1_epi8('\n');
        const __m256i cr = _mm256_set1_epi8('\r');
        const __m256i tab = _mm256_set1_epi8('\t');
        const __m256i del = _mm256_set1_epi8(127);
        const __m256i firstByte = _mm256_set1_epi8(first);
        const __m256i secondByte = _mm256_set1_epi8(second);
        for (std::ptrdiff_t part = 0; part < 2; ++part) {
            const __m256i bytes =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 32 * part));
            const std::ptrdiff_t shift = 32 * part;
            masks.Control |=
                MaskBits(_mm256_movemask_epi8(_mm256_adds_epu8(bytes, toTopBit)), shift);
            masks.Lf |= MaskBits(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, lf)), shift);
            masks.Cr |= MaskBits(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, cr)), shift);
            masks.Tab |= MaskBits(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, tab)), shift);
            if constexpr (kMarkers) {
                masks.Marker |= MaskBits(
                    _mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(bytes, firstByte),
                                                         _mm256_cmpeq_epi8(bytes, secondByte))),
                    shift);
            }
            if constexpr (kHigh) {
                masks.High |= MaskBits(
                    _mm256_movemask_epi8(_mm256_or_si256(bytes, _mm256_cmpeq_epi8(bytes, del))),
                    shift);
            }
        }
        masks.Control = ~masks.Control;
        return masks;
    }

    static bool Available() {
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi");
    }
};
#endif

// Whether this CPU has wider vector instructions than the baseline.
inline bool WideAvailable() {
#if defined(KESTRAND_AVX2_BLOCKS)
    return TAvx2::Available();
#else
    return false;
#endif
}

} // namespace kestrand::blocks
