#pragma once
// The game's sound effects, mono at 44.1 kHz: the nine that the audio player plays by name and the
// striker's own contact sound.

#include <string>
#include <utility>
#include <vector>

#include "tools/soundgen/Synth.h"

namespace soundgen {

/// Every effect by name, in a fixed order.
std::vector<std::pair<std::string, Samples>> effects();

}  // namespace soundgen
