#pragma once
// SystemOverlay: marks the root object of something an outside package draws over the game (an
// ad, a native dialog). The game's own searches for its canvases leave such objects out.

#include "engine/core/Engine.h"

namespace sdk {

class SystemOverlay : public engine::ComponentOf<SystemOverlay> {};

}  // namespace sdk
