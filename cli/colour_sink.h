#pragma once

#include "transcription/byte_sink.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrand {

// Colours the marked-up control codes in the transcribed bytes that pass through it: each
// Before + the decimal value of a control byte (0 to 31, not 10) + After is wrapped in one SGR
// colour sequence and a reset, and nothing else changes. A code cut across two writes is held
// back until it can be told. The bytes alone cannot tell a code from text that reads the same
// (a file that holds "<#9#>" itself), so such text is coloured too; where markers contain
// digits, the longer value is tried first.
class TColourSink final : public TFilterSink {
public:
    static constexpr std::string_view kColour = "\x1b[35m";
    static constexpr std::string_view kReset = "\x1b[m";

    TColourSink(std::string_view before, std::string_view after, TByteSink& next);

    void Write(std::string_view bytes) override;
    void Finish() override;

private:
    static constexpr std::size_t kUndecided = static_cast<std::size_t>(-1);

    // Hands on everything that can be told now; at the end, everything.
    void Pass(bool atEnd);
    // The length of the code at the start of `text`, which starts with Before: 0 when there is
    // none, kUndecided when more bytes are needed to tell.
    std::size_t CodeLength(std::string_view text, bool atEnd) const;

    std::string before_;
    std::string after_;
    TByteSink& next_;
    std::string pending_; // bytes not yet handed on
    std::string passed_;  // what one Write hands on, kept for its capacity
};

} // namespace kestrand
