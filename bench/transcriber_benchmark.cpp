// The engine alone on in-memory input, for quick iteration on the hot loop.

#include "input_generator.h"
#include "transcription/transcriber.h"

#include <benchmark/benchmark.h>

namespace {

using kestrand::bench::TInputKind;

class TDiscardingSink final : public kestrand::TByteSink {
public:
    void Write(std::string_view bytes) override { benchmark::DoNotOptimize(bytes.data()); }
};

void BM_Transcribe(benchmark::State& state, TInputKind kind) {
    constexpr std::size_t kInputSize = 16 * 1024 * 1024;
    constexpr std::size_t kChunkSize = 256 * 1024;
    const std::string input = kestrand::bench::TInputGenerator(kind).Next(kInputSize);
    for (auto _ : state) {
        TDiscardingSink sink;
        kestrand::TTranscriber transcriber("<#", "#>", sink);
        for (std::size_t start = 0; start < input.size(); start += kChunkSize) {
            transcriber.Feed(std::string_view(input).substr(start, kChunkSize));
        }
        transcriber.Finish();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
}

BENCHMARK_CAPTURE(BM_Transcribe, crlf_text, TInputKind::CrLfText)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Transcribe, lf_text, TInputKind::LfText)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Transcribe, random_bytes, TInputKind::RandomBytes)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
