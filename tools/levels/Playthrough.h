#pragma once
// The automation driver's steps that play the game's levels in order as a player does: the level's
// shots from the solutions file, the completion screen's button once it shows, then the next level
// once its board shows, round after round (the button after the last level opens the first).

#include <nlohmann/json.hpp>
#include <string>

#include "tools/levels/SolutionsFile.h"

namespace tessaro::levels {

/// The completion screens' buttons: Next after three stars, "No thanks" on the offer of the third
/// star that follows fewer.
inline constexpr const char* kNextButton = "Canvas/TapToNextScreen/Card/Next Button";
inline constexpr const char* kNoThanksButton = "Canvas/RewardAdScreen/Card/No Thanks";
/// The play screen that shows once a level's board is up.
inline constexpr const char* kPlayScreen = "Canvas/UIScreen";

struct PlaythroughOptions {
    int levels = 60;            // levels 1 to this, in order
    int rounds = 1;             // times over
    bool sampleMemory = false;  // a `memory` step after every level, labelled "LevelN round R"
    double waitSeconds = 60;    // real seconds a screen may take to show before the run fails
};

/// Starts on level 1 from the first scene. Empty, with a reason, when a level has no solution.
nlohmann::json PlaythroughScript(const SolutionsFile::Levels& solutions, const PlaythroughOptions& options,
                                 std::string& error);

}  // namespace tessaro::levels
