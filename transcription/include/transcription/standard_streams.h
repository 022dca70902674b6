#pragma once

#include "transcription/file_descriptor.h"

namespace kestrand {

// Makes sure descriptors 0, 1 and 2 are open, so that no file the program opens is later
// taken for a standard stream. A closed one is held by /dev/null opened the other way round
// (standard input write-only, the others read-only), so using it still fails as a closed
// stream does. Call first thing in main, before any thread starts.
void GuardStandardDescriptors();

// A descriptor of the conversion's own for reading standard input or writing standard
// output, closed by its owner without closing the stream; empty, with errno set to EBADF,
// when the stream is closed or open only the other way.
TFileDescriptor DuplicateStandardInput();
TFileDescriptor DuplicateStandardOutput();

} // namespace kestrand
