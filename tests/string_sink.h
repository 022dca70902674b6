/*
 * Collects the bytes written to it in one string, appended in call order.
 */
#pragma once

#include "transcription/byte_sink.h"

#include <string>

namespace kestrand::testing {

class TStringSink final : public TByteSink {
public:
    void Write(std::string_view bytes) override { Bytes.append(bytes); }
    std::string Bytes;
};

} // namespace kestrand::testing
