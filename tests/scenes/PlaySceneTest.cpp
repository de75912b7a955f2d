// The real play scene on small rooms of the tests' own (tests/e2e/levels/rooms.json): the pocket's
// rules and the level's outcome with real physics, the records and coins they leave, the screens
// and their timing, and a failed level's restart.
//
// Room levels 1..11 and 60: the striker at (0, -4), the coin above it at (0, 0), the pocket at (0, 3).
// Level 12: the pocket straight above the striker at (0, 0), the coin off to the side.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>
#include "engine/audio/Audio.h"
#include "engine/core/AtomicFile.h"
#include "engine/input/Input.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/ui/Label.h"
#include "game/CheckCollision.h"
#include "game/DragFromAnywhere.h"
#include "game/StarsView.h"
#include "plugin/AdManager.h"
#include "plugin/PluginManager.h"
#include "progress/LevelInfo.h"
#include "progress/LevelSelector.h"
#include "progress/SceneSwitch.h"
#include "scenes/GameScenes.h"
#include "sdk/ads/AdRuntime.h"
#include "sdk/ads/FullScreenAdView.h"
#include "sdk/analytics/AnalyticsService.h"
#include "support/TestEngine.h"

using namespace tessaro;
namespace fs = std::filesystem;
using engine::Vec2;

namespace {

class PlayRooms : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::path assets = testing_support::assetsWithOwnLevelFile(dir.path());
        fs::copy_file(fs::path(TESSARO_SOURCE_DIR) / "tests/e2e/levels/rooms.json",
                      assets / "Resources" / "Json" / "save.json");
        auto o = testing_support::testOptions(dir.path() / "data");
        o.assetsDir = assets;
        e = std::make_unique<engine::Engine>(o);
        e->config().set("development_build", "off");  // the analytics events are sent
        RegisterGameScenes(*e);
        e->scenes().add("LevelScene", 1, [](engine::Engine& en) { en.createObject("Level Grid"); });
    }
    void TearDown() override { e.reset(); }

    void open(int level) {
        LevelSelector::SELECTED_LEVEL = level;
        e->loadSceneNow("PlayScene");
        e->frame();
    }
    engine::GameObject& tagged(const char* tag) { return *e->findWithTag(tag); }
    engine::Rigidbody2D& body(const char* tag) { return *tagged(tag).getComponent<engine::Rigidbody2D>(); }
    CheckCollision& pocket() { return *CheckCollision::Instance; }
    bool showing(const engine::Ref<engine::GameObject>& o) { return o && o->activeSelf(); }
    std::vector<std::string> events(const std::string& name) {
        std::vector<std::string> out;
        for (auto& ev : e->require<sdk::analytics::AnalyticsService>().sent())
            if (ev.name == name) out.push_back(ev.parameters.value("Action", std::string()));
        return out;
    }
    /// Sends the coin (or another piece) at the pocket and runs until it has dropped in.
    int potByHand(const char* tag) {
        Vec2 at = tagged(tag).transform().position().xy();
        Vec2 to = tagged("Player").transform().position().xy();
        body(tag).setVelocity((to - at).normalized() * 8);
        int frames = 0;
        while (!pocket().levelFailed && !CheckCollision::IsGameOver && frames < 300) {
            e->frame();
            ++frames;
        }
        return frames;
    }
    /// A real shot: the drag from the middle of the screen, straight down by `units`.
    void shoot(float units) {
        auto& input = e->require<engine::Input>();
        input.injectDrag({540, 900}, {540, 900 - units * 128}, 6);
        while (!input.isPointerQueueEmpty()) e->frame();
    }

    SceneSwitch& nav() { return *e->find("Scene Switch")->getComponent<SceneSwitch>(); }
    sdk::ads::AdRuntime& adRuntime() { return e->require<sdk::ads::AdRuntime>(); }
    int interstitials() {
        int n = 0;
        for (auto& r : adRuntime().records()) n += r.kind == sdk::ads::AdKind::Interstitial;
        return n;
    }
    int heard(const std::string& clip) {
        int n = 0;
        for (auto& r : e->require<engine::Audio>().played()) n += r.clip.find(clip) != std::string::npos;
        return n;
    }
    /// Closes the full-screen ad on screen, as the player does.
    void closeAd() {
        auto* ad = adRuntime().currentAd();
        ASSERT_NE(ad, nullptr);
        std::string error;
        ASSERT_TRUE(e->require<engine::Input>().tapObject(*ad->closeButton(), error)) << error;
        e->runFrames(3);
    }

    testing_support::TempDir dir;
    std::unique_ptr<engine::Engine> e;
};

}  // namespace

TEST_F(PlayRooms, OneShotPotsTheCoinForThreeStarsAndTheNextLevelScreenFollows) {
    open(1);
    EXPECT_TRUE(showing(pocket().UIScreen));
    EXPECT_TRUE(showing(pocket().CircleAnim));
    EXPECT_FALSE(showing(pocket().TapToNextScreen) || showing(pocket().RewardAdScreen) ||
                 showing(pocket().Confitti));
    int counter = CheckCollision::GameCounter;
    shoot(1);
    EXPECT_EQ(DragFromAnywhere::MovesCount, 1);
    int frames = 0;
    while (!CheckCollision::IsGameOver && frames < 300) {
        e->frame();
        ++frames;
    }
    ASSERT_TRUE(CheckCollision::IsGameOver) << "the coin dropped in";
    // At once: the level is won, paid and recorded; the coin is being drawn in.
    EXPECT_EQ(CheckCollision::GameCounter, counter + 1);
    EXPECT_TRUE(DragFromAnywhere::StrikerInMovement);
    EXPECT_FALSE(SceneSwitch::Enabled());
    EXPECT_EQ(e->prefs().getInt("Coins"), 3);
    EXPECT_EQ(e->prefs().getInt("LastLevel"), 2);
    EXPECT_EQ(e->prefs().getString("Level1"), R"({"levelNo":1,"stars":3,"TotalCoins":0})");
    EXPECT_EQ(events("Level Completed"), std::vector<std::string>{"1"});
    EXPECT_TRUE(e->log().contains("Coins Credited = 3"));
    EXPECT_EQ(tagged("Coins").getComponent<engine::Label>()->text(), "3");
    EXPECT_FALSE(tagged("Player").getComponent<engine::CircleCollider2D>()->enabled());
    EXPECT_EQ(body("Coin").velocity(), (Vec2{0, 0}));

    // 0.25 s later the coin is in: the success effect, the navigation back.
    e->runSeconds(0.26);
    EXPECT_TRUE(SceneSwitch::Enabled());
    EXPECT_NEAR(Vec2::distance(tagged("Coin").transform().position().xy(), {0, 3}), 0, 1e-4f);
    EXPECT_TRUE(showing(pocket().Lightining));
    EXPECT_FALSE(showing(pocket().WrongPot));
    EXPECT_FALSE(showing(pocket().CircleAnim));
    EXPECT_TRUE(e->log().contains("Game over called"));
    EXPECT_TRUE(showing(pocket().UIScreen)) << "the screen waits a second";

    // 1.25 s after the pot, the completion screen: no offer for three stars.
    e->runSeconds(0.92);
    EXPECT_FALSE(showing(pocket().TapToNextScreen));
    e->runSeconds(0.1);
    EXPECT_TRUE(showing(pocket().TapToNextScreen));
    EXPECT_FALSE(showing(pocket().RewardAdScreen));
    EXPECT_FALSE(showing(pocket().UIScreen));
    EXPECT_FALSE(CheckCollision::IsGameOver);
    EXPECT_TRUE(showing(pocket().Confitti));
    EXPECT_EQ(pocket().TapToNextScreen->getComponentInChildren<StarsView>()->shown(), 3);
    // The confetti falls from the top of the view, scaled to the board.
    engine::Vec3 c = pocket().Confitti->transform().position();
    EXPECT_NEAR(c.x, 0, 1e-4f);
    EXPECT_NEAR(c.y, 7.5f, 1e-4f);
    EXPECT_NEAR(pocket().Confitti->transform().localScale().x, 7.5f / 6, 1e-4f);
}

TEST_F(PlayRooms, StarsAndCoinsPayOnlyTheImprovement) {
    struct Case {
        int recorded;  // stars on record before, 0: no record
        int moves;
        int credited;
        int recordAfter;
        bool offer;
    } cases[] =
        {
            {0, 1, 3, 3, false}, {0, 2, 2, 2, true},  {0, 4, 1, 1, true}, {0, 0, 2, 2, true},
            {2, 1, 1, 3, false}, {3, 1, 0, 3, false}, {2, 5, 0, 2, true}, {1, 2, 1, 2, true},
            {0, 3, 1, 1, true},  // three shots: the first count of a single star
        };
    int level = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE("recorded " + std::to_string(c.recorded) + ", moves " + std::to_string(c.moves));
        ++level;  // rooms 2 .. 10, each its own record
        if (c.recorded) LevelInfo::SaveLevelInfo(*e, Level{.levelNo = level, .stars = c.recorded});
        e->prefs().setInt("Coins", 10);
        open(level);
        DragFromAnywhere::MovesCount = c.moves;
        potByHand("Coin");
        ASSERT_TRUE(CheckCollision::IsGameOver);
        EXPECT_EQ(e->prefs().getInt("Coins"), 10 + c.credited);
        auto record = LevelInfo::GetLevelInfo(*e, level);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->stars, c.recordAfter);
        EXPECT_EQ(e->log().contains("Coins Credited"), c.credited > 0 || !c.recorded);
        e->runSeconds(1.3);
        EXPECT_EQ(showing(pocket().RewardAdScreen), c.offer);
        EXPECT_EQ(showing(pocket().TapToNextScreen), !c.offer);
        if (c.offer) {
            // "No thanks" shows the completion card; the level stays until Next.
            pocket().DeclineOffer();
            EXPECT_FALSE(showing(pocket().RewardAdScreen));
            EXPECT_TRUE(showing(pocket().TapToNextScreen));
            e->runFrames(3);
            EXPECT_EQ(LevelSelector::SELECTED_LEVEL, level);
        }
        ASSERT_TRUE(pocket().CoinsEarnedText);
        EXPECT_EQ(pocket().CoinsEarnedText->text(), "+" + std::to_string(c.credited))
            << "the card shows the pay";
        e->log().clear();
    }
    EXPECT_EQ(events("Level Completed").size(), std::size(cases)) << "sent whatever was gained";
}

TEST_F(PlayRooms, TheNextLevelIsStoredOnAnyPotAndWrapsAfterTheLast) {
    struct Case {
        int level;
        const char* piece;
        int lastLevel;
    } cases[] = {{7, "Coin", 8}, {60, "Coin", 1}, {12, "Striker", 13}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        open(c.level);
        EXPECT_EQ(e->prefs().getInt("LastLevel"), c.level) << "the loader stores the level it loads";
        potByHand(c.piece);
        EXPECT_EQ(e->prefs().getInt("LastLevel"), c.lastLevel);
        e->runSeconds(1.5);
    }
}

TEST_F(PlayRooms, APottedStrikerIsDrawnInAndTheSameLevelStartsAgain) {
    open(12);
    int loads = e->sceneLoadCount();
    shoot(1);
    int frames = 0;
    while (!pocket().levelFailed && frames < 300) {
        e->frame();
        ++frames;
    }
    ASSERT_TRUE(pocket().levelFailed);
    EXPECT_FALSE(CheckCollision::IsGameOver);
    EXPECT_EQ(e->prefs().getInt("Coins"), 0);
    EXPECT_FALSE(LevelInfo::GetLevelInfo(*e, 12));
    EXPECT_FALSE(SceneSwitch::Enabled());
    e->runSeconds(0.26);
    EXPECT_TRUE(showing(pocket().WrongPot));
    EXPECT_FALSE(showing(pocket().Lightining));
    EXPECT_NEAR(Vec2::distance(tagged("Striker").transform().position().xy(), {0, 0}), 0, 1e-4f);
    e->runSeconds(0.95);
    EXPECT_EQ(e->sceneLoadCount(), loads);
    e->runSeconds(0.1);
    EXPECT_EQ(e->sceneLoadCount(), loads + 1) << "the play scene loads again";
    e->frame();
    EXPECT_EQ(LevelSelector::SELECTED_LEVEL, 12);
    EXPECT_EQ(e->prefs().getInt("LastLevel"), 12);
    EXPECT_EQ(DragFromAnywhere::MovesCount, 0);
    EXPECT_TRUE(showing(pocket().UIScreen));
}

TEST_F(PlayRooms, OnceAPieceIsInNothingElseEnters) {
    open(1);
    DragFromAnywhere::MovesCount = 1;
    potByHand("Coin");
    // The striker follows it in: the pocket takes no more entries.
    tagged("Striker").transform().setPosition({0, 2.5f, 0});
    body("Striker").setVelocity({0, 3});
    e->runSeconds(0.5);
    EXPECT_FALSE(pocket().levelFailed);
    e->runSeconds(1);
    EXPECT_TRUE(showing(pocket().TapToNextScreen));
}

TEST_F(PlayRooms, TheArrowAndTheHandHintStandOnTheStrikerWhereverTheLevelPutsIt) {
    // Room 13 starts the striker at (0, -5), away from where the scene first builds it.
    e->prefs().setInt("FirstOpen", 1);
    open(13);
    e->frame();
    auto& aim = *e->find("Drag Area")->getComponent<DragFromAnywhere>();
    auto at = [](const engine::Ref<engine::GameObject>& o) { return o->transform().position().xy(); };
    ASSERT_TRUE(aim.ArrowVisible && aim.DragHand);
    EXPECT_NEAR(Vec2::distance(at(aim.DragHand), {0, -5}), 0, 1e-4f);
    // Aiming: the arrow turns about the striker's centre.
    e->require<engine::Input>().injectDragAndHold({540, 900}, {540, 700}, 6);
    for (int i = 0; i < 12; ++i) e->frame();
    ASSERT_TRUE(showing(aim.ArrowVisible));
    EXPECT_NEAR(Vec2::distance(at(aim.ArrowVisible), tagged("Striker").transform().position().xy()), 0,
                1e-4f);
    EXPECT_NEAR(Vec2::distance(at(aim.ArrowVisible), {0, -5}), 0, 1e-4f);
}

TEST_F(PlayRooms, BackToLevelsAndReplayWaitWhileAPieceIsDrawnInHomeShopAndNextDoNot) {
    struct Case {
        const char* name;
        void (SceneSwitch::*press)();
        const char* loads;  // nullptr: the press is ignored
        const char* event;
    } cases[] = {
        {"levels", &SceneSwitch::OpenLevel, nullptr, "Back From Level"},
        {"replay", &SceneSwitch::ReplayLevel, nullptr, "Level Replayed"},
        {"home", &SceneSwitch::OpenHome, "HomeScene", nullptr},
        {"shop", &SceneSwitch::OpenStore, "ShopScene", nullptr},
        {"next", &SceneSwitch::NextLevel, "PlayScene", "Next Pressed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(7);
        DragFromAnywhere::MovesCount = 1;
        Vec2 at = tagged("Coin").transform().position().xy();
        body("Coin").setVelocity((tagged("Player").transform().position().xy() - at).normalized() * 8);
        while (!CheckCollision::IsGameOver) e->frame();
        ASSERT_FALSE(SceneSwitch::Enabled()) << "the coin is being drawn in";
        const int loads = e->sceneLoadCount(), clicks = heard("Select");
        const size_t sent = c.event ? events(c.event).size() : 0;
        e->log().clear();
        (nav().*c.press)();
        e->frame();
        if (c.loads) {
            EXPECT_EQ(e->sceneLoadCount(), loads + 1);
            EXPECT_EQ(e->activeSceneName(), c.loads);
        } else {
            EXPECT_EQ(e->sceneLoadCount(), loads) << "no load";
            EXPECT_EQ(heard("Select"), clicks) << "no sound";
            EXPECT_FALSE(e->log().contains("Open level Pressed"));
        }
        if (c.event) {
            EXPECT_EQ(events(c.event).size(), sent + (c.loads ? 1 : 0));
        }
        SceneSwitch::Enabled(true);
    }
    // Once the coin is in, both answer again.
    open(7);
    nav().ReplayLevel();
    e->frame();
    EXPECT_EQ(events("Level Replayed"), std::vector<std::string>{"7"});
    nav().OpenLevel();
    e->frame();
    EXPECT_EQ(e->activeSceneName(), "LevelScene");
    EXPECT_EQ(events("Back From Level"), std::vector<std::string>{"7"});
    EXPECT_TRUE(e->log().contains("Open level Pressed"));
}

// Drags, the wheel and fingers on a full-screen ad are the ad's: the board behind it stays where
// it was, and the level goes on from there once the ad is closed.
TEST_F(PlayRooms, AFullScreenAdTakesEveryPointerAndTheBoardStaysPut) {
    e->prefs().setInt("FirstOpen", 2);
    open(3);
    e->runSeconds(1.5);
    auto* root = TobrelPlugin::PluginManager::Instance();
    ASSERT_TRUE(root && root->adManager());
    ASSERT_TRUE(root->adManager()->ShowInterstitialAd([](bool) {}));
    e->frame();
    engine::Camera* cam = engine::Camera::main(*e);
    ASSERT_NE(cam, nullptr);
    const engine::Vec3 place = cam->transform().position();
    const float fov = cam->fieldOfView();
    auto& input = e->require<engine::Input>();
    input.injectDrag({540, 900}, {640, 600}, 6);
    while (!input.isPointerQueueEmpty()) e->frame();
    input.injectScroll({540, 960}, -5);
    e->frame();
    input.setTouchSupported(true);
    input.injectTouches(
        {{1, {500, 800}, {}, engine::TouchPhase::Began}, {2, {500, 1100}, {}, engine::TouchPhase::Began}});
    e->frame();
    input.injectTouches(
        {{1, {400, 600}, {}, engine::TouchPhase::Moved}, {2, {400, 1300}, {}, engine::TouchPhase::Moved}});
    e->frame();
    input.injectTouches(
        {{1, {400, 600}, {}, engine::TouchPhase::Ended}, {2, {400, 1300}, {}, engine::TouchPhase::Ended}});
    e->frame();
    input.setTouchSupported(false);
    closeAd();
    EXPECT_EQ(cam->transform().position(), place);
    EXPECT_FLOAT_EQ(cam->fieldOfView(), fov);
    EXPECT_EQ(DragFromAnywhere::MovesCount, 0);
}

// On a phone a press arms a shot at once; a second finger takes the gesture: no push, no move
// counted, the camera pinches, and the next single finger aims and shoots again.
TEST_F(PlayRooms, ASecondFingerCancelsTheArmedShotAndPinchesTheCamera) {
    e->prefs().setInt("FirstOpen", 2);
    open(3);
    auto& input = e->require<engine::Input>();
    input.setTouchSupported(true);
    engine::Camera* cam = engine::Camera::main(*e);
    ASSERT_NE(cam, nullptr);
    const float fov = cam->fieldOfView();
    const engine::Vec3 strikerAt = tagged("Striker").transform().position();
    using engine::TouchPhase;
    auto fingers = [&](std::vector<engine::Touch> f) {
        input.injectTouches(f);
        e->frame();
    };
    fingers({{1, {540, 900}, {}, TouchPhase::Began}});
    fingers({{1, {540, 860}, {}, TouchPhase::Moved}});
    fingers({{1, {540, 700}, {}, TouchPhase::Moved}});
    ASSERT_TRUE(DragFromAnywhere::canMove) << "one finger armed a shot";
    fingers({{1, {540, 700}, {}, TouchPhase::Stationary}, {2, {540, 1200}, {}, TouchPhase::Began}});
    EXPECT_FALSE(DragFromAnywhere::canMove);
    fingers({{1, {540, 600}, {}, TouchPhase::Moved}, {2, {540, 1300}, {}, TouchPhase::Moved}});
    fingers({{1, {540, 600}, {}, TouchPhase::Ended}, {2, {540, 1300}, {}, TouchPhase::Ended}});
    e->runSeconds(1);
    EXPECT_EQ(DragFromAnywhere::MovesCount, 0);
    EXPECT_EQ(tagged("Striker").transform().position(), strikerAt) << "no push";
    EXPECT_LT(cam->fieldOfView(), fov) << "the fingers moved apart: the view narrows";
    // One finger aims as before.
    fingers({{3, {540, 900}, {}, TouchPhase::Began}});
    fingers({{3, {540, 860}, {}, TouchPhase::Moved}});
    fingers({{3, {540, 700}, {}, TouchPhase::Moved}});
    fingers({{3, {540, 700}, {}, TouchPhase::Ended}});
    e->frame();
    EXPECT_EQ(DragFromAnywhere::MovesCount, 1);
}

TEST_F(PlayRooms, TheFirstRunAsksForAnInterstitialOnlyAfterTenLevelsAndThenEveryFifthNext) {
    e->prefs().setInt("FirstOpen", 1);
    open(1);
    e->runSeconds(1.1);  // the ads have loaded
    ASSERT_TRUE(adRuntime().isInterstitialReady());
    const int countedBefore = SceneSwitch::AdCounter();
    struct Case {
        int completed;  // levels completed in this run
        bool asks;
    } cases[] = {{0, false}, {9, false}, {10, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.completed);
        CheckCollision::GameCounter = c.completed;
        const int shown = interstitials();
        nav().NextLevel();
        e->frame();
        EXPECT_EQ(interstitials(), shown + (c.asks ? 1 : 0));
        EXPECT_EQ(e->prefs().getInt("FirstOpen"), c.asks ? 2 : 1);
        EXPECT_EQ(SceneSwitch::AdCounter(), c.asks ? 0 : countedBefore) << "the first run counts no press";
        EXPECT_EQ(e->activeSceneName(), "PlayScene") << "the level loads in either case";
    }
    closeAd();
    // The first one shown ends the first run's rule: from now on every fifth press asks.
    e->runSeconds(1.1);
    for (int press = 1; press <= 5; ++press) {
        SCOPED_TRACE(press);
        const int shown = interstitials();
        nav().NextLevel();
        e->frame();
        EXPECT_EQ(interstitials(), shown + (press == 5 ? 1 : 0));
        EXPECT_EQ(SceneSwitch::AdCounter(), press == 5 ? 0 : press);
    }
    EXPECT_EQ(LevelSelector::SELECTED_LEVEL, 9);
}

TEST_F(PlayRooms, ASkipPaysWhatTheRecordLacksOfThreeStarsAndGoesStraightToTheNextLevelScreen) {
    struct Case {
        int recorded;  // 0: no record
        int credited;
    } cases[] = {{0, 3}, {1, 2}, {3, 0}};
    int level = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recorded);
        ++level;
        if (c.recorded) LevelInfo::SaveLevelInfo(*e, Level{.levelNo = level, .stars = c.recorded});
        e->prefs().setInt("Coins", 5);
        open(level);
        const int counter = CheckCollision::GameCounter;
        pocket().SkipLevel_OK();
        EXPECT_EQ(e->prefs().getInt("Coins"), 5 + c.credited);
        EXPECT_EQ(LevelInfo::GetLevelInfo(*e, level)->stars, 3);
        EXPECT_TRUE(CheckCollision::IsGameOver) << "aiming stops";
        EXPECT_TRUE(showing(pocket().TapToNextScreen));
        EXPECT_FALSE(showing(pocket().UIScreen));
        EXPECT_TRUE(showing(pocket().Confitti));
        EXPECT_EQ(CheckCollision::GameCounter, counter) << "a skip is no completion";
        EXPECT_EQ(e->prefs().getInt("LastLevel"), level) << "as the loader wrote it";
        EXPECT_TRUE(events("Level Completed").empty());
        e->runSeconds(1.5);
        EXPECT_TRUE(CheckCollision::IsGameOver) << "until the play scene starts again";
    }
    // A coin still rolling drops in after the skip: the record already holds three stars, so
    // nothing more is paid and the next-level screen stays.
    const int coins = e->prefs().getInt("Coins");
    DragFromAnywhere::MovesCount = 2;
    potByHand("Coin");
    e->runSeconds(1.5);
    EXPECT_EQ(e->prefs().getInt("Coins"), coins);
    EXPECT_TRUE(showing(pocket().TapToNextScreen));
    EXPECT_FALSE(showing(pocket().RewardAdScreen));
}

TEST_F(PlayRooms, TheSkipButtonWaitsWhileAPieceIsDrawnInAndWithoutAnAdOnlyClicks) {
    open(3);
    e->runSeconds(1.1);  // a rewarded ad is ready
    DragFromAnywhere::MovesCount = 4;
    Vec2 at = tagged("Coin").transform().position().xy();
    body("Coin").setVelocity((tagged("Player").transform().position().xy() - at).normalized() * 8);
    while (!CheckCollision::IsGameOver) e->frame();
    const int clicks = heard("Select");
    pocket().SkipLevel();
    e->frame();
    EXPECT_EQ(adRuntime().currentAd(), nullptr) << "no ad while the coin is drawn in";
    EXPECT_EQ(heard("Select"), clicks);
    e->runSeconds(0.3);
    ASSERT_TRUE(SceneSwitch::Enabled());

    // With the navigation back, the skip asks for the ad; one left early changes nothing.
    e->prefs().setInt("Coins", 0);
    open(4);
    pocket().SkipLevel();
    e->frame();
    auto* ad = adRuntime().currentAd();
    ASSERT_NE(ad, nullptr);
    EXPECT_EQ(heard("Select"), clicks + 1);
    e->config().set("ads_fill_rate", 0.0);  // from now on no ad is ever ready
    std::string error;
    ASSERT_TRUE(e->require<engine::Input>().tapObject(*ad->skipButton(), error)) << error;
    e->runFrames(3);
    EXPECT_TRUE(e->log().contains("SkipLevel_NO Ad Failed"));
    EXPECT_TRUE(showing(pocket().UIScreen));
    EXPECT_FALSE(CheckCollision::IsGameOver);

    // No rewarded ad ready: the offer's and the skip's buttons only click.
    e->runSeconds(1.5);
    ASSERT_FALSE(adRuntime().isRewardedReady());
    pocket().SkipLevel();
    pocket().ShowRewardAd();
    e->runSeconds(0.5);
    EXPECT_EQ(heard("Select"), clicks + 3);
    EXPECT_EQ(adRuntime().currentAd(), nullptr);
    EXPECT_TRUE(showing(pocket().UIScreen));
    EXPECT_FALSE(LevelInfo::GetLevelInfo(*e, 4));
    EXPECT_EQ(e->prefs().getInt("Coins"), 0);
}

TEST_F(PlayRooms, TheConfettiKeepsItsOwnPlaceAcrossAndStandsAtTheTopOfTheView) {
    // Room 11 with its pocket moved off the middle: the confetti stays where the scene put it
    // across the board, wherever the pocket is.
    const fs::path file = dir.path() / "assets" / "Resources" / "Json" / "save.json";
    nlohmann::ordered_json levels;
    {
        std::ifstream in(file);
        levels = nlohmann::ordered_json::parse(in);
    }
    for (auto& [id, part] : levels["Level11"].items())
        if (part.contains("TargetPosition")) part["TargetPosition"] = {2.5, 3, 0};
    std::ofstream(file) << levels.dump();
    open(11);
    ASSERT_NEAR(tagged("Player").transform().position().x, 2.5f, 1e-4f);
    engine::Vec3 c = pocket().Confitti->transform().position();
    EXPECT_NEAR(c.x, 0, 1e-4f);
    EXPECT_NEAR(c.y, 7.5f, 1e-4f);
    EXPECT_NEAR(pocket().Confitti->transform().localScale().y, 7.5f / 6, 1e-4f);
}
