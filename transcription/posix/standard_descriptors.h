#pragma once

#include "transcription/file_descriptor.h"

namespace kestrand {

// A descriptor of the conversion's own for reading standard input or writing standard
// output, closed by its owner without closing the stream; empty, with errno set to EBADF,
// when the stream is closed or open only the other way.
TFileDescriptor DuplicateStandardInput();
TFileDescriptor DuplicateStandardOutput();

} // namespace kestrand
