#pragma once

#include "transcription/conversion_request.h"

namespace kestrand {

// A conversion with the command line's `-`: standard input as the input and standard output as
// the output, on either side or both, where the other side is a named file. The request's
// checks that apply are made in their usual order, a stream never by name; Convert then
// refuses a stream that is the other side's regular file (`f - >> f` would otherwise read its
// own output forever; a terminal or /dev/null may well be both).
TNotice ConvertWithStandardStreams(const TConversionRequest& request, bool fromStandardInput,
                                   bool toStandardOutput, const TMakeFilter& makeFilter);

} // namespace kestrand
