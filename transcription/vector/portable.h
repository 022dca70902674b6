#pragma once

// Plain C++ for processors whose vector instructions the core does not use: sixteen bytes at a
// time in an array, which the compiler may turn into its own vector code. Independent of the
// byte order. Part of the vector layer (vectors.h).

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kestrand::vectors {

struct TPortable {
    static constexpr std::size_t kWidth = 16;
    struct TBytes {
        std::array<std::uint8_t, kWidth> Byte;
    };

    static TBytes Load(const char* at) {
        TBytes bytes;
        std::memcpy(bytes.Byte.data(), at, kWidth);
        return bytes;
    }
    static void Store(char* at, const TBytes& bytes) { std::memcpy(at, bytes.Byte.data(), kWidth); }
    static TBytes Splat(char byte) {
        TBytes bytes;
        bytes.Byte.fill(static_cast<std::uint8_t>(byte));
        return bytes;
    }
    static TBytes Zero() { return Splat(0); }

    // All ones where the bytes are equal, else zero.
    static TBytes Equal(const TBytes& a, const TBytes& b) {
        return Each(a, b, [](std::uint8_t x, std::uint8_t y) { return x == y ? 0xFF : 0; });
    }
    // All ones where a's byte is below b's, both taken as signed (0x80 to 0xFF below 0).
    static TBytes Less(const TBytes& a, const TBytes& b) {
        return Each(a, b, [](std::uint8_t x, std::uint8_t y) {
            return static_cast<std::int8_t>(x) < static_cast<std::int8_t>(y) ? 0xFF : 0;
        });
    }
    // The sums, as unsigned bytes, held at 255.
    static TBytes AddSaturating(const TBytes& a, const TBytes& b) {
        return Each(a, b,
                    [](std::uint8_t x, std::uint8_t y) { return x + y > 0xFF ? 0xFF : x + y; });
    }
    // The differences, as unsigned bytes, wrapping around.
    static TBytes Subtract(const TBytes& a, const TBytes& b) {
        return Each(a, b, [](std::uint8_t x, std::uint8_t y) { return x - y; });
    }
    static TBytes Or(const TBytes& a, const TBytes& b) {
        return Each(a, b, [](std::uint8_t x, std::uint8_t y) { return x | y; });
    }
    static TBytes And(const TBytes& a, const TBytes& b) {
        return Each(a, b, [](std::uint8_t x, std::uint8_t y) { return x & y; });
    }
    // a and not b.
    static TBytes AndNot(const TBytes& a, const TBytes& b) {
        return Each(a, b, [](std::uint8_t x, std::uint8_t y) { return x & ~y; });
    }

    // The sum of the bytes, as unsigned.
    static std::uint64_t Sum(const TBytes& bytes) {
        std::uint64_t sum = 0;
        for (const std::uint8_t byte : bytes.Byte) {
            sum += byte;
        }
        return sum;
    }
    // The top bit of each byte of a 64-byte block, bit i for byte i.
    static std::uint64_t TopBits(const TBytes (&parts)[64 / kWidth]) {
        std::uint64_t bits = 0;
        for (std::size_t i = 0; i < 64; ++i) {
            bits |= static_cast<std::uint64_t>(parts[i / kWidth].Byte[i % kWidth] >> 7) << i;
        }
        return bits;
    }
    static unsigned Count(std::uint64_t bits) { return static_cast<unsigned>(std::popcount(bits)); }

private:
    template <class TOperation>
    static TBytes Each(const TBytes& a, const TBytes& b, TOperation operation) {
        TBytes result;
        for (std::size_t i = 0; i < kWidth; ++i) {
            result.Byte[i] = static_cast<std::uint8_t>(operation(a.Byte[i], b.Byte[i]));
        }
        return result;
    }
};

} // namespace kestrand::vectors
