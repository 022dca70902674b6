#pragma once

#include "transcription/byte_sink.h"

namespace kestrand::bench {

// Takes the engine's output and keeps none of it: the benchmarks time the engine alone.
class TDiscardingSink final : public TByteSink {
public:
    void Write(std::string_view) override {}
};

} // namespace kestrand::bench
