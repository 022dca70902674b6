#include "transcription/transcriber.h"

#include <algorithm>
#include <cstring>

namespace kestrand {

namespace {

constexpr char kLineFeed = '\n';
constexpr char kLineEnd[] = {'\r', '\n'};

bool IsControl(char byte) {
    return static_cast<unsigned char>(byte) < 32;
}

} // namespace

TTranscriber::TTranscriber(std::string_view before, std::string_view after, TByteSink& sink,
                           std::size_t bufferSize)
    : crMarker_(std::string(before) + "13" + std::string(after)), sink_(sink),
      // Room for the held-back tail plus at least as much again, so a drain always frees space.
      capacity_(std::max(bufferSize, 2 * crMarker_.size() + sizeof kLineEnd)),
      buffer_(std::make_unique<char[]>(capacity_)) {
    for (std::size_t code = 0; code < expansions_.size(); ++code) {
        expansions_[code] = std::string(before) + std::to_string(code) + std::string(after);
    }
}

void TTranscriber::Feed(std::string_view chunk) {
    const char* next = chunk.data();
    const char* const end = next + chunk.size();
    while (next != end) {
        const char* const control = std::find_if(next, end, IsControl);
        AppendToLine(next, control - next);
        if (control == end) {
            break;
        }
        if (*control == kLineFeed) {
            EndLine();
        } else {
            const std::string& expansion = expansions_[static_cast<unsigned char>(*control)];
            AppendToLine(expansion.data(), expansion.size());
        }
        next = control + 1;
    }
}

void TTranscriber::Finish() {
    if (lineBytes_ > 0) {
        PutLineEnd();
    }
    sink_.Write({buffer_.get(), used_});
    used_ = 0;
}

void TTranscriber::AppendToLine(const char* bytes, std::size_t size) {
    while (size > 0) {
        MakeRoom(1);
        const std::size_t piece = std::min(size, capacity_ - used_);
        std::memcpy(buffer_.get() + used_, bytes, piece);
        used_ += piece;
        lineBytes_ += piece;
        bytes += piece;
        size -= piece;
    }
}

void TTranscriber::EndLine() {
    const std::size_t m = crMarker_.size();
    if (lineBytes_ >= m && std::memcmp(buffer_.get() + used_ - m, crMarker_.data(), m) == 0) {
        used_ -= m;
    }
    PutLineEnd();
}

void TTranscriber::PutLineEnd() {
    lineBytes_ = 0;
    MakeRoom(sizeof kLineEnd);
    std::memcpy(buffer_.get() + used_, kLineEnd, sizeof kLineEnd);
    used_ += sizeof kLineEnd;
}

// Writes out everything but the current line's last crMarker_.size() bytes, which the next LF
// may still cut, when fewer than `size` bytes are free.
void TTranscriber::MakeRoom(std::size_t size) {
    if (capacity_ - used_ >= size) {
        return;
    }
    const std::size_t held = std::min(lineBytes_, crMarker_.size());
    sink_.Write({buffer_.get(), used_ - held});
    std::memmove(buffer_.get(), buffer_.get() + used_ - held, held);
    used_ = held;
    lineBytes_ = held;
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
