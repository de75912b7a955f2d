#pragma once
// Hint: the play screen's hint. Its button shows the level's stored solution: after a rewarded ad,
// or free once the player has taken three shots on the level without potting the coin (a restart
// after a potted striker keeps the count). The level then starts again, because a stored solution
// is timed from the load, and a ghost of the aim arrow shows the first shot's direction and
// strength on the striker; on a level with moving parts a ring pulses at the moment to release.
// The ghost is gone once a shot is fired. The solutions are the resource "Json/solutions":
// {"LevelN": {"shots": [{"from": [x, y], "to": [x, y], "frames": n, "wait": s}], ...}}, screen
// pixels of the 1080x1920 screen (y up) as the driver's drag step takes them; "wait" (seconds of
// game time from the load to the drag's first frame) missing means 0. Main thread only.

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"

namespace tessaro {

class HintLedger;

/// One stored shot: a drag from `from` to `to` over `frames` frames, `wait` seconds after the load.
struct HintShot {
    engine::Vec2 from;
    engine::Vec2 to;
    int frames = 0;
    float wait = 0;
};

class Hint : public engine::ComponentOf<Hint> {
  public:
    /// Seconds the release pulse takes to grow and fade.
    static constexpr float kPulseSeconds = 0.5f;

    /// The ghost arrow (on the striker), its filler and gauge marks, as the aim arrow has them.
    engine::Ref<engine::GameObject> Ghost;
    engine::Ref<engine::GameObject> GhostFiller;
    engine::RefList<engine::GameObject> GhostMarks;
    /// The ring that pulses at the moment to release.
    engine::Ref<engine::GameObject> Pulse;
    /// The button's picture: `adPicture` while the hint costs an ad, `freePicture` once it is free.
    engine::Ref<engine::Image> ButtonImage;
    std::shared_ptr<engine::Sprite> adPicture;
    std::shared_ptr<engine::Sprite> freePicture;

    /// The first shot of `level` in a solutions text; nothing (and `error` says why) when the text
    /// is not JSON of that form or has no such level.
    static std::optional<HintShot> ReadShot(std::string_view solutions, int level, std::string& error);

    void start() override;
    void update() override;
    void onDestroy() override;

    /// The button: restarts the level with the hint, free or after a watched rewarded ad.
    void HintPressed();
    /// The rewarded ad's outcomes.
    void HintAd_OK();
    void HintAd_NO();

    /// The ghost is on the board.
    bool shown() const { return shown_; }
    /// The shot it shows (while shown).
    const std::optional<HintShot>& shot() const { return shot_; }
    /// Seconds of game time since the scene started.
    float elapsed() const { return elapsed_; }

    void visitRefs(engine::RefVisitor& v) override {
        v(Ghost);
        v(GhostFiller);
        v(GhostMarks);
        v(Pulse);
        v(ButtonImage);
    }

  private:
    HintLedger& ledger();
    void grant();
    void showGhost(bool on);
    void placeGhost();
    void updatePulse();

    std::optional<HintShot> shot_;
    bool shown_ = false;
    float elapsed_ = 0;
    int seenMoves_ = 0;
    bool shotPending_ = false;
    bool done_ = false;
};

}  // namespace tessaro
