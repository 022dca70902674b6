/*
 * Accepts a name without a NUL byte; an empty one passes.
 */
#include "transcription/path_names.h"

namespace kestrand {

bool IsPathName(const std::string& name) {
    return name.find('\0') == std::string::npos;
}

} // namespace kestrand
