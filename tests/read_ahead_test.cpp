#include "transcription/file_error.h"
#include "transcription/posix/read_ahead.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>

namespace kestrand::testing {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t kChunkSize = 8;

// The reads a source has made, which a test can wait on rather than poll.
class TReadCount {
public:
    // Counts a read and returns its number, from 0.
    int Add() {
        int number;
        {
            std::lock_guard lock(mutex_);
            number = count_++;
        }
        changed_.notify_all();
        return number;
    }

    int Value() const {
        std::lock_guard lock(mutex_);
        return count_;
    }

    // Whether the count meets `condition` within `patience`; answers as soon as it does.
    bool MeetsWithin(const std::function<bool(int)>& condition,
                     std::chrono::milliseconds patience) const {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, patience, [&] { return condition(count_); });
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    int count_ = 0;
};

// A source of `chunks` numbered chunks ("chunk 0", "chunk 1", …), then either its end or
// `failure` when that is set. Counts the reads made.
struct TNumberedSource {
    int Chunks = 0;
    const char* Failure = nullptr;
    TReadCount Reads{};

    std::size_t Fill(char* buffer, std::size_t size) {
        const int number = Reads.Add();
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
    EXPECT_EQ(source.Reads.Value(), 11) << "no read after the end";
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
    EXPECT_EQ(source.Reads.Value(), 7) << "no read after the failure";
}

// The reader stays a bounded number of chunks ahead, so memory stays constant, and a reader
// left waiting for room is stopped when the caller gives up early.
TEST(ReadAheadTest, ReadsABoundedWayAheadAndStopsWhenTheCallerGivesUp) {
    TNumberedSource source{.Chunks = 1000};
    {
        TReadAhead reader = ReadAheadOf(source);
        EXPECT_EQ(reader.Next(), "chunk 0");
        // The reader fills every buffer it has; a read beyond them would come at once.
        EXPECT_TRUE(source.Reads.MeetsWithin([](int reads) { return reads >= 4; }, 10s));
        EXPECT_FALSE(source.Reads.MeetsWithin([](int reads) { return reads > 5; }, 50ms))
            << source.Reads.Value() << " reads while the caller holds the first chunk";
    }
    EXPECT_LT(source.Reads.Value(), 1000) << "the reader went on to the end";
}

} // namespace
} // namespace kestrand::testing
