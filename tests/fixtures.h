#pragma once

#include "transcription/conversion_request.h"

#include <string>
#include <sys/types.h>

namespace kestrand::testing {

// What an output held before a conversion; a failure must leave it byte for byte.
inline const std::string kEarlierOutput = "the earlier output, which no failure may damage\n";
inline const TNotice kDone{TNoticeKind::Information, "Done.", TField::None};

// Users other than root, for files that belong to someone else and for running unprivileged.
constexpr uid_t kNobody = 65534;
constexpr uid_t kDaemon = 1;

// The failure a conversion raises, as "TEXT: REASON" (TEXT alone when it gives no reason), or
// "" when it raises none.
std::string FailureOf(const TConversionRequest& request);

} // namespace kestrand::testing
