#pragma once
// The game's music loop: stereo, 44.1 kHz, made to repeat without a seam.

#include "tools/soundgen/Synth.h"

namespace soundgen {

/// The loop's length in seconds.
double musicSeconds();
/// The loop as interleaved stereo samples.
Samples music();

}  // namespace soundgen
