#include "transcription/block_instructions.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

// The routines over the plain C++ vectors, which every instruction set must agree with.
namespace kestrand::blocks::portable {
using V = vectors::TPortable;
#include "transcription/block_routines.inl"
} // namespace kestrand::blocks::portable

namespace kestrand::testing {
namespace {

using namespace std::string_literals;

// What the block routines over one instruction set make of a block, which must not depend on
// the instruction set: each is compared with the plain C++ one.
struct TBlockResults {
    blocks::TLineMasks Line;
    blocks::TSummaryMasks Summary;
    blocks::TUtf8Masks Utf8;
    std::string Copied;
    blocks::TCloserLook Closer; // the summary's first look, and what it counted
    blocks::TLineCounts Counts;

    bool operator==(const TBlockResults&) const = default;
};

// What the first look is told to look at closer (TFirstLook::LookAt).
struct TLooks {
    bool Others;
    bool Tabs;
    bool LoneCrs;
};

// `block` has a readable byte before it and three after it.
template <class TBlocks>
TBlockResults ResultsOf(const char* block, const blocks::TMarkerStarts& markers, TLooks looks) {
    TBlockResults results{TBlocks::LineMasks(block),
                          TBlocks::SummaryMasks(block),
                          TBlocks::Utf8Masks(block),
                          std::string(blocks::kBlock, ' '),
                          {},
                          {}};
    TBlocks::Copy(results.Copied.data(), block);
    typename TBlocks::template TFirstLook<true, true, true> look(markers);
    look.LookAt(looks.Others, looks.Tabs, looks.LoneCrs);
    results.Closer = look.Look(block);
    look.AddTo(results.Counts);
    return results;
}

// Drawn mostly from the bytes the routines tell apart: line ends, tabs, the markers' bytes, DEL,
// lead and continuation bytes of UTF-8 and those that begin nothing.
std::string DrawBytes(std::mt19937& random, std::size_t size) {
    static const std::string telling = "\n\r\t\x01 <#>\x7f\x80\x90\x9f\xa0\xbf\xc0\xc2\xdf\xe0\xe2"
                                       "\xed\xef\xf0\xf4\xf5\xff\0"s;
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
        const auto pick = random();
        byte = pick % 4 == 0 ? static_cast<char>(pick >> 8) : telling[(pick >> 8) % telling.size()];
    }
    return bytes;
}

// Marker starts drawn from `bytes`, so that they occur in it.
blocks::TMarkerStarts DrawMarkers(std::mt19937& random, const std::string& bytes) {
    blocks::TMarkerStarts markers;
    for (std::size_t i = 0; i < 2; ++i) {
        const std::size_t at = random() % (bytes.size() - 1);
        markers.First[i] = bytes[at];
        markers.Second[i] = bytes[at + 1];
        markers.AnySecond[i] = random() % 4 == 0;
    }
    return markers;
}

template <class TBlocks> void ExpectSameAsPlainCpp(const char* name) {
    std::mt19937 random(20261218);
    for (int round = 0; round < 3000; ++round) {
        const std::string bytes = DrawBytes(random, 1 + blocks::kBlock + 3);
        const blocks::TMarkerStarts markers = DrawMarkers(random, bytes);
        const TLooks looks{random() % 2 == 0, random() % 2 == 0, random() % 2 == 0};
        ASSERT_EQ(ResultsOf<TBlocks>(bytes.data() + 1, markers, looks),
                  ResultsOf<blocks::portable::TBlocks>(bytes.data() + 1, markers, looks))
            << name << ", round " << round;
    }
}

TEST(VectorLayerTest, EveryInstructionSetMakesTheSameOfABlock) {
    ExpectSameAsPlainCpp<blocks::baseline::TBlocks>("baseline");
    if (vectors::WideAvailable()) {
        ExpectSameAsPlainCpp<blocks::wide::TBlocks>("wide");
    }
}

// The plain C++ first look against the bytes themselves: where either marker's first two bytes, or
// the first alone of a marker of one byte, begin.
TEST(VectorLayerTest, MarkerMaskHoldsWhereAMarkerMayBegin) {
    std::mt19937 random(7);
    for (int round = 0; round < 500; ++round) {
        const std::string bytes = DrawBytes(random, blocks::kBlock + 1);
        const blocks::TMarkerStarts markers = DrawMarkers(random, bytes);
        std::uint64_t expected = 0;
        for (std::size_t at = 0; at < blocks::kBlock; ++at) {
            for (std::size_t i = 0; i < 2; ++i) {
                if (bytes[at] == markers.First[i] &&
                    (markers.AnySecond[i] || bytes[at + 1] == markers.Second[i])) {
                    expected |= std::uint64_t{1} << at;
                }
            }
        }
        blocks::portable::TBlocks::TFirstLook<true, false, false> look(markers);
        ASSERT_EQ(look.Look(bytes.data()).Markers, expected) << "round " << round;
    }
}

} // namespace
} // namespace kestrand::testing
