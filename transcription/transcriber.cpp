#include "transcription/transcriber.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kestrand {

namespace {

constexpr std::size_t kBlock = 64;
constexpr std::size_t kShortExpansion = 16;
constexpr char kLineEnd[] = {'\r', '\n'};

bool IsControl(char byte) {
    return static_cast<unsigned char>(byte) < 32;
}

// Copies `parts` pieces of 16 bytes and returns their control mask: bit i is set when in[i] is
// below 32.
template <int parts> std::uint64_t CopyPieces(char* out, const char* in) {
#if defined(__SSE2__)
    const __m128i highestControl = _mm_set1_epi8(31);
    std::uint64_t mask = 0;
    for (int part = 0; part < parts; ++part) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16 * part));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * part), bytes);
        // Unsigned b <= 31 exactly when max(b, 31) == 31.
        const unsigned controls =
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(bytes, highestControl), highestControl));
        mask |= static_cast<std::uint64_t>(controls) << (16 * part);
    }
    return mask;
#else
    std::memcpy(out, in, 16 * parts);
    std::uint64_t mask = 0;
    for (int i = 0; i < 16 * parts; ++i) {
        mask |= static_cast<std::uint64_t>(IsControl(in[i])) << i;
    }
    return mask;
#endif
}

// Copies a block and returns its control mask. The first piece goes alone: in dense binary
// input it nearly always holds a control byte, while text runs on for a whole block.
std::uint64_t CopyBlock(char* out, const char* in) {
    const std::uint64_t mask = CopyPieces<1>(out, in);
    return mask != 0 ? mask : CopyPieces<3>(out + 16, in + 16) << 16;
}

// Short expansions sit in slots of a fixed size and are copied as a whole slot.
char* PutExpansion(char* out, const char* expansion, std::size_t size, std::size_t slot) {
    if (slot == kShortExpansion) {
        std::memcpy(out, expansion, kShortExpansion);
    } else {
        std::memcpy(out, expansion, size);
    }
    return out + size;
}

char* PutLineEnd(char* out) {
    std::memcpy(out, kLineEnd, sizeof kLineEnd);
    return out + sizeof kLineEnd;
}

} // namespace

TTranscriber::TTranscriber(std::string_view before, std::string_view after, TByteSink& sink,
                           std::size_t bufferSize)
    : crMarker_(std::string(before) + "13" + std::string(after)),
      expansionSlot_(std::max(kShortExpansion, before.size() + 2 + after.size())), sink_(sink),
      // Room for the held-back tail and a slice of at least one byte, with as much to spare.
      capacity_(std::max(bufferSize, 2 * (crMarker_.size() + kBlock + 3 * expansionSlot_))),
      buffer_(std::make_unique_for_overwrite<char[]>(capacity_)), out_(buffer_.get()),
      lineStart_(out_) {
    expansions_.resize(expansionSizes_.size() * expansionSlot_);
    for (std::size_t code = 0; code < expansionSizes_.size(); ++code) {
        const std::string expansion =
            std::string(before) + std::to_string(code) + std::string(after);
        std::copy(expansion.begin(), expansion.end(), &expansions_[code * expansionSlot_]);
        expansionSizes_[code] = expansion.size();
    }
}

// The hot loop. The input goes in slices whose output fits in the buffer even if every byte
// is a control byte, so no step inside a slice checks for room. Plain bytes are copied a block
// at a time: a block is stored whole, and the output advances only past the plain bytes before
// its first control byte. The current line's bytes from lineStart on stay in the buffer until
// Drain, which holds back the last crMarker_.size() of them for the cut at the next LF.
void TTranscriber::Feed(std::string_view chunk) {
    const char* in = chunk.data();
    const char* const end = in + chunk.size();
    const char* const bufferEnd = buffer_.get() + capacity_;
    const std::size_t m = crMarker_.size();
    const char* const crMarker = crMarker_.data();
    const char crLast = crMarker[m - 1];
    const std::size_t slot = expansionSlot_;
    const char* const expansions = expansions_.data();
    const std::size_t* const expansionSizes = expansionSizes_.data();
    // A slice of n bytes advances the output by at most n expansions, the plain rest of a block
    // that starts inside it and one more expansion, and then stores up to a slot past that.
    const std::size_t reserve = kBlock + 2 * slot;
    char* out = out_;
    char* lineStart = lineStart_;

    // Takes the control byte at `in`. A CR LF pair goes in one step, as a plain line end: the CR
    // marker would be appended and cut again at once.
    const auto handleControl = [&](bool pairFits) {
        const char byte = *in++;
        if (byte == '\n') {
            if (static_cast<std::size_t>(out - lineStart) >= m && out[-1] == crLast &&
                std::memcmp(out - m, crMarker, m) == 0) {
                out -= m;
            }
            out = lineStart = PutLineEnd(out);
        } else if (byte == '\r' && pairFits && *in == '\n') {
            ++in;
            out = lineStart = PutLineEnd(out);
        } else {
            const auto code = static_cast<unsigned char>(byte);
            out = PutExpansion(out, expansions + code * slot, expansionSizes[code], slot);
        }
    };

    while (in != end) {
        if (static_cast<std::size_t>(bufferEnd - out) < reserve + slot) {
            out_ = out;
            lineStart_ = lineStart;
            Drain();
            out = out_;
            lineStart = lineStart_;
        }
        const std::size_t sliceSize =
            std::min<std::size_t>(end - in, (bufferEnd - out - reserve) / slot);
        const char* const sliceEnd = in + sliceSize;
        // Blocks stop short of the end, so the byte after any block can be read.
        const char* const blockEnd =
            end - in > static_cast<std::ptrdiff_t>(kBlock) ? std::min(sliceEnd, end - kBlock) : in;
        while (in < blockEnd) {
            if (const std::uint64_t mask = CopyBlock(out, in); mask == 0) {
                in += kBlock;
                out += kBlock;
            } else {
                const int plain = std::countr_zero(mask);
                in += plain;
                out += plain;
                handleControl(true);
            }
        }
        while (in < sliceEnd) {
            if (IsControl(*in)) {
                handleControl(end - in >= 2);
            } else {
                *out++ = *in++;
            }
        }
    }
    out_ = out;
    lineStart_ = lineStart;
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

void Transcribe(TInputFile& source, std::string_view before, std::string_view after,
                TByteSink& sink) {
    TTranscriber transcriber(before, after, sink);
    for (auto chunk = source.Read(); !chunk.empty(); chunk = source.Read()) {
        transcriber.Feed(chunk);
    }
    transcriber.Finish();
}

} // namespace kestrand
