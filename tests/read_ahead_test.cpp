#include "transcription/file_error.h"
#include "transcription/read_ahead.h"

#include <atomic>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kestrand::testing {
namespace {

constexpr std::size_t kChunkSize = 8;

// A source of `chunks` numbered chunks ("chunk 0", "chunk 1", …), then either its end or
// `failure` when that is set. Counts the reads made.
struct TNumberedSource {
    int Chunks = 0;
    const char* Failure = nullptr;
    std::atomic<int> Reads = 0;

    std::size_t Fill(char* buffer, std::size_t size) {
        const int number = Reads++;
        if (number == Chunks) {
            if (Failure != nullptr) {
                throw TFileError(Failure);
            }
            return 0;
        }
        const std::string text = "chunk " + std::to_string(number);
        EXPECT_LE(text.size(), size);
        std::memcpy(buffer, text.data(), text.size());
        return text.size();
    }
};

TReadAhead ReadAheadOf(TNumberedSource& source) {
    return TReadAhead(
        [&source](char* buffer, std::size_t size) { return source.Fill(buffer, size); },
        kChunkSize);
}

std::vector<std::string> ChunksUntilTheEnd(TReadAhead& reader) {
    std::vector<std::string> chunks;
    for (auto chunk = reader.Next(); !chunk.empty(); chunk = reader.Next()) {
        chunks.emplace_back(chunk);
    }
    return chunks;
}

TEST(ReadAheadTest, HandsOverEveryChunkInOrderAndThenKeepsAnsweringTheEnd) {
    TNumberedSource source{.Chunks = 10};
    TReadAhead reader = ReadAheadOf(source);
    EXPECT_EQ(ChunksUntilTheEnd(reader),
              (std::vector<std::string>{"chunk 0", "chunk 1", "chunk 2", "chunk 3", "chunk 4",
                                        "chunk 5", "chunk 6", "chunk 7", "chunk 8", "chunk 9"}));
    EXPECT_TRUE(reader.Next().empty());
    EXPECT_EQ(source.Reads, 11) << "no read after the end";
}

TEST(ReadAheadTest, RaisesAFailureAfterTheChunksReadBeforeItAndAgainWhenAsked) {
    TNumberedSource source{.Chunks = 6, .Failure = "Read beyond end of file"};
    TReadAhead reader = ReadAheadOf(source);
    for (int number = 0; number < 6; ++number) {
        EXPECT_EQ(reader.Next(), "chunk " + std::to_string(number));
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            reader.Next();
            ADD_FAILURE() << "no failure raised";
        } catch (const TFileError& failure) {
            EXPECT_STREQ(failure.what(), "Read beyond end of file");
        }
    }
    EXPECT_EQ(source.Reads, 7) << "no read after the failure";
}

// The reader stays a bounded number of chunks ahead, so memory stays constant, and a reader
// left waiting for room is stopped when the caller gives up early.
TEST(ReadAheadTest, ReadsABoundedWayAheadAndStopsWhenTheCallerGivesUp) {
    TNumberedSource source{.Chunks = 1000};
    {
        TReadAhead reader = ReadAheadOf(source);
        EXPECT_EQ(reader.Next(), "chunk 0");
        // Give the reader time to fill every buffer it has.
        for (int wait = 0; wait < 200 && source.Reads < 4; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_LE(source.Reads, 5);
    }
    const int readsWhenStopped = source.Reads;
    EXPECT_LT(readsWhenStopped, 1000);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(source.Reads, readsWhenStopped) << "read after the reader was destroyed";
}

} // namespace
} // namespace kestrand::testing
