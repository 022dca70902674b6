#pragma once

// How the transcriber scans a block of input for control bytes and copies it, and how the input
// summary sorts a block's bytes, written once over the vector layer: `V` is one of its
// instruction sets (vectors.h). Internal to the core.

#include "transcription/vectors/vectors.h"

#include <cstddef>
#include <cstdint>

namespace kestrand::blocks {

constexpr std::size_t kBlock = 64;

// Adding 96 with saturation sets a byte's top bit exactly when the byte is 32 or more, so the
// top bits of the sums are the plain bytes.
constexpr char kToTopBit = 96;

inline bool IsControl(char byte) {
    return static_cast<unsigned char>(byte) < 32;
}

// A block as the vectors of an instruction set.
template <class V> struct TParts {
    static constexpr std::size_t kCount = kBlock / V::kWidth;
    typename V::TBytes Part[kCount];
};

// The routines over the layer are inlined where they are used, so that they take the
// instruction set of the function that uses them (KESTRAND_WIDE_TARGET, flattened, or the
// layer's Run) and no vector crosses a call.
#define KESTRAND_INLINE gnu::always_inline

// The bytes of a block that the transcriber looks at, a bit per byte (bit i for the block's
// byte i). Made from the block and the byte after it, which must be readable.
struct TLineMasks {
    std::uint64_t Control = 0;
    std::uint64_t CrLf = 0; // the CR of a CR LF pair

    bool operator==(const TLineMasks&) const = default;
};

// The bytes of a block that the input summary looks at, a bit each as in TLineMasks.
struct TSummaryMasks {
    std::uint64_t Control = 0;
    std::uint64_t Lf = 0;
    std::uint64_t Cr = 0;
    std::uint64_t Tab = 0;
    std::uint64_t Marker = 0; // either of the two bytes asked for
    std::uint64_t High = 0;   // 127 and up

    bool operator==(const TSummaryMasks&) const = default;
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

    bool operator==(const TUtf8Masks&) const = default;
};

template <class V> [[KESTRAND_INLINE]] inline TLineMasks LineMasks(const char* in) {
    const auto toTopBit = V::Splat(kToTopBit);
    const auto cr = V::Splat('\r');
    const auto lf = V::Splat('\n');
    TParts<V> plain;
    TParts<V> crLf;
    for (std::size_t part = 0; part < TParts<V>::kCount; ++part) {
        const char* const at = in + V::kWidth * part;
        const auto bytes = V::Load(at);
        plain.Part[part] = V::AddSaturating(bytes, toTopBit);
        crLf.Part[part] = V::And(V::Equal(bytes, cr), V::Equal(V::Load(at + 1), lf));
    }
    return {~V::TopBits(plain.Part), V::TopBits(crLf.Part)};
}

template <class V> [[KESTRAND_INLINE]] inline void Copy(char* out, const char* in) {
    for (std::size_t part = 0; part < kBlock / V::kWidth; ++part) {
        V::Store(out + V::kWidth * part, V::Load(in + V::kWidth * part));
    }
}

// The masks of a block; Marker and High stay empty unless asked for.
template <class V, bool kMarkers, bool kHigh>
[[KESTRAND_INLINE]] inline TSummaryMasks SummaryMasks(const char* in, char first, char second) {
    const auto toTopBit = V::Splat(kToTopBit);
    TParts<V> plain;
    TParts<V> lf;
    TParts<V> cr;
    TParts<V> tab;
    TParts<V> marker;
    TParts<V> high;
    for (std::size_t part = 0; part < TParts<V>::kCount; ++part) {
        const auto bytes = V::Load(in + V::kWidth * part);
        plain.Part[part] = V::AddSaturating(bytes, toTopBit);
        lf.Part[part] = V::Equal(bytes, V::Splat('\n'));
        cr.Part[part] = V::Equal(bytes, V::Splat('\r'));
        tab.Part[part] = V::Equal(bytes, V::Splat('\t'));
        if constexpr (kMarkers) {
            marker.Part[part] =
                V::Or(V::Equal(bytes, V::Splat(first)), V::Equal(bytes, V::Splat(second)));
        }
        if constexpr (kHigh) {
            high.Part[part] = V::Or(bytes, V::Equal(bytes, V::Splat(127)));
        }
    }
    TSummaryMasks masks;
    masks.Control = ~V::TopBits(plain.Part);
    masks.Lf = V::TopBits(lf.Part);
    masks.Cr = V::TopBits(cr.Part);
    masks.Tab = V::TopBits(tab.Part);
    if constexpr (kMarkers) {
        masks.Marker = V::TopBits(marker.Part);
    }
    if constexpr (kHigh) {
        masks.High = V::TopBits(high.Part);
    }
    return masks;
}

template <class V> [[KESTRAND_INLINE]] inline typename V::TBytes Byte(int value) {
    return V::Splat(static_cast<char>(value));
}
template <class V>
[[KESTRAND_INLINE]] inline typename V::TBytes Equals(typename V::TBytes bytes, int value) {
    return V::Equal(bytes, Byte<V>(value));
}
// Compared as signed, the bytes from 0x80 up are the smallest.
template <class V>
[[KESTRAND_INLINE]] inline typename V::TBytes Within(typename V::TBytes bytes, int low, int high) {
    return V::And(V::Less(Byte<V>(low - 1), bytes), V::Less(bytes, Byte<V>(high + 1)));
}
// A continuation byte, 0x80 to 0xBF.
template <class V>
[[KESTRAND_INLINE]] inline typename V::TBytes Continues(typename V::TBytes bytes) {
    return V::Less(bytes, Byte<V>(0xC0));
}

template <class V> [[KESTRAND_INLINE]] inline TUtf8Masks Utf8Masks(const char* in) {
    TParts<V> high;
    TParts<V> starts;
    TParts<V> longer;
    TParts<V> longest;
    TParts<V> watched;
    for (std::size_t part = 0; part < TParts<V>::kCount; ++part) {
        const char* const at = in + V::kWidth * part;
        const auto bytes = V::Load(at);
        const auto second = V::Load(at + 1);
        const auto once = Continues<V>(second);
        const auto twice = V::And(once, Continues<V>(V::Load(at + 2)));
        const auto thrice = V::And(twice, Continues<V>(V::Load(at + 3)));
        // After E0, ED, F0 and F4 the second byte's range is narrower: no overlong forms,
        // surrogates or code points past U+10FFFF.
        const auto below90 = V::Less(second, Byte<V>(0x90));
        const auto belowA0 = V::Less(second, Byte<V>(0xA0));
        const auto narrower = V::Or(V::Or(V::And(Equals<V>(bytes, 0xE0), belowA0),
                                          V::AndNot(Equals<V>(bytes, 0xED), belowA0)),
                                    V::Or(V::And(Equals<V>(bytes, 0xF0), below90),
                                          V::AndNot(Equals<V>(bytes, 0xF4), below90)));
        const auto two = V::And(Within<V>(bytes, 0xC2, 0xDF), once);
        const auto three = V::AndNot(V::And(Within<V>(bytes, 0xE0, 0xEF), twice), narrower);
        const auto four = V::AndNot(V::And(Within<V>(bytes, 0xF0, 0xF4), thrice), narrower);
        high.Part[part] = bytes;
        longer.Part[part] = V::Or(three, four);
        longest.Part[part] = four;
        starts.Part[part] = V::Or(two, longer.Part[part]);
        watched.Part[part] =
            V::And(starts.Part[part], V::Or(V::Or(Equals<V>(bytes, 0xC2), Equals<V>(bytes, 0xE2)),
                                            Equals<V>(bytes, 0xEF)));
    }
    return {V::TopBits(high.Part), V::TopBits(starts.Part), V::TopBits(longer.Part),
            V::TopBits(longest.Part), V::TopBits(watched.Part)};
}

} // namespace kestrand::blocks
