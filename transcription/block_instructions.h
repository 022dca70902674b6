#pragma once

// How the transcriber scans a block of input for control bytes and copies it: with the vector
// instructions every CPU of the architecture has, and on x86-64 also with AVX2 (and BMI1, which
// every AVX2 CPU has in practice), which needs half as many instructions where the CPU has it.
// Internal to the transcriber.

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
