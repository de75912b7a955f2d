#pragma once
// LevelSelector: the level selection grid. Its class-level values name the level the play scene
// plays and how many levels the game has; they live for the whole run and are never stored.

#include <cstdint>

#include "engine/core/Component.h"

namespace tessaro {

class LevelSelector : public engine::ComponentOf<LevelSelector> {
  public:
    /// The level the play scene plays: set by a tapped level, by Play and by Next.
    static inline std::int32_t SELECTED_LEVEL = 0;
    /// How many levels the game has; nothing changes it after start.
    static inline std::int32_t numberOfLevels = 60;
};

}  // namespace tessaro
