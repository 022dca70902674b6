// The engine alone on in-memory input, for quick iteration on the hot loop.

#include "discarding_sink.h"
#include "input_generator.h"
#include "transcription/input_file.h"
#include "transcription/transcriber.h"

#include <benchmark/benchmark.h>

namespace {

using kestrand::bench::TInputKind;
using TVectorWidth = kestrand::TTranscriber::TVectorWidth;

void BM_Transcribe(benchmark::State& state, TInputKind kind, TVectorWidth width) {
    constexpr std::size_t kInputSize = 16 * 1024 * 1024;
    constexpr std::size_t kChunkSize = kestrand::TInputFile::kBufferSize;
    const std::string input = kestrand::bench::TInputGenerator(kind).Next(kInputSize);
    for (auto _ : state) {
        kestrand::bench::TDiscardingSink sink;
        kestrand::TTranscriber transcriber("<#", "#>", sink,
                                           kestrand::TTranscriber::kDefaultBufferSize, width);
        for (std::size_t start = 0; start < input.size(); start += kChunkSize) {
            transcriber.Feed(std::string_view(input).substr(start, kChunkSize));
        }
        transcriber.Finish();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
}

BENCHMARK_CAPTURE(BM_Transcribe, crlf_text, TInputKind::CrLfText, TVectorWidth::Widest)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Transcribe, lf_text, TInputKind::LfText, TVectorWidth::Widest)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Transcribe, random_bytes, TInputKind::RandomBytes, TVectorWidth::Widest)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Transcribe, crlf_text_baseline, TInputKind::CrLfText, TVectorWidth::Baseline)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Transcribe, lf_text_baseline, TInputKind::LfText, TVectorWidth::Baseline)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Transcribe, random_bytes_baseline, TInputKind::RandomBytes,
                  TVectorWidth::Baseline)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
