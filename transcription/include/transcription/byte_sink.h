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

// A sink in front of another, changing the bytes on their way (the command line's colour).
// It may hold bytes back until Finish, which comes once, after the last Write.
class TFilterSink : public TByteSink {
public:
    virtual ~TFilterSink() = default;
    virtual void Finish() = 0;
};

} // namespace kestrand
