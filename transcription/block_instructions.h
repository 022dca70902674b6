#pragma once

// How the transcriber scans a block of input for control bytes and copies it, and how the input
// summary sorts a block's bytes: with the vector instructions every CPU of the architecture
// has, and on x86-64 also with AVX2 (and BMI1, which every AVX2 CPU has in practice), which
// needs half as many instructions where the CPU has it. Internal to the core.

#include "transcription/utf8.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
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

// The bytes of a block that the transcriber looks at, a bit per byte (bit i for the block's
// byte i). Made from the block and the byte after it, which must be readable.
struct TLineMasks {
    std::uint64_t Control = 0;
    std::uint64_t CrLf = 0; // the CR of a CR LF pair
};

// The bytes of a block that the input summary looks at, a bit each as in TLineMasks.
struct TSummaryMasks {
    std::uint64_t Control = 0;
    std::uint64_t Lf = 0;
    std::uint64_t Cr = 0;
    std::uint64_t Tab = 0;
    std::uint64_t Marker = 0; // either of the two bytes asked for
    std::uint64_t High = 0;   // 127 and up
};

// Where a block's well-formed UTF-8 characters of two to four bytes begin, a bit per byte as in
// TLineMasks. Made from the block and the three bytes after it, which must be readable.
struct TUtf8Masks {
    std::uint64_t High = 0;    // 128 and up
    std::uint64_t Starts = 0;  // the first byte of a character of two bytes or more
    std::uint64_t Longer = 0;  // of three or more
    std::uint64_t Longest = 0; // of four
    // Starts with C2, E2 or EF, the lead bytes of every character the summary watches for.
    std::uint64_t Watched = 0;
};

// A movemask's bits, placed from bit `shift` of a block's mask.
inline std::uint64_t MaskBits(int bits, std::ptrdiff_t shift) {
    return static_cast<std::uint64_t>(static_cast<unsigned>(bits)) << shift;
}

struct TBaseline {
    static unsigned Count(std::uint64_t bits) { return static_cast<unsigned>(std::popcount(bits)); }

    static TLineMasks LineMasks(const char* in) {
        TLineMasks masks;
#if defined(__SSE2__)
        const __m128i toTopBit = _mm_set1_epi8(kToTopBit);
        const __m128i cr = _mm_set1_epi8('\r');
        const __m128i lf = _mm_set1_epi8('\n');
        std::uint64_t plain = 0;
        for (std::ptrdiff_t part = 0; part < 4; ++part) {
            const __m128i bytes = Load(in + 16 * part);
            const __m128i crLf = _mm_and_si128(_mm_cmpeq_epi8(bytes, cr),
                                               _mm_cmpeq_epi8(Load(in + 16 * part + 1), lf));
            plain |= MaskBits(_mm_movemask_epi8(_mm_adds_epu8(bytes, toTopBit)), 16 * part);
            masks.CrLf |= MaskBits(_mm_movemask_epi8(crLf), 16 * part);
        }
        masks.Control = ~plain;
#else
        for (std::size_t i = 0; i < kBlock; ++i) {
            const auto bit = std::uint64_t{1} << i;
            masks.Control |= IsControl(in[i]) ? bit : 0;
            masks.CrLf |= in[i] == '\r' && in[i + 1] == '\n' ? bit : 0;
        }
#endif
        return masks;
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
    static TUtf8Masks Utf8Masks(const char* in) {
        TUtf8Masks masks;
#if defined(__SSE2__)
        for (std::ptrdiff_t part = 0; part < 4; ++part) {
            const char* const at = in + 16 * part;
            const __m128i bytes = Load(at);
            const __m128i second = Load(at + 1);
            const __m128i once = Continues(second);
            const __m128i twice = _mm_and_si128(once, Continues(Load(at + 2)));
            const __m128i thrice = _mm_and_si128(twice, Continues(Load(at + 3)));
            // After E0, ED, F0 and F4 the second byte's range is narrower: no overlong forms,
            // surrogates or code points past U+10FFFF.
            const __m128i below90 = _mm_cmplt_epi8(second, Byte(0x90));
            const __m128i belowA0 = _mm_cmplt_epi8(second, Byte(0xA0));
            const __m128i narrower =
                _mm_or_si128(_mm_or_si128(_mm_and_si128(Equals(bytes, 0xE0), belowA0),
                                          _mm_andnot_si128(belowA0, Equals(bytes, 0xED))),
                             _mm_or_si128(_mm_and_si128(Equals(bytes, 0xF0), below90),
                                          _mm_andnot_si128(below90, Equals(bytes, 0xF4))));
            const __m128i two = _mm_and_si128(Within(bytes, 0xC2, 0xDF), once);
            const __m128i three =
                _mm_andnot_si128(narrower, _mm_and_si128(Within(bytes, 0xE0, 0xEF), twice));
            const __m128i four =
                _mm_andnot_si128(narrower, _mm_and_si128(Within(bytes, 0xF0, 0xF4), thrice));
            const __m128i longer = _mm_or_si128(three, four);
            const __m128i starts = _mm_or_si128(two, longer);
            const __m128i watched = _mm_and_si128(
                starts, _mm_or_si128(_mm_or_si128(Equals(bytes, 0xC2), Equals(bytes, 0xE2)),
                                     Equals(bytes, 0xEF)));
            const std::ptrdiff_t shift = 16 * part;
            masks.High |= MaskBits(_mm_movemask_epi8(bytes), shift);
            masks.Starts |= MaskBits(_mm_movemask_epi8(starts), shift);
            masks.Longer |= MaskBits(_mm_movemask_epi8(longer), shift);
            masks.Longest |= MaskBits(_mm_movemask_epi8(four), shift);
            masks.Watched |= MaskBits(_mm_movemask_epi8(watched), shift);
        }
#else
        for (std::size_t i = 0; i < kBlock; ++i) {
            const std::size_t length = Utf8CharacterLength({in + i, 4});
            const auto bit = std::uint64_t{1} << i;
            masks.High |= static_cast<unsigned char>(in[i]) >= 0x80 ? bit : 0;
            masks.Starts |= length >= 2 ? bit : 0;
            masks.Longer |= length >= 3 ? bit : 0;
            masks.Longest |= length == 4 ? bit : 0;
            const bool watchedLead = in[i] == '\xC2' || in[i] == '\xE2' || in[i] == '\xEF';
            masks.Watched |= length >= 2 && watchedLead ? bit : 0;
        }
#endif
        return masks;
    }

#if defined(__SSE2__)
private:
    static __m128i Load(const char* at) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    }
    static __m128i Byte(int value) {
        return _mm_set1_epi8(static_cast<char>(value));
    }
    static __m128i Equals(__m128i bytes, int value) {
        return _mm_cmpeq_epi8(bytes, Byte(value));
    }
    // Compared as signed, the bytes from 0x80 up are the smallest.
    static __m128i Within(__m128i bytes, int low, int high) {
        return _mm_and_si128(_mm_cmpgt_epi8(bytes, Byte(low - 1)),
                             _mm_cmplt_epi8(bytes, Byte(high + 1)));
    }
    static __m128i Continues(__m128i bytes) {
        return _mm_cmplt_epi8(bytes, Byte(0xC0));
    }
#endif
};

#if defined(KESTRAND_AVX2_BLOCKS)
struct TAvx2 {
    // Every CPU with AVX2 counts bits in one instruction.
    [[gnu::target("popcnt")]] static unsigned Count(std::uint64_t bits) {
        return static_cast<unsigned>(std::popcount(bits));
    }

    [[gnu::target("avx2,bmi")]] static TLineMasks LineMasks(const char* in) {
        TLineMasks masks;
        const __m256i toTopBit = _mm256_set1_epi8(kToTopBit);
        const __m256i cr = _mm256_set1_epi8('\r');
        const __m256i lf = _mm256_set1_epi8('\n');
        std::uint64_t plain = 0;
        for (std::ptrdiff_t part = 0; part < 2; ++part) {
            const __m256i bytes = Load(in + 32 * part);
            const __m256i crLf = _mm256_and_si256(_mm256_cmpeq_epi8(bytes, cr),
                                                  _mm256_cmpeq_epi8(Load(in + 32 * part + 1), lf));
            plain |= MaskBits(_mm256_movemask_epi8(_mm256_adds_epu8(bytes, toTopBit)), 32 * part);
            masks.CrLf |= MaskBits(_mm256_movemask_epi8(crLf), 32 * part);
        }
        masks.Control = ~plain;
        return masks;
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

    [[gnu::target("avx2,bmi")]] static TUtf8Masks Utf8Masks(const char* in) {
        TUtf8Masks masks;
        for (std::ptrdiff_t part = 0; part < 2; ++part) {
            const char* const at = in + 32 * part;
            const __m256i bytes = Load(at);
            const __m256i second = Load(at + 1);
            const __m256i once = Continues(second);
            const __m256i twice = _mm256_and_si256(once, Continues(Load(at + 2)));
            const __m256i thrice = _mm256_and_si256(twice, Continues(Load(at + 3)));
            const __m256i below90 = _mm256_cmpgt_epi8(Byte(0x90), second);
            const __m256i belowA0 = _mm256_cmpgt_epi8(Byte(0xA0), second);
            const __m256i narrower =
                _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(Equals(bytes, 0xE0), belowA0),
                                                _mm256_andnot_si256(belowA0, Equals(bytes, 0xED))),
                                _mm256_or_si256(_mm256_and_si256(Equals(bytes, 0xF0), below90),
                                                _mm256_andnot_si256(below90, Equals(bytes, 0xF4))));
            const __m256i two = _mm256_and_si256(Within(bytes, 0xC2, 0xDF), once);
            const __m256i three =
                _mm256_andnot_si256(narrower, _mm256_and_si256(Within(bytes, 0xE0, 0xEF), twice));
            const __m256i four =
                _mm256_andnot_si256(narrower, _mm256_and_si256(Within(bytes, 0xF0, 0xF4), thrice));
            const __m256i longer = _mm256_or_si256(three, four);
            const __m256i starts = _mm256_or_si256(two, longer);
            const __m256i watched = _mm256_and_si256(
                starts, _mm256_or_si256(_mm256_or_si256(Equals(bytes, 0xC2), Equals(bytes, 0xE2)),
                                        Equals(bytes, 0xEF)));
            const std::ptrdiff_t shift = 32 * part;
            masks.High |= MaskBits(_mm256_movemask_epi8(bytes), shift);
            masks.Starts |= MaskBits(_mm256_movemask_epi8(starts), shift);
            masks.Longer |= MaskBits(_mm256_movemask_epi8(longer), shift);
            masks.Longest |= MaskBits(_mm256_movemask_epi8(four), shift);
            masks.Watched |= MaskBits(_mm256_movemask_epi8(watched), shift);
        }
        return masks;
    }

    static bool Available() {
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi");
    }

private:
    [[gnu::target("avx2")]] static __m256i Load(const char* at) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    }
    [[gnu::target("avx2")]] static __m256i Byte(int value) {
        return _mm256_set1_epi8(static_cast<char>(value));
    }
    [[gnu::target("avx2")]] static __m256i Equals(__m256i bytes, int value) {
        return _mm256_cmpeq_epi8(bytes, Byte(value));
    }
    [[gnu::target("avx2")]] static __m256i Within(__m256i bytes, int low, int high) {
        return _mm256_and_si256(_mm256_cmpgt_epi8(bytes, Byte(low - 1)),
                                _mm256_cmpgt_epi8(Byte(high + 1), bytes));
    }
    [[gnu::target("avx2")]] static __m256i Continues(__m256i bytes) {
        return _mm256_cmpgt_epi8(Byte(0xC0), bytes);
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
