#pragma once

#include "transcription/conversion_request.h"

#include <ostream>
#include <vector>

namespace kestrand::testing {

// A request and the notice it must give, run in a folder holding a.txt, its hard link
// hard.txt and a folder `folder`.
struct TCheckCase {
    const char* Name;
    TConversionRequest Request;
    TNotice Expected;
};

inline void PrintTo(const TCheckCase& c, std::ostream* os) {
    *os << c.Name;
}

inline const TNotice kIdentical{TNoticeKind::Error,
                                "Input file name and output file name must not be identical.",
                                TField::InputFilename};

// The cases whose answer depends on how the system resolves names, and the links in the
// folder they need besides.
const std::vector<TCheckCase>& SystemCheckCases();
void MakeSystemLinks();

} // namespace kestrand::testing
