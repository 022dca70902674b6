#pragma once

#include "transcription/byte_sink.h"
#include "transcription/input_file.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace kestrand {

// Turns input bytes into marked-up lines ended by CR LF, streaming: the input may arrive in
// chunks of any size and the output leaves in pieces, so neither is ever held whole.
//
// Every byte below 32 except LF becomes Before + its decimal value + After; LF ends the line;
// bytes from 32 up are copied. A line whose text ends with the CR marker (Before "13" After)
// when its LF arrives loses that marker once, so CR LF becomes a plain line break.
class TTranscriber {
public:
    static constexpr std::size_t kDefaultBufferSize = 256 * 1024;

    TTranscriber(std::string_view before, std::string_view after, TByteSink& sink,
                 std::size_t bufferSize = kDefaultBufferSize);

    void Feed(std::string_view chunk);
    // Ends an unfinished last line and hands every remaining byte to the sink.
    void Finish();

private:
    void AppendToLine(const char* bytes, std::size_t size);
    void EndLine();
    void PutLineEnd();
    void MakeRoom(std::size_t size);

    std::string crMarker_;
    std::array<std::string, 32> expansions_;
    TByteSink& sink_;
    std::size_t capacity_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
    // How many bytes at the end of the buffer belong to the current line. They are either the
    // whole line or at least its last crMarker_.size() bytes, so the cut at LF can always be
    // decided from the buffer alone.
    std::size_t lineBytes_ = 0;
};

// Transcribes the whole of `source` into `sink`.
void Transcribe(TInputFile& source, std::string_view before, std::string_view after,
                TByteSink& sink);

} // namespace kestrand
