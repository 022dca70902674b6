// Differential fuzzer: the streaming input summary against the plain reference, with markers,
// settings (characters, allowed codes, a listener that stops early, vector width) and chunk
// sizes taken from the fuzz input.

#include "reference_summary.h"
#include "transcription/input_summary.h"

#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <vector>

namespace {

// Keeps the first `wanted` findings.
class TFirstFindings final : public kestrand::TFindingListener {
public:
    explicit TFirstFindings(std::size_t wanted) : wanted_(wanted) {}
    bool Take(const kestrand::TFinding& finding) override {
        Findings.push_back(finding);
        // The finding is stored before the check, so the call that brings the last wanted one
        // already returns false: with 1 wanted, the first call does.
        return Findings.size() < wanted_;
    }
    std::vector<kestrand::TFinding> Findings;

private:
    std::size_t wanted_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider provider(data, size);
    // Either marker may come out empty, as the length starts at 0 and the data may run out. The
    // order of these draws decides what a saved fuzz input means; changing it makes old inputs
    // replay differently.
    const std::string before = provider.ConsumeBytesAsString(provider.ConsumeIntegralInRange(0, 4));
    const std::string after = provider.ConsumeBytesAsString(provider.ConsumeIntegralInRange(0, 4));
    const bool characters = provider.ConsumeBool();
    const bool widest = provider.ConsumeBool();
    const auto counting =
        provider.ConsumeBool() ? kestrand::TCodeCounting::Each : kestrand::TCodeCounting::Total;
    const auto listened = provider.ConsumeIntegral<std::uint32_t>();
    const auto wanted = provider.ConsumeIntegralInRange<std::size_t>(1, 64);
    const std::size_t chunkSeed = provider.ConsumeIntegral<std::uint32_t>();
    // Must stay the last draw, since it takes whatever is left.
    const std::string input = provider.ConsumeRemainingBytesAsString();

    TFirstFindings findings(wanted);
    const kestrand::TSummaryOptions options{before,   after,  characters, &findings,
                                            listened, widest, counting};
    kestrand::TInputSummary summary(options);
    std::size_t chunkState = chunkSeed;
    for (std::size_t start = 0; start < input.size();) {
        // Chunk sizes follow from the seed alone, so a failing input replays with the same cuts.
        // The shift drops the low bits, which vary least in such a generator, and the remainder
        // gives sizes from 1 to 1000.
        chunkState = chunkState * 6364136223846793005ULL + 1442695040888963407ULL;
        const std::size_t chunk = 1 + (chunkState >> 33) % 1000;
        // substr shortens the last chunk to what is left; start may then pass the end, which stops
        // the loop. An empty input feeds nothing and goes straight to Finish.
        summary.Feed(std::string_view(input).substr(start, chunk));
        start += chunk;
    }
    summary.Finish();

    // The reference gets the input in one piece, so a result that depends on where the chunks were
    // cut shows up as a difference. The same options and limit are applied to it afterwards.
    const kestrand::testing::TReference expected = kestrand::testing::FilteredReference(
        kestrand::testing::ReferenceSummary(input, before, after), options, wanted);
    if (!(summary.Figures() == expected.Figures) || findings.Findings != expected.Findings) {
        // Aborting is what makes libFuzzer report the input as a crash and keep it.
        std::abort();
    }
    return 0;
}
