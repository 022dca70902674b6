#pragma once

#include "transcription/file_identity.h"

#include <cstdio>
#include <optional>
#include <string_view>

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

// Writes text for a person (UTF-8) to standard output or standard error, and says whether all
// of it got there. A file or a pipe gets its bytes; on Windows a console gets its characters
// (through WriteConsoleW), whatever the console's code page would make of the bytes.
bool WriteText(std::FILE* stream, std::string_view text);

// The file standard output writes into, when it is one on disk (not a pipe, terminal or
// device), so that a report is not written into a file it reads.
std::optional<TFileIdentity> StandardOutputFile();

} // namespace kestrand
