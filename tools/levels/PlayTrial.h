#pragma once
// One play of a level: a fresh headless game, exactly as `tessaro --headless --script` runs it (the
// same scenes, the driver's steps, the drag through the input module, the real physics), that
// selects the level, loads the play scene and plays a list of shots. The solver runs thousands of
// these; the replay of the solutions runs the same steps through the executable.

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"

namespace tessaro::levels {

/// One shot as the driver's `drag` step: logical pixels of the 1080x1920 screen, y up.
struct Drag {
    engine::Vec2 from, to;
    int frames = 6;

    nlohmann::json toJson() const;
    /// Reads {"from": [x, y], "to": [x, y], "frames": n}; nullopt with a reason otherwise.
    static std::optional<Drag> fromJson(const nlohmann::json& j, std::string& error);
};

/// Where every solver drag begins: a point of the board's middle that no button covers.
inline constexpr engine::Vec2 kDragOrigin{540, 900};
/// Frames between the end of one shot's drag step and the next shot: the turn ends 3 s after the
/// release, and the next press must come after it.
inline constexpr int kFramesBetweenShots = 190;
/// Seconds the replay waits after the last shot: the turn, the drawing in and the pause before the
/// completion screen.
inline constexpr double kSecondsAfterLastShot = 4.5;
/// The solver counts a shot as potting only when the coin drops within this many frames of the
/// release (the three-second turn).
inline constexpr int kFramesToPot = 180;

/// The driver's steps that play `shots` on level `level` from the first scene, each after its
/// wait in seconds (`waits[i]`, 0 when missing): the first one's from the load, a later one's from
/// the end of the turn before it.
nlohmann::json ReplayScript(int level, const std::vector<Drag>& shots, const std::vector<double>& waits = {});
/// A wait in seconds as whole frames of the driver's clock.
int FramesOf(double seconds);

enum class Outcome { None, CoinPotted, StrikerPotted, Failed };

struct TrialResult {
    Outcome outcome = Outcome::None;
    int shotsPlayed = 0;      // shots released before the outcome (a pot ends the list early)
    float coinToPocket = 0;   // the coin's distance to the pocket's centre when the play ended
    float strikerToCoin = 0;  // the striker's distance to the coin then
    float pixelsPerUnit = 0;  // the play camera's logical pixels per world unit
    std::string error;        // Outcome::Failed: why the play could not run
};

struct TrialSetup {
    std::filesystem::path assetsDir;  // empty: the game's own
    std::filesystem::path dataDir;    // a folder of the caller's for the stored settings
};

class PlayTrial {
  public:
    /// A fresh game on its first scene.
    explicit PlayTrial(const TrialSetup& setup);
    ~PlayTrial();
    PlayTrial(const PlayTrial&) = delete;
    PlayTrial& operator=(const PlayTrial&) = delete;

    /// Selects the level and loads the play scene, as the replay's first two steps do.
    bool open(int level, std::string& error);
    /// Plays the shots on the open level (once: the game is spent afterwards), the first one
    /// `waitFrames` frames after the level opened. After each shot but the last it waits out the
    /// turn; after the last it runs until a piece drops, both pieces rest, or the turn ends.
    TrialResult play(const std::vector<Drag>& shots, int waitFrames = 0);
    /// The game itself, for copying its opened board.
    engine::Engine& engine();

  private:
    class Game;
    std::unique_ptr<Game> game_;
    int level_ = 0;
};

}  // namespace tessaro::levels
