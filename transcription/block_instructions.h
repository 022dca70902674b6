#pragma once

// How the transcriber scans a block of input for control bytes and copies it, and how the input
// summary sorts a block's bytes and counts its line ends: the routines of block_routines.inl,
// written once over the vector layer, made for the baseline instruction set (baseline::TBlocks)
// and for the wide one, compiled for it (wide::TBlocks). They hand back plain figures
// (block_masks.h), so that no vector crosses into code compiled for another set. Internal to the
// core.

#include "transcription/block_masks.h"
#include "transcription/vector/vectors.h"

#include <cstddef>
#include <cstdint>

namespace kestrand::blocks {

namespace baseline {
using V = vectors::TBaseline;
#include "transcription/block_routines.inl"
} // namespace baseline

KESTRAND_WIDE_REGION
namespace wide {
using V = vectors::TWide;
#include "transcription/block_routines.inl"
} // namespace wide
KESTRAND_END_WIDE_REGION

} // namespace kestrand::blocks
