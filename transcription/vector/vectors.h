#pragma once

// The vector layer: a few operations on a vector of bytes (load, store, compare, add, the
// bitwise ones, a sum and the top bits of a block), each written once for every instruction set
// the core uses, so that the block routines above it are written once for all. TBaseline is
// what every processor of the architecture has: SSE2 on x86-64, NEON on arm64, plain C++
// elsewhere. TWide is AVX2 on x86-64, where WideAvailable tells whether this processor has it,
// and TBaseline elsewhere. Code using it is compiled for it: a function by putting
// KESTRAND_WIDE_TARGET at the front of its attribute list, every function defined between
// KESTRAND_WIDE_REGION and KESTRAND_END_WIDE_REGION (no header may be included there: what it
// defines would be compiled for the wide set too). Internal to the core: the only place that
// names an instruction set.

#include "transcription/vector/portable.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include "transcription/vector/avx2.h"
#include "transcription/vector/sse2.h"
#define KESTRAND_WIDE_TARGET KESTRAND_AVX2,
#define KESTRAND_WIDE_REGION KESTRAND_AVX2_REGION
#define KESTRAND_END_WIDE_REGION KESTRAND_END_AVX2_REGION
namespace kestrand::vectors {
using TBaseline = TSse2;
using TWide = TAvx2;
inline bool WideAvailable() {
    return TAvx2::Available();
}
} // namespace kestrand::vectors
#else
#if defined(__aarch64__) && defined(__ARM_NEON)
#include "transcription/vector/neon.h"
namespace kestrand::vectors {
using TBaseline = TNeon;
}
#else
namespace kestrand::vectors {
using TBaseline = TPortable;
}
#endif
#define KESTRAND_WIDE_TARGET
#define KESTRAND_WIDE_REGION
#define KESTRAND_END_WIDE_REGION
namespace kestrand::vectors {
using TWide = TBaseline;
inline bool WideAvailable() {
    return false;
}
} // namespace kestrand::vectors
#endif
