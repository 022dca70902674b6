#pragma once

#include <string_view>

namespace kestrand {

// Where transcribed bytes go: an output file, standard output, or a test's buffer.
class TByteSink {
public:
    virtual void Write(std::string_view bytes) = 0;

protected:
    ~TByteSink() = default;
};

} // namespace kestrand
