// The engine alone on in-memory input, for quick iteration on the hot loop.

#include "discarding_sink.h"
#include "input_generator.h"
#include "transcription/input_file.h"
#include "transcription/input_summary.h"
#include "transcription/transcriber.h"

#include <benchmark/benchmark.h>

namespace {

using kestrand::bench::TInputKind;
using TVectorWidth = kestrand::TTranscriber::TVectorWidth;

// The input is made before the loop and stays out of the timing. The sink and the transcriber are
// built anew in each iteration, since Finish ends a conversion, so their set-up is timed too.
void BM_Transcribe(benchmark::State& state, TInputKind kind, TVectorWidth width) {
    constexpr std::size_t kInputSize = 16 * 1024 * 1024;
    constexpr std::size_t kChunkSize = kestrand::TInputFile::kBufferSize;
    const std::string input = kestrand::bench::TInputGenerator(kind).Next(kInputSize);
    for (auto _ : state) {
        kestrand::bench::TDiscardingSink sink;
        kestrand::TTranscriber transcriber("<#", "#>", sink,
                                           kestrand::TTranscriber::kDefaultBufferSize, width);
        for (std::size_t start = 0; start < input.size(); start += kChunkSize) {
            // The view makes each chunk without copying, and substr shortens the last one to what
            // is left of the input.
            transcriber.Feed(std::string_view(input).substr(start, kChunkSize));
        }
        transcriber.Finish();
    }
    // Uses the real input size, since a text piece runs past the 16 MiB asked for.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
}

BENCHMARK_CAPTURE(BM_Transcribe, crlf_text, TInputKind::CrLfText, TVectorWidth::Widest)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Transcribe, lf_text, TInputKind::LfText, TVectorWidth::Widest)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Transcribe, random_bytes, TInputKind::RandomBytes, TVectorWidth::Widest)
    ->Unit(benchmark::kMillisecond);
// The same three inputs again at the baseline width: set against the runs above, they show what
// the widest vectors gain.
BENCHMARK_CAPTURE(BM_Transcribe, crlf_text_baseline, TInputKind::CrLfText, TVectorWidth::Baseline)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Transcribe, lf_text_baseline, TInputKind::LfText, TVectorWidth::Baseline)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Transcribe, random_bytes_baseline, TInputKind::RandomBytes,
                  TVectorWidth::Baseline)
    ->Unit(benchmark::kMillisecond);

// What each program asks of the input summary: a conversion counts the codes as it marks them,
// and --check needs only their total.
enum class TSummaryUse { Window, Summary, Check };

// Takes the first hundred findings, as --check does by default.
class TFirstFindings final : public kestrand::TFindingListener {
public:
    // The first 99 calls return true and the hundredth returns false, so that finding is still
    // taken.
    bool Take(const kestrand::TFinding&) override { return ++taken_ < 100; }

private:
    int taken_ = 0;
};

// A megabyte, which the caches hold as they hold a chunk just read, fed sixteen times over.
void BM_Summarise(benchmark::State& state, TInputKind kind, TSummaryUse use) {
    constexpr std::size_t kInputSize = 1024 * 1024;
    constexpr int kRounds = 16;
    constexpr std::size_t kChunkSize = kestrand::TInputFile::kBufferSize;
    const std::string input = kestrand::bench::TInputGenerator(kind).Next(kInputSize);
    for (auto _ : state) {
        // A new listener for each iteration starts again at zero; a shared one would have had its
        // hundred after the first iteration. It is declared before the summary that gets its
        // address, so it is destroyed after it.
        TFirstFindings findings;
        const bool check = use == TSummaryUse::Check;
        // Window and Summary differ only in Characters. Check alone has a listener and leaves the
        // counting of codes to the summary, and like --check without --unicode it does not look at
        // characters.
        kestrand::TInputSummary summary({.Before = check ? "" : "<#",
                                         .After = check ? "" : "#>",
                                         .Characters = use == TSummaryUse::Summary,
                                         .Listener = check ? &findings : nullptr,
                                         .CodeCounting = check ? kestrand::TCodeCounting::Total
                                                               : kestrand::TCodeCounting::Caller});
        // One summary takes all the rounds as a single input of about 16 MiB. Text input ends with
        // a whole line, so each round starts on a new line and no CR LF is split where two rounds
        // meet.
        for (int round = 0; round < kRounds; ++round) {
            for (std::size_t start = 0; start < input.size(); start += kChunkSize) {
                summary.Feed(std::string_view(input).substr(start, kChunkSize));
            }
        }
        summary.Finish();
        // Without this the compiler could drop work whose result nobody reads.
        benchmark::DoNotOptimize(summary.Figures());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size() * kRounds));
}

BENCHMARK_CAPTURE(BM_Summarise, window_crlf_text, TInputKind::CrLfText, TSummaryUse::Window)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Summarise, window_random_bytes, TInputKind::RandomBytes, TSummaryUse::Window)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Summarise, summary_crlf_text, TInputKind::CrLfText, TSummaryUse::Summary)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Summarise, summary_random_bytes, TInputKind::RandomBytes, TSummaryUse::Summary)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Summarise, check_crlf_text, TInputKind::CrLfText, TSummaryUse::Check)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Summarise, check_random_bytes, TInputKind::RandomBytes, TSummaryUse::Check)
    ->Unit(benchmark::kMillisecond);

} // namespace

// Defines main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
