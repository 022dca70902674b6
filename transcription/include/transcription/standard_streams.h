#pragma once

#include "transcription/file_identity.h"

#include <optional>

namespace kestrand {

// Readies the standard streams for a program of ours. Call first thing in main, before any
// thread starts. On POSIX, makes sure descriptors 0, 1 and 2 are open, so that no file the
// program opens is later taken for a standard stream: a closed one is held by /dev/null
// opened the other way round (standard input write-only, the others read-only), so using it
// still fails as a closed stream does. On Windows, puts the C runtime's streams in binary
// mode, so that no CR is added before LF and byte 26 ends nothing.
void PrepareStandardStreams();

// Whether standard output is a terminal that shows colour: on POSIX, one whose TERM is set
// and not "dumb"; on Windows, a console that takes escape sequences, which this turns on.
bool StandardOutputTakesColour();

// The file standard output writes into, when it is one on disk (not a pipe, terminal or
// device), so that a report is not written into a file it reads.
std::optional<TFileIdentity> StandardOutputFile();

} // namespace kestrand
