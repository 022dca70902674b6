#pragma once

#include "transcription/windows/handle.h"

namespace kestrand {

// A handle of the conversion's own to standard input or output (STD_INPUT_HANDLE,
// STD_OUTPUT_HANDLE), closed by its owner without closing the stream; empty, with the last
// error set, when the process has no such stream.
THandle DuplicateStandardHandle(DWORD stream);

} // namespace kestrand
