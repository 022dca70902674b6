/*
 * Throws the failures of a conversion's files, each with its text and reason code.
 */
#include "transcription/file_error.h"

namespace kestrand {

void RaiseInputError(int reason) {
    throw TInputError(InputErrorText(reason), reason);
}

// The name goes in twice: within the text, and by itself.
void RaiseCannotCreate(const std::string& outputName, int reason) {
    throw TFileError("Cannot create file " + outputName, reason, outputName);
}

std::string KeptContentsText(const std::string& shownName) {
    return "The new contents are kept in " + shownName;
}

void RaiseStreamWriteError(int reason) {
    throw TFileError("Stream write error", reason);
}

} // namespace kestrand
