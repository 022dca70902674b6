/*
 * Turns errno values into text for people: fixed phrases for input errors, the C library's wording
 * for reasons.
 */
#include "transcription/file_error.h"

#include <cerrno>
#include <cstring>

namespace kestrand {

std::string InputErrorText(int errnum) {
    switch (errnum) {
    case ENOENT:
        return "File not found";
    case ENAMETOOLONG:
    case ENOTDIR:
    case ELOOP:
    case EINVAL:
        return "Invalid filename";
    case EMFILE:
    case ENFILE:
        return "Too many open files";
    case EACCES:
    case EPERM:
        return "File access denied";
    case ENOSPC:
    case EDQUOT:
        return "Disk full";
    // The number is kept for an errno without a phrase, so 5 gives "I/O error 5".
    default:
        return "I/O error " + std::to_string(errnum);
    }
}

std::string ReasonText(int reason) {
    return std::strerror(reason);
}

} // namespace kestrand
