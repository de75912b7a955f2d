#include "game/CheckCollision.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/DragFromAnywhere.h"
#include "game/JsonSet_.h"
#include "plugin/AdManager.h"
#include "plugin/AnalyticsManager.h"
#include "plugin/PluginManager.h"
#include "progress/AudioHandler.h"
#include "progress/CoinsHandler.h"
#include "progress/LevelInfo.h"
#include "progress/LevelSelector.h"
#include "progress/PrefsHandler.h"
#include "progress/SceneSwitch.h"

namespace tessaro {

namespace {

void show(const engine::Ref<engine::GameObject>& o, bool on) {
    if (engine::GameObject* g = o.get()) g->setActive(on);
}

void switchOffCircle(engine::GameObject& o) {
    if (auto* c = o.getComponent<engine::CircleCollider2D>()) c->setEnabled(false);
}

void logEvent(const std::string& name, std::vector<std::string> parameters) {
    if (auto* root = TobrelPlugin::PluginManager::Instance())
        if (auto* analytics = root->analytics()) analytics->LogEvent(name, parameters);
}

TobrelPlugin::Ads::AdManager* ads() {
    auto* root = TobrelPlugin::PluginManager::Instance();
    return root ? root->adManager() : nullptr;
}

/// Asks for a rewarded ad whose outcome goes to one of two operations of the pocket that asked,
/// while it exists. With no ad ready the request does nothing; the outcome never comes.
void askForReward(CheckCollision& pocket, void (CheckCollision::*watched)(),
                  void (CheckCollision::*skipped)()) {
    auto* service = ads();
    if (!service) return;
    engine::Ref<CheckCollision> self = pocket.refAs<CheckCollision>();
    service->ShowRewardAd(
        [self, watched, skipped](bool completed) {
            if (CheckCollision* p = self.get()) (p->*(completed ? watched : skipped))();
        },
        false);
}

}  // namespace

void CheckCollision::start() {
    showAd = false;
    levelFailed = false;
    Instance = refAs<CheckCollision>();
    movementScript = std::make_shared<MovementScript>();
    IsGameOver = false;
    show(UIScreen, true);
    show(Lightining, false);
    show(WrongPot, false);
    show(CircleAnim, true);
    if (engine::GameObject* confetti = Confitti.get()) {
        // The confetti keeps its own place across the board and stands at the top of the view.
        float size = JsonSet_::_CameraSize;
        engine::Vec3 own = confetti->transform().position();
        confetti->transform().setPosition({own.x, size, own.z});
        confetti->transform().setLocalScale({size / 6, size / 6, 1});
        confetti->setActive(false);
    }
    show(TapToNextScreen, false);
    show(RewardAdScreen, false);
    if (auto* service = ads()) service->ShowBannerAd();
}

void CheckCollision::onTriggerEnter2D(engine::Collider2D& other) {
    auto& prefs = engine().prefs();
    int level = LevelSelector::SELECTED_LEVEL;
    prefs.setInt(PrefsHandler::LAST_PLAYER_LEVEL, LevelSelector::numberOfLevels == level ? 1 : level + 1);
    prefs.save();
    engine::GameObject& piece =
        other.attachedRigidbody() ? other.attachedRigidbody()->gameObject() : other.gameObject();
    if (auto* body = other.attachedRigidbody()) body->setVelocity({0, 0});
    if (piece.compareTag("Coin"))
        levelComplete(piece);
    else if (piece.compareTag("Striker"))
        levelFailedBy(piece);
}

void CheckCollision::levelComplete(engine::GameObject& coin) {
    ++GameCounter;
    switchOffCircle(gameObject());
    switchOffCircle(coin);
    IsGameOver = true;
    movementScript->TweenMove(coin, transform().position().xy(), kDrawInSeconds);
    int levelNo = LevelSelector::SELECTED_LEVEL;
    Level record{.levelNo = levelNo};
    DragFromAnywhere::StrikerInMovement = true;
    int moves = DragFromAnywhere::MovesCount;
    int stars = moves == 1  ? PrefsHandler::GOLD_STAR
                : moves < 3 ? PrefsHandler::SLIVER_STAR
                            : PrefsHandler::BRONZE_STAR;
    starsEarned = stars;
    coinsEarned = 0;
    logEvent("Level Completed", {"Action", std::to_string(levelNo)});
    int credited = stars;
    if (auto stored = LevelInfo::GetLevelInfo(engine(), levelNo)) {
        if (stored->stars >= stars) {
            showAd = stored->stars != PrefsHandler::GOLD_STAR;
            return;
        }
        credited = stars - stored->stars;
    }
    record.stars = stars;
    LevelInfo::SaveLevelInfo(engine(), record);
    engine().log().info("Coins Credited = " + std::to_string(credited));
    showAd = stars != PrefsHandler::GOLD_STAR;
    coinsEarned = credited;
    CoinsHandler::CreditCoins(engine(), credited);
}

void CheckCollision::levelFailedBy(engine::GameObject& striker) {
    switchOffCircle(gameObject());
    switchOffCircle(striker);
    movementScript->TweenMove(striker, transform().position().xy(), kDrawInSeconds);
    levelFailed = true;
}

void CheckCollision::LevelCompleteVisible() {
    engine().log().info("Game over called");
    show(levelFailed ? WrongPot : Lightining, true);
    show(CircleAnim, false);
    startRoutine(DelayCoroutine(kOutcomeDelay));
}

engine::Routine CheckCollision::DelayCoroutine(float time) {
    co_await engine::WaitSeconds{time};
    if (levelFailed) {
        levelFailed = false;
        engine().loadScene("PlayScene");
    } else {
        GameOver();
    }
}

void CheckCollision::GameOver() {
    if (!IsGameOver) return;
    IsGameOver = false;
    show(Confitti, true);
    AudioHandler::Play("LevelComplete");
    show(UIScreen, false);
    if (showAd) {
        show(RewardAdScreen, true);
        showAd = false;
    } else {
        showCompletionCard();
    }
}

void CheckCollision::showCompletionCard() {
    if (auto* label = CoinsEarnedText.get()) label->setText("+" + std::to_string(coinsEarned));
    show(TapToNextScreen, true);
}

// Rewarded ads -------------------------------------------------------------------------------------

void CheckCollision::ShowRewardAd() {
    AudioHandler::Play("Select");
    askForReward(*this, &CheckCollision::OnRewardAdSuccess, &CheckCollision::OnRewardAdFailed);
}

void CheckCollision::OnRewardAdSuccess() {
    engine().log().info("Reward Ad Success");
    int levelNo = LevelSelector::SELECTED_LEVEL;
    logEvent("AD used on level", {"Action", std::to_string(levelNo)});
    Level record = LevelInfo::GetLevelInfo(engine(), levelNo).value_or(Level{.levelNo = levelNo});
    CoinsHandler::CreditCoins(engine(), PrefsHandler::GOLD_STAR - record.stars);
    coinsEarned += PrefsHandler::GOLD_STAR - record.stars;
    record.stars = PrefsHandler::GOLD_STAR;
    LevelInfo::SaveLevelInfo(engine(), record);
    starsEarned = PrefsHandler::GOLD_STAR;
    show(RewardAdScreen, false);
    showCompletionCard();
}

void CheckCollision::DeclineOffer() {
    AudioHandler::Play("Select");
    show(RewardAdScreen, false);
    showCompletionCard();
}

void CheckCollision::OnRewardAdFailed() {
    engine().log().info("Reward Ad Failed");
    show(RewardAdScreen, true);
}

void CheckCollision::SkipLevel() {
    if (!SceneSwitch::Enabled()) return;
    AudioHandler::Play("Select");
    askForReward(*this, &CheckCollision::SkipLevel_OK, &CheckCollision::SkipLevel_NO);
}

void CheckCollision::SkipLevel_OK() {
    engine().log().info("SkipLevel_OK Ad Success 1");
    IsGameOver = true;
    showAd = false;
    int levelNo = LevelSelector::SELECTED_LEVEL;
    Level record{.levelNo = levelNo};
    if (auto stored = LevelInfo::GetLevelInfo(engine(), levelNo)) record = *stored;
    coinsEarned = PrefsHandler::GOLD_STAR - record.stars;
    CoinsHandler::CreditCoins(engine(), coinsEarned);
    record.stars = PrefsHandler::GOLD_STAR;
    LevelInfo::SaveLevelInfo(engine(), record);
    starsEarned = PrefsHandler::GOLD_STAR;
    show(Confitti, true);
    AudioHandler::Play("LevelComplete");
    show(UIScreen, false);
    showCompletionCard();
}

void CheckCollision::SkipLevel_NO() {
    engine().log().info("SkipLevel_NO Ad Failed");
}

}  // namespace tessaro
