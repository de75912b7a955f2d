#pragma once
// CheckCollision: the pocket's rules and the level's outcome. When the coin drops in, the level is
// complete: the coin is drawn in, stars come from the shot count (1 shot: 3, 2 shots or none: 2,
// more: 1), the level's record and the coin balance improve by what was gained, and 1.25 s later
// the completion screen shows: the way to the next level, or the rewarded-ad offer while the level
// lacks its third star. When the striker drops in, it is drawn in and the level restarts. The skip
// button and the offer trade a rewarded ad for three stars. Main thread only.

#include <cstdint>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/ui/Label.h"
#include "game/MovementScript.h"

namespace tessaro {

class CheckCollision : public engine::ComponentOf<CheckCollision> {
  public:
    /// The pocket of the current play scene; set on start.
    static inline engine::Ref<CheckCollision> Instance;
    /// True from the moment the coin drops into the pocket until the completion screen shows, and
    /// after a granted skip until the play scene starts again: aiming takes no input meanwhile.
    static inline bool IsGameOver = false;
    /// Coins potted since the program started (paces the interstitial ads).
    static inline std::int32_t GameCounter = 0;

    /// Seconds the potted piece takes to be drawn in, and the pause before the outcome.
    static constexpr float kDrawInSeconds = 0.25f;
    static constexpr float kOutcomeDelay = 1;

    engine::Ref<engine::GameObject> UIScreen;
    engine::Ref<engine::GameObject> TapToNextScreen;
    engine::Ref<engine::GameObject> RewardAdScreen;
    engine::Ref<engine::GameObject> Confitti;
    engine::Ref<engine::GameObject> Lightining;  // optional
    engine::Ref<engine::GameObject> WrongPot;    // optional
    engine::Ref<engine::GameObject> CircleAnim;
    /// Optional: the completion card's "+N" label, the coins this completion paid.
    engine::Ref<engine::Label> CoinsEarnedText;
    std::shared_ptr<MovementScript> movementScript;
    bool showAd = false;
    bool levelFailed = false;
    /// The stars of the latest completion of this level (3 after a watched offer or a skip), for
    /// the completion screens to show.
    int starsEarned = 0;
    /// The coins the latest completion paid (stars beyond the record, plus a watched offer's).
    int coinsEarned = 0;

    void start() override;
    void onTriggerEnter2D(engine::Collider2D& other) override;
    /// Called when the drawing-in ends: the effect, then the outcome one second later.
    void LevelCompleteVisible();
    /// Waits `time` seconds, then restarts a failed level or shows the completion screen.
    engine::Routine DelayCoroutine(float time);
    /// Shows the completion screen (only while IsGameOver).
    void GameOver();

    // Rewarded ads: the offer's button and the skip button, and the ad's outcomes.
    void ShowRewardAd();
    void OnRewardAdSuccess();
    void OnRewardAdFailed();
    /// The offer's "No thanks": the completion card, as without the offer.
    void DeclineOffer();
    /// Only while the navigation is enabled (not while a potted piece is drawn in).
    void SkipLevel();
    void SkipLevel_OK();
    void SkipLevel_NO();

    void visitRefs(engine::RefVisitor& v) override {
        v(UIScreen);
        v(TapToNextScreen);
        v(RewardAdScreen);
        v(Confitti);
        v(Lightining);
        v(WrongPot);
        v(CircleAnim);
        v(CoinsEarnedText);
    }

  private:
    void levelComplete(engine::GameObject& coin);
    void levelFailedBy(engine::GameObject& striker);
    /// The completion card, with the coins earned written on it.
    void showCompletionCard();
};

}  // namespace tessaro
