// Runs the engine over a file with the chosen vector width and discards the output, so that
// callgrind can count the instructions of each width on any machine.
//
//   transcribe_with widest|baseline FILE

#include "discarding_sink.h"
#include "transcription/input_file.h"
#include "transcription/transcriber.h"

#include <cstdio>
#include <exception>
#include <string_view>

int main(int argc, char* argv[]) {
    using TVectorWidth = kestrand::TTranscriber::TVectorWidth;
    const std::string_view width = argc == 3 ? argv[1] : "";
    if (width != "widest" && width != "baseline") {
        std::fputs("usage: transcribe_with widest|baseline FILE\n", stderr);
        return 2;
    }
    try {
        kestrand::TInputFile input(argv[2]);
        kestrand::bench::TDiscardingSink sink;
        kestrand::TTranscriber transcriber(
            "<#", "#>", sink, kestrand::TTranscriber::kDefaultBufferSize,
            width == "widest" ? TVectorWidth::Widest : TVectorWidth::Baseline);
        for (auto chunk = input.Read(); !chunk.empty(); chunk = input.Read()) {
            transcriber.Feed(chunk);
        }
        transcriber.Finish();
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "transcribe_with: %s\n", failure.what());
        return 1;
    }
    return 0;
}
