#pragma once

// How the input summary goes over most of its input: LFs, CRs, CR LFs and tabs are counted in a
// lane per byte of a vector, added up only every so many blocks, and a block is looked at more
// closely only when it holds a byte that needs it. With the vector instructions every CPU of
// the architecture has, and on x86-64 also with AVX2. Internal to the core.

#include "transcription/block_instructions.h"

#include <cstdint>

namespace kestrand::blocks {

// What the lanes add up to.
struct TLaneTotals {
    std::uint64_t Lf = 0;
    std::uint64_t Cr = 0;
    std::uint64_t CrLf = 0;
    std::uint64_t Tab = 0;
};

// What makes a block worth a closer look, besides the other control codes.
struct TCloserLook {
    bool Tabs;    // every tab
    bool LoneCrs; // every CR without LF after it
};

// Each block's Tally reads the byte before it and the byte after it too.
class TBaselineLanes {
public:
    // A lane holds up to 255 and meets a byte of each of a block's four vectors, so the lanes
    // are added up at least every 63 blocks.
    static constexpr int kBlocksPerTally = 255 / 4;
#if defined(__SSE2__)
    TBaselineLanes(char first, char second)
        : lf_(_mm_set1_epi8('\n')), cr_(_mm_set1_epi8('\r')), tab_(_mm_set1_epi8('\t')),
          first_(_mm_set1_epi8(first)), second_(_mm_set1_epi8(second)), lfs_(_mm_setzero_si128()),
          crs_(lfs_), crLfs_(lfs_), tabs_(lfs_) {}
#else
    TBaselineLanes(char first, char second) : first_(first), second_(second) {}
#endif

    template <bool kMarkers, bool kHigh> bool Tally(const char* in, TCloserLook closer) {
#if defined(__SSE2__)
        // Bytes that are no other control code keep the top bit of `plain` set.
        __m128i plain = _mm_set1_epi8(-1);
        __m128i look = _mm_setzero_si128();
        for (std::ptrdiff_t part = 0; part < 4; ++part) {
            const char* at = in + 16 * part;
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            const __m128i lf = _mm_cmpeq_epi8(bytes, lf_);
            const __m128i cr = _mm_cmpeq_epi8(bytes, cr_);
            const __m128i tab = _mm_cmpeq_epi8(bytes, tab_);
            const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at - 1));
            lfs_ = _mm_sub_epi8(lfs_, lf);
            crs_ = _mm_sub_epi8(crs_, cr);
            tabs_ = _mm_sub_epi8(tabs_, tab);
            crLfs_ = _mm_sub_epi8(crLfs_, _mm_and_si128(lf, _mm_cmpeq_epi8(before, cr_)));
            plain = _mm_and_si128(
                plain,
                _mm_or_si128(_mm_or_si128(_mm_adds_epu8(bytes, _mm_set1_epi8(kToTopBit)), lf),
                             _mm_or_si128(cr, tab)));
            if (closer.Tabs) {
                look = _mm_or_si128(look, tab);
            }
            if (closer.LoneCrs) {
                const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1));
                look = _mm_or_si128(look, _mm_andnot_si128(_mm_cmpeq_epi8(after, lf_), cr));
            }
            if constexpr (kHigh) {
                look = _mm_or_si128(look,
                                    _mm_or_si128(bytes, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(127))));
            }
            if constexpr (kMarkers) {
                look = _mm_or_si128(look, _mm_or_si128(_mm_cmpeq_epi8(bytes, first_),
                                                       _mm_cmpeq_epi8(bytes, second_)));
            }
        }
        return _mm_movemask_epi8(plain) != 0xFFFF || _mm_movemask_epi8(look) != 0;
#else
        bool look = false;
        for (std::ptrdiff_t i = 0; i < static_cast<std::ptrdiff_t>(kBlock); ++i) {
            const auto byte = static_cast<unsigned char>(in[i]);
            totals_.Lf += byte == '\n';
            totals_.Cr += byte == '\r';
            totals_.Tab += byte == '\t';
            totals_.CrLf += byte == '\n' && in[i - 1] == '\r';
            look = look || (byte < 32 && byte != '\n' && byte != '\r' && byte != '\t') ||
                   (closer.Tabs && byte == '\t') ||
                   (closer.LoneCrs && byte == '\r' && in[i + 1] != '\n') ||
                   (kHigh && byte >= 127) || (kMarkers && (in[i] == first_ || in[i] == second_));
        }
        return look;
#endif
    }

    // Adds the lanes to `totals` and empties them.
    void AddTo(TLaneTotals& totals) {
#if defined(__SSE2__)
        totals.Lf += Sum(lfs_);
        totals.Cr += Sum(crs_);
        totals.CrLf += Sum(crLfs_);
        totals.Tab += Sum(tabs_);
        lfs_ = crs_ = crLfs_ = tabs_ = _mm_setzero_si128();
#else
        totals.Lf += totals_.Lf;
        totals.Cr += totals_.Cr;
        totals.CrLf += totals_.CrLf;
        totals.Tab += totals_.Tab;
        totals_ = {};
#endif
    }

private:
#if defined(__SSE2__)
    static std::uint64_t Sum(__m128i lanes) {
        const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
        return static_cast<std::uint64_t>(_mm_cvtsi128_si64(sums)) +
               static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
    }

    __m128i lf_;
    __m128i cr_;
    __m128i tab_;
    __m128i first_;
    __m128i second_;
    __m128i lfs_;
    __m128i crs_;
    __m128i crLfs_;
    __m128i tabs_;
#else
    char first_;
    char second_;
    TLaneTotals totals_;
#endif
};

#if defined(KESTRAND_AVX2_BLOCKS)
class TAvx2Lanes {
public:
    // A lane meets a byte of each of a block's two vectors.
    static constexpr int kBlocksPerTally = 255 / 2;
    [[gnu::target("avx2")]] TAvx2Lanes(char first, char second)
        : lf_(_mm256_set1_epi8('\n')), cr_(_mm256_set1_epi8('\r')), tab_(_mm256_set1_epi8('\t')),
          first_(_mm256_set1_epi8(first)), second_(_mm256_set1_epi8(second)),
          lfs_(_mm256_setzero_si256()), crs_(lfs_), crLfs_(lfs_), tabs_(lfs_) {}

    template <bool kMarkers, bool kHigh>
    [[gnu::target("avx2")]] bool Tally(const char* in, TCloserLook closer) {
        // Bytes that are no other control code keep the top bit of `plain` set.
        __m256i plain = _mm256_set1_epi8(-1);
        __m256i look = _mm256_setzero_si256();
        for (std::ptrdiff_t part = 0; part < 2; ++part) {
            const char* at = in + 32 * part;
            const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
            const __m256i lf = _mm256_cmpeq_epi8(bytes, lf_);
            const __m256i cr = _mm256_cmpeq_epi8(bytes, cr_);
            const __m256i tab = _mm256_cmpeq_epi8(bytes, tab_);
            const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at - 1));
            lfs_ = _mm256_sub_epi8(lfs_, lf);
            crs_ = _mm256_sub_epi8(crs_, cr);
            tabs_ = _mm256_sub_epi8(tabs_, tab);
            crLfs_ = _mm256_sub_epi8(crLfs_, _mm256_and_si256(lf, _mm256_cmpeq_epi8(before, cr_)));
            plain = _mm256_and_si256(
                plain,
                _mm256_or_si256(
                    _mm256_or_si256(_mm256_adds_epu8(bytes, _mm256_set1_epi8(kToTopBit)), lf),
                    _mm256_or_si256(cr, tab)));
            if (closer.Tabs) {
                look = _mm256_or_si256(look, tab);
            }
            if (closer.LoneCrs) {
                const __m256i after = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 1));
                look =
                    _mm256_or_si256(look, _mm256_andnot_si256(_mm256_cmpeq_epi8(after, lf_), cr));
            }
            if constexpr (kHigh) {
                look = _mm256_or_si256(
                    look, _mm256_or_si256(bytes, _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(127))));
            }
            if constexpr (kMarkers) {
                look = _mm256_or_si256(look, _mm256_or_si256(_mm256_cmpeq_epi8(bytes, first_),
                                                             _mm256_cmpeq_epi8(bytes, second_)));
            }
        }
        return ~_mm256_movemask_epi8(plain) != 0 || _mm256_movemask_epi8(look) != 0;
    }

    [[gnu::target("avx2")]] void AddTo(TLaneTotals& totals) {
        totals.Lf += Sum(lfs_);
        totals.Cr += Sum(crs_);
        totals.CrLf += Sum(crLfs_);
        totals.Tab += Sum(tabs_);
        lfs_ = crs_ = crLfs_ = tabs_ = _mm256_setzero_si256();
    }

private:
    [[gnu::target("avx2")]] static std::uint64_t Sum(__m256i lanes) {
        const __m256i sums = _mm256_sad_epu8(lanes, _mm256_setzero_si256());
        return static_cast<std::uint64_t>(_mm256_extract_epi64(sums, 0)) +
               static_cast<std::uint64_t>(_mm256_extract_epi64(sums, 1)) +
               static_cast<std::uint64_t>(_mm256_extract_epi64(sums, 2)) +
               static_cast<std::uint64_t>(_mm256_extract_epi64(sums, 3));
    }

    __m256i lf_;
    __m256i cr_;
    __m256i tab_;
    __m256i first_;
    __m256i second_;
    __m256i lfs_;
    __m256i crs_;
    __m256i crLfs_;
    __m256i tabs_;
};
#endif

} // namespace kestrand::blocks
