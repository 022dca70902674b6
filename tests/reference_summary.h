#pragma once

#include "transcription/input_summary.h"

#include <string>
#include <string_view>
#include <vector>

namespace kestrand::testing {

// The summary as plainly as it can be made: the whole input in memory, one byte at a time,
// with every finding listed. The streaming summary must match it for every input, markers and
// chunks.
struct TReference {
    TSummaryFigures Figures;
    std::vector<TFinding> Findings;
};

TReference ReferenceSummary(std::string_view input, const std::string& before,
                            const std::string& after);

// What the summary gives with `options`: without characters, neither they nor the bytes that
// are not UTF-8 are counted or found; without each code counted, only tabs and lone CRs have
// counts of their own; findings are only those of the codes listened for, and
// only the first `wanted` of them.
TReference FilteredReference(const TReference& reference, const TSummaryOptions& options,
                             std::size_t wanted);

} // namespace kestrand::testing
