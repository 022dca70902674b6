#include "scratch_folder.h"
#include "transcription/input_file.h"
#include "transcription/page_buffer.h"
#include "transcription/transcriber.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kestrand::testing {
namespace {

bool StartsAPage(const void* bytes) {
    return reinterpret_cast<std::uintptr_t>(bytes) % PageSize() == 0;
}

TEST(PageBufferTest, StartsAPageAndHoldsEveryByteAskedFor) {
    EXPECT_TRUE(std::has_single_bit(PageSize()));
    EXPECT_GE(PageSize(), 4096u);
    EXPECT_EQ(kLargestPageSize % PageSize(), 0u);
    // Several at once, of sizes the allocator would otherwise place 16 bytes into a page.
    std::vector<TPageBuffer> buffers;
    for (const std::size_t size : {std::size_t{1}, PageSize() - 1, PageSize(), PageSize() + 1,
                                   std::size_t{256} * 1024, std::size_t{256} * 1024 + 3}) {
        buffers.push_back(MakePageBuffer(size));
        EXPECT_TRUE(StartsAPage(buffers.back().get())) << size << " bytes";
        // Its first and last bytes are its own (AddressSanitizer would say otherwise).
        buffers.back()[0] = 'a';
        buffers.back()[size - 1] = 'z';
    }
}

// Remembers where each write started.
class TWriteStarts final : public TByteSink {
public:
    void Write(std::string_view bytes) override {
        if (!bytes.empty()) {
            Starts.push_back(bytes.data());
        }
    }
    std::vector<const char*> Starts;
};

TEST(PageBufferTest, TheTranscriberWritesFromTheStartOfAPage) {
    TWriteStarts sink;
    // A small buffer, so that it is drained many times and its held-back tail moved to the front.
    TTranscriber transcriber("<#", "#>", sink, 4096);
    const std::string text = "a line\twith a tab\r\n";
    for (int i = 0; i < 2000; ++i) {
        transcriber.Feed(text);
    }
    transcriber.Finish();
    ASSERT_GT(sink.Starts.size(), 2u);
    for (const char* start : sink.Starts) {
        EXPECT_TRUE(StartsAPage(start));
    }
}

// Read on the caller's thread, and read ahead on a second one (from kReadAheadFrom on).
TEST(PageBufferTest, EveryChunkOfTheInputIsReadIntoTheStartOfAPage) {
    TScratchFolder scratch;
    for (const std::uint64_t size : {std::uint64_t{3} * TInputFile::kBufferSize + 5,
                                     TInputFile::kReadAheadFrom + TInputFile::kBufferSize}) {
        WriteFile("in.bin", std::string(size, 'x'));
        TInputFile input("in.bin");
        std::uint64_t read = 0;
        for (auto chunk = input.Read(); !chunk.empty(); chunk = input.Read()) {
            EXPECT_TRUE(StartsAPage(chunk.data())) << "at byte " << read << " of " << size;
            read += chunk.size();
        }
        EXPECT_EQ(read, size);
        input.Close();
    }
}

} // namespace
} // namespace kestrand::testing
