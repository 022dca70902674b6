#include "transcription/transcriber.h"

#include "transcription/block_instructions.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace kestrand {

namespace {

using blocks::IsControl;
using blocks::kBlock;
constexpr std::size_t kExpansionPiece = 16;
constexpr char kLineEnd[] = {'\r', '\n'};

// Expansions sit in slots of whole pieces and are copied a piece at a time, padding and all.
char* PutExpansion(char* out, const char* expansion, std::size_t size, std::size_t slot) {
    // The first piece, which holds the expansions of short markers whole, goes without a test.
    std::memcpy(out, expansion, kExpansionPiece);
    for (std::size_t piece = kExpansionPiece; piece < slot; piece += kExpansionPiece) {
        std::memcpy(out + piece, expansion + piece, kExpansionPiece);
    }
    return out + size;
}

// Compared byte by byte from the end: a mismatch nearly always shows at the last byte, and the
// loop calls nothing, so the hot loop keeps its registers.
bool EndsWith(const char* end, std::size_t length, const char* tail, std::size_t size) {
    if (length < size || end[-1] != tail[size - 1]) {
        return false;
    }
    for (std::size_t i = 2; i <= size; ++i) {
        if (end[-static_cast<std::ptrdiff_t>(i)] != tail[size - i]) {
            return false;
        }
    }
    return true;
}

char* PutLineEnd(char* out) {
    std::memcpy(out, kLineEnd, sizeof kLineEnd);
    return out + sizeof kLineEnd;
}

} // namespace

TTranscriber::TTranscriber(std::string_view before, std::string_view after, TByteSink& sink,
                           std::size_t bufferSize, TVectorWidth width)
    : feed_(width == TVectorWidth::Widest && vectors::WideAvailable()
                ? &TTranscriber::FeedWidest
                : &TTranscriber::FeedBaseline),
      crMarker_(std::string(before) + "13" + std::string(after)),
      expansionSlot_((before.size() + 2 + after.size() + kExpansionPiece - 1) / kExpansionPiece *
                     kExpansionPiece),
      sink_(sink),
      // Half of it holds the held-back tail and a slice of at least one byte, so that draining
      // at half full always leaves room to go on.
      capacity_(std::max(bufferSize, 2 * (crMarker_.size() + kBlock + 3 * expansionSlot_))),
      buffer_(MakePageBuffer(capacity_)), out_(buffer_.get()), lineStart_(out_) {
    expansions_.resize(expansionSizes_.size() * expansionSlot_);
    for (std::size_t code = 0; code < expansionSizes_.size(); ++code) {
        const std::string expansion =
            std::string(before) + std::to_string(code) + std::string(after);
        std::copy(expansion.begin(), expansion.end(), &expansions_[code * expansionSlot_]);
        expansionSizes_[code] = expansion.size();
    }
}

// The hot loop. The input goes in slices whose output fits in the buffer even if every byte
// is a control byte, so no step inside a slice checks for room. Each block of input is scanned
// once and its control bytes are taken in order from the mask; the plain bytes before each are
// copied as a whole block, with the output advanced only past them. A CR LF pair is the line
// end the output wants, so it is copied with the plain bytes; only where the current line
// starts is noted as the copy passes it. No block's address depends on the bytes, so the scan
// of the next block need not wait for this one's control bytes. The current line's bytes from
// lineStart on stay in the buffer until Drain, which holds back the last crMarker_.size() of
// them for the cut at the next LF.
template <class TBlocks, bool kCount> void TTranscriber::FeedBlocks(std::string_view chunk) {
    const char* in = chunk.data();
    const char* const end = in + chunk.size();
    const char* const bufferEnd = buffer_.get() + capacity_;
    const std::size_t m = crMarker_.size();
    const char* const crMarker = crMarker_.data();
    const std::size_t slot = expansionSlot_;
    const char* const expansions = expansions_.data();
    const std::size_t* const expansionSizes = expansionSizes_.data();
    // Stores reach at most a block or a slot past the output's end.
    const std::size_t reserve = kBlock + slot;
    char* out = out_;
    char* lineStart = lineStart_;

    // Takes the control byte at `at` and returns where the plain bytes after it start. A CR
    // whose LF is within reach (`lfInReach`) goes with it in one step, as a plain line end: the
    // CR marker would be appended and cut again at once.
    const auto handleControl = [&](const char* at, bool lfInReach) {
        const char byte = *at;
        if (byte == '\n') {
            if (EndsWith(out, static_cast<std::size_t>(out - lineStart), crMarker, m)) {
                out -= m;
            }
            out = lineStart = PutLineEnd(out);
            if constexpr (kCount) {
                ++lfs_;
            }
        } else if (byte == '\r' && lfInReach && at[1] == '\n') {
            out = lineStart = PutLineEnd(out);
            if constexpr (kCount) {
                ++crLfs_;
            }
            return at + 2;
        } else {
            const auto code = static_cast<unsigned char>(byte);
            if constexpr (kCount) {
                ++codeCounts_[code];
            }
            out = PutExpansion(out, expansions + code * slot, expansionSizes[code], slot);
        }
        return at + 1;
    };

    while (in != end) {
        // Draining at half the buffer keeps the slices long.
        if (static_cast<std::size_t>(bufferEnd - out) < capacity_ / 2) {
            out_ = out;
            lineStart_ = lineStart;
            Drain();
            out = out_;
            lineStart = lineStart_;
        }
        const std::size_t sliceSize =
            std::min(static_cast<std::size_t>(end - in),
                     (static_cast<std::size_t>(bufferEnd - out) - reserve) / slot);
        const char* const sliceEnd = in + sliceSize;
        // Whole blocks inside the slice, each followed by a block of input: the plain bytes
        // after a block's last control byte are copied a whole block at a time, and a pair's
        // LF can be told from the byte after the block.
        const std::ptrdiff_t blockSpan = std::min(static_cast<std::ptrdiff_t>(sliceSize),
                                                  end - in - static_cast<std::ptrdiff_t>(kBlock));
        const char* const blocksEnd =
            in + static_cast<std::size_t>(std::max<std::ptrdiff_t>(blockSpan, 0)) / kBlock * kBlock;
        // Bit 0 set when the last block ended with a pair's CR, whose LF begins this one.
        std::uint64_t lfOfLastBlock = 0;
        for (; in < blocksEnd; in += kBlock) {
            const blocks::TLineMasks masks = TBlocks::LineMasks(in);
            if constexpr (kCount) {
                crLfs_ += TBlocks::Count(masks.CrLf); // each with its LF, in the chunk
            }
            // The LFs of the pairs: each ends a line, and is taken as a plain byte.
            std::uint64_t lineEnds = masks.CrLf << 1 | lfOfLastBlock;
            lfOfLastBlock = masks.CrLf >> 63;
            const char* plain = in;
            for (std::uint64_t mask = masks.Control & ~(masks.CrLf | lineEnds); mask != 0;
                 mask &= mask - 1) {
                const unsigned bit = static_cast<unsigned>(std::countr_zero(mask));
                const char* const at = in + bit;
                TBlocks::Copy(out, plain);
                out += at - plain;
                // The line begins after the last pair the copy has passed; most blocks with
                // control bytes in them hold no pair.
                if (lineEnds != 0) {
                    const std::uint64_t passed = lineEnds & ((mask & -mask) - 1);
                    if (passed != 0) {
                        lineStart = out - (bit - static_cast<unsigned>(std::bit_width(passed)));
                    }
                    lineEnds &= ~passed;
                }
                // Within the block a CR is alone: a pair's is no control byte here.
                plain = handleControl(at, false);
            }
            TBlocks::Copy(out, plain);
            out += in + kBlock - plain;
            if (lineEnds != 0) {
                lineStart = out - (kBlock - static_cast<unsigned>(std::bit_width(lineEnds)));
            }
        }
        if (lfOfLastBlock != 0) {
            // The LF of a pair whose CR ended the last block; the slice's room has a byte for it.
            *out++ = *in++;
            lineStart = out;
        }
        while (in < sliceEnd) {
            if (IsControl(*in)) {
                in = handleControl(in, end - in >= 2);
            } else {
                *out++ = *in++;
            }
        }
    }
    out_ = out;
    lineStart_ = lineStart;
}

void TTranscriber::CountCodes() {
    counting_ = true;
}

void TTranscriber::Feed(std::string_view chunk) {
    if (chunk.empty()) {
        return;
    }
    // The CR that ended the last chunk was marked, and this chunk's LF cuts the marker again:
    // a pair after all, whose CR is taken back before a later one may be the first.
    const bool paired = counting_ && endedWithCr_ && chunk.front() == '\n';
    if (paired && --codeCounts_['\r'] == 0) {
        firstPlaces_['\r'] = {};
    }
    std::array<std::uint64_t, 32> countsBefore{};
    if (counting_) {
        countsBefore = codeCounts_;
    }
    (this->*feed_)(chunk);
    if (paired) { // and its LF, taken as one alone
        --lfs_;
        ++crLfs_;
    }
    endedWithCr_ = chunk.back() == '\r';
    if (counting_) {
        PlaceFirstCodes(chunk, countsBefore);
    }
    offset_ += chunk.size();
}

// The codes first met in the chunk, placed once it has been taken, so that the hot loop only
// counts: each is found again, and the chunk's LFs before it are counted, unless it is on the
// chunk's last line, whose number is known.
void TTranscriber::PlaceFirstCodes(std::string_view chunk,
                                   const std::array<std::uint64_t, 32>& countsBefore) {
    const std::size_t lastLf = chunk.rfind('\n');
    const std::uint64_t lastLineStart =
        lastLf == std::string_view::npos ? lineStartOffset_ : offset_ + lastLf + 1;
    bool unmet = false;
    for (unsigned code = 0; code < codeCounts_.size(); ++code) {
        unmet = unmet || (code != '\n' && codeCounts_[code] == 0);
        if (countsBefore[code] != 0 || codeCounts_[code] == 0) {
            continue;
        }
        std::size_t at = 0;
        if (code == '\r' && chunk.back() == '\r' && codeCounts_[code] == 1) {
            // The chunk's last CR is counted until the next chunk tells whether an LF follows;
            // here it is the only one, and the pairs before it need no search.
            at = chunk.size() - 1;
        } else {
            // A CR before an LF in the chunk is a pair's, and no code.
            at = chunk.find(static_cast<char>(code));
            while (code == '\r' && at != std::string_view::npos && at + 1 < chunk.size() &&
                   chunk[at + 1] == '\n') {
                at = chunk.find('\r', at + 2);
            }
        }
        if (lastLf == std::string_view::npos || at > lastLf) {
            firstPlaces_[code] = {crLfs_ + lfs_ + 1, offset_ + at - lastLineStart + 1};
            continue;
        }
        const std::string_view before = chunk.substr(0, at);
        const std::size_t lf = before.rfind('\n');
        const std::uint64_t lineStart =
            lf == std::string_view::npos ? lineStartOffset_ : offset_ + lf + 1;
        firstPlaces_[code] = {linesBefore_ +
                                  static_cast<std::uint64_t>(std::ranges::count(before, '\n')) + 1,
                              offset_ + at - lineStart + 1};
    }
    linesBefore_ = crLfs_ + lfs_;
    // Where the chunk's last line starts, which a later code's place needs while one is unmet.
    if (unmet && lastLf != std::string_view::npos) {
        lineStartOffset_ = lastLineStart;
    }
}

TMarkedCodes TTranscriber::Marked() const {
    TMarkedCodes marked{{}, crLfs_, lfs_};
    for (std::size_t code = 0; code < codeCounts_.size(); ++code) {
        marked.Codes[code] = {codeCounts_[code], firstPlaces_[code]};
    }
    return marked;
}

void TTranscriber::FeedBaseline(std::string_view chunk) {
    counting_ ? FeedBlocks<blocks::baseline::TBlocks, true>(chunk)
              : FeedBlocks<blocks::baseline::TBlocks, false>(chunk);
}

// Flattened, so that the wide block routines are inlined into the loop.
[[KESTRAND_WIDE_TARGET gnu::flatten]] void TTranscriber::FeedWidest(std::string_view chunk) {
    counting_ ? FeedBlocks<blocks::wide::TBlocks, true>(chunk)
              : FeedBlocks<blocks::wide::TBlocks, false>(chunk);
}

void TTranscriber::Finish() {
    if (out_ != lineStart_) {
        out_ = PutLineEnd(out_);
    }
    sink_.Write({buffer_.get(), static_cast<std::size_t>(out_ - buffer_.get())});
    out_ = lineStart_ = buffer_.get();
}

// Hands everything to the sink but the current line's last crMarker_.size() bytes, which the
// next LF may still cut.
void TTranscriber::Drain() {
    const std::size_t held =
        std::min(static_cast<std::size_t>(out_ - lineStart_), crMarker_.size());
    char* const start = buffer_.get();
    sink_.Write({start, static_cast<std::size_t>(out_ - held - start)});
    std::memmove(start, out_ - held, held);
    out_ = start + held;
    lineStart_ = start;
}

} // namespace kestrand
