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

    bool operator==(const TBlockResults&) const = default;
};

// `block` has a readable byte before it and three after it.
template <class TBlocks> TBlockResults ResultsOf(const char* block, char first, char second) {
    TBlockResults results{TBlocks::LineMasks(block),
                          TBlocks::template SummaryMasks<true, true>(block, first, second),
                          TBlocks::Utf8Masks(block), std::string(blocks::kBlock, ' ')};
    TBlocks::Copy(results.Copied.data(), block);
    return results;
}

// The lanes' totals and closer looks over the blocks of `bytes`, added up as often as the lanes
// ask; `bytes` has a readable byte before its first block and after its last.
template <class TBlocks>
std::pair<blocks::TLaneTotals, std::vector<bool>> LanesOf(const std::string& bytes, char first,
                                                          char second) {
    typename TBlocks::TLanes lanes(first, second);
    blocks::TLaneTotals totals;
    std::vector<bool> looks;
    int counted = 0;
    for (std::size_t at = 1; at + blocks::kBlock < bytes.size(); at += blocks::kBlock) {
        looks.push_back(lanes.template Tally<true, true>(bytes.data() + at, {true, true}));
        if (++counted == TBlocks::TLanes::kBlocksPerTally) {
            lanes.AddTo(totals);
            counted = 0;
        }
    }
    lanes.AddTo(totals);
    return {totals, looks};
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

template <class TBlocks> void ExpectSameAsPlainCpp(const char* name) {
    std::mt19937 random(20261218);
    for (int round = 0; round < 3000; ++round) {
        const std::string bytes = DrawBytes(random, 1 + blocks::kBlock + 3);
        const char first = bytes[random() % bytes.size()];
        const char second = bytes[random() % bytes.size()];
        ASSERT_EQ(ResultsOf<TBlocks>(bytes.data() + 1, first, second),
                  ResultsOf<blocks::portable::TBlocks>(bytes.data() + 1, first, second))
            << name << ", round " << round;
    }
    // Long runs of what the lanes count put many counts into the same lane.
    for (const std::string& run : {std::string(20000, '\n'), std::string(20000, '\t'),
                                   std::string(20000, '\r'), DrawBytes(random, 20000)}) {
        EXPECT_EQ(LanesOf<TBlocks>(run, '<', '#'),
                  LanesOf<blocks::portable::TBlocks>(run, '<', '#'))
            << name;
    }
}

TEST(VectorLayerTest, EveryInstructionSetMakesTheSameOfABlock) {
    ExpectSameAsPlainCpp<blocks::baseline::TBlocks>("baseline");
    if (vectors::WideAvailable()) {
        ExpectSameAsPlainCpp<blocks::wide::TBlocks>("wide");
    }
}

// The plain C++ lanes against a count of their own.
TEST(VectorLayerTest, LanesCountLineEndsAndTabs) {
    const std::string bytes = " " + std::string(300, '\n') + "a\r\nb\tc\r\r\n" +
                              std::string(100, '\t') + std::string(200, 'x') + " ";
    const auto [totals, looks] = LanesOf<blocks::portable::TBlocks>(bytes, '<', '#');
    std::size_t counted = 1 + (bytes.size() - 2) / blocks::kBlock * blocks::kBlock;
    const std::string scanned = bytes.substr(1, counted - 1);
    const auto count = [&](char byte) {
        return static_cast<std::uint64_t>(std::count(scanned.begin(), scanned.end(), byte));
    };
    EXPECT_EQ(totals, (blocks::TLaneTotals{count('\n'), count('\r'), 2, count('\t')}));
}

} // namespace
} // namespace kestrand::testing
