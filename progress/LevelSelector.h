#pragma once
// LevelSelector: the level selection grid. Its class-level values name the level the play scene
// plays and how many levels the game has; they live for the whole run and are never stored.

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Prefs.h"
#include "progress/PrefsHandler.h"

namespace tessaro {

class LevelSelector : public engine::ComponentOf<LevelSelector> {
  public:
    /// The level the play scene plays: set by a tapped level, by Play and by Next.
    static inline std::int32_t SELECTED_LEVEL = 0;
    /// How many levels the game has; nothing changes it after start.
    static inline std::int32_t numberOfLevels = 60;

    /// The stored "LastLevel" when it names one of the levels (1 to numberOfLevels), else 1: a
    /// value from an older build or edited by hand never opens a level that does not exist.
    static std::int32_t StoredLastLevel(const engine::Prefs& prefs) {
        const int last = prefs.getInt(PrefsHandler::LAST_PLAYER_LEVEL, 1);
        return last >= 1 && last <= numberOfLevels ? last : 1;
    }
};

}  // namespace tessaro
