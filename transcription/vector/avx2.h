/*
 * Wraps 32-byte vector operations as static functions, each with its own target attribute so that
 * it can sit in a program built for plain x86-64. Comparisons yield 0xFF or 0 per byte, and
 * TopBits packs two such vectors into a 64-bit mask for Count. Available must have returned true
 * before the others run, since a processor lacking these instructions faults on them.
 */
#pragma once

// AVX2 (with BMI1 and POPCNT, which every AVX2 processor has in practice): 32 bytes at a time,
// for x86-64 processors that have it, chosen at run time. Code that uses it is compiled for it:
// a function through KESTRAND_WIDE_TARGET, what is defined between KESTRAND_WIDE_REGION and
// KESTRAND_END_WIDE_REGION all of it. Part of the vector layer (vectors.h).

#include <bit>
#include <cstddef>
#include <cstdint>
#include <immintrin.h>

namespace kestrand::vectors {

#define KESTRAND_AVX2 gnu::target("avx2,bmi,popcnt")
#if defined(__clang__)
// A region left open would build the functions after it for AVX2 too, so each one needs its
// closing macro.
#define KESTRAND_AVX2_REGION                                                                       \
    _Pragma(                                                                                       \
        "clang attribute push(__attribute__((target(\"avx2,bmi,popcnt\"))), apply_to = function)")
#define KESTRAND_END_AVX2_REGION _Pragma("clang attribute pop")
#else
#define KESTRAND_AVX2_REGION _Pragma("GCC push_options") _Pragma("GCC target(\"avx2,bmi,popcnt\")")
#define KESTRAND_END_AVX2_REGION _Pragma("GCC pop_options")
#endif

struct TAvx2 {
    static constexpr std::size_t kWidth = 32;
    using TBytes = __m256i;

    [[KESTRAND_AVX2]] static TBytes Load(const char* at) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    }
    [[KESTRAND_AVX2]] static void Store(char* at, TBytes bytes) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), bytes);
    }
    [[KESTRAND_AVX2]] static TBytes Splat(char byte) { return _mm256_set1_epi8(byte); }
    [[KESTRAND_AVX2]] static TBytes Zero() { return _mm256_setzero_si256(); }
    [[KESTRAND_AVX2]] static TBytes Equal(TBytes a, TBytes b) { return _mm256_cmpeq_epi8(a, b); }
    // AVX2 has only equal and greater-than for bytes, hence the swapped operands. The comparison
    // is signed: 0x80 is -128, below 0.
    [[KESTRAND_AVX2]] static TBytes Less(TBytes a, TBytes b) { return _mm256_cmpgt_epi8(b, a); }
    [[KESTRAND_AVX2]] static TBytes AddSaturating(TBytes a, TBytes b) {
        return _mm256_adds_epu8(a, b);
    }
    [[KESTRAND_AVX2]] static TBytes Subtract(TBytes a, TBytes b) { return _mm256_sub_epi8(a, b); }
    [[KESTRAND_AVX2]] static TBytes Or(TBytes a, TBytes b) { return _mm256_or_si256(a, b); }
    [[KESTRAND_AVX2]] static TBytes And(TBytes a, TBytes b) { return _mm256_and_si256(a, b); }
    // The intrinsic inverts its first operand, so b goes first to give a & ~b.
    [[KESTRAND_AVX2]] static TBytes AndNot(TBytes a, TBytes b) { return _mm256_andnot_si256(b, a); }

    [[KESTRAND_AVX2]] static std::uint64_t Sum(TBytes bytes) {
        // Differences from zero are the bytes themselves, added up by eights into four 64-bit
        // lanes.
        const __m256i sums = _mm256_sad_epu8(bytes, _mm256_setzero_si256());
        return static_cast<std::uint64_t>(_mm256_extract_epi64(sums, 0)) +
               static_cast<std::uint64_t>(_mm256_extract_epi64(sums, 1)) +
               static_cast<std::uint64_t>(_mm256_extract_epi64(sums, 2)) +
               static_cast<std::uint64_t>(_mm256_extract_epi64(sums, 3));
    }
    [[KESTRAND_AVX2]] static std::uint64_t TopBits(const TBytes (&parts)[2]) {
        // The mask is a signed int: widened directly, 0x80000000 would set bits 32 to 63 as well,
        // so it goes through unsigned first.
        return static_cast<std::uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(parts[0]))) |
               static_cast<std::uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(parts[1])))
                   << kWidth;
    }
    [[KESTRAND_AVX2]] static unsigned Count(std::uint64_t bits) {
        return static_cast<unsigned>(std::popcount(bits));
    }

    // Carries no target attribute because it has to run on any x86-64 processor.
    static bool Available() {
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
               __builtin_cpu_supports("popcnt");
    }
};

} // namespace kestrand::vectors
