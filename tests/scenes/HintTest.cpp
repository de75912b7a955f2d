// The play screen's hint on the tests' own rooms (tests/e2e/levels/rooms.json) with a solutions
// file of the test's own: when it is free, what it costs, what it shows and when it goes away.
//
// Room level 1: the striker at (0, -4), the coin above it at (0, 0), the pocket at (0, 3).
// Level 12: the pocket straight above the striker, the coin off to the side.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/input/Input.h"
#include "engine/render/SpriteRenderer.h"
#include "game/CheckCollision.h"
#include "game/DragFromAnywhere.h"
#include "game/Hint.h"
#include "game/HintLedger.h"
#include "progress/LevelSelector.h"
#include "scenes/GameScenes.h"
#include "sdk/ads/AdRuntime.h"
#include "sdk/ads/FullScreenAdView.h"
#include "support/TestEngine.h"

using namespace tessaro;
namespace fs = std::filesystem;
using engine::Vec2;

namespace {

// Level 1's stored shot: straight down by 2 units of the level's view (its camera shows 8 units
// above the middle on 960 logical pixels: 120 pixels a unit), released at once. Level 2's waits.
constexpr const char* kSolutions = R"({
  "Level1": {"shots": [{"from": [540, 900], "to": [540, 660], "frames": 6}], "forgiveness": 1.0},
  "Level2": {"shots": [{"from": [540, 900], "to": [600, 700], "frames": 6, "wait": 1.5}]},
  "Level12": {"shots": [{"from": [540, 900], "to": [540, 700], "frames": 6}]}
})";

class Hints : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::path assets = testing_support::assetsWithOwnLevelFile(dir.path());
        fs::copy_file(fs::path(TESSARO_SOURCE_DIR) / "tests/e2e/levels/rooms.json",
                      assets / "Resources" / "Json" / "save.json");
        std::ofstream(assets / "Resources" / "Json" / "solutions.json") << kSolutions;
        auto o = testing_support::testOptions(dir.path() / "data");
        o.assetsDir = assets;
        e = std::make_unique<engine::Engine>(o);
        RegisterGameScenes(*e);
        e->scenes().add("LevelScene", 1, [](engine::Engine& en) { en.createObject("Level Grid"); });
    }
    void TearDown() override { e.reset(); }

    void open(int level) {
        LevelSelector::SELECTED_LEVEL = level;
        e->loadSceneNow("PlayScene");
        e->frame();
    }
    Hint& hint() { return *e->findObjectOfType<Hint>(); }
    HintLedger& ledger() { return e->require<HintLedger>(); }
    engine::GameObject& ghost() { return *hint().Ghost; }
    void drag(Vec2 from, Vec2 to) {
        auto& input = e->require<engine::Input>();
        input.injectDrag(from, to, 6);
        while (!input.isPointerQueueEmpty()) e->frame();
    }
    /// A nudge that sends the striker nowhere near the coin, and the rest of its turn.
    void miss() {
        drag({540, 900}, {555, 900});
        e->runSeconds(DragFromAnywhere::kTurnSeconds + 0.2);
    }
    void press() {
        std::string error;
        ASSERT_TRUE(e->require<engine::Input>().tapObject("Canvas/UIScreen/Hint Button", error)) << error;
        e->runFrames(3);
    }
    /// Frames since the last load (the scene's own count restarts with each start of Hint).
    float sinceLoad() { return hint().elapsed(); }
    sdk::ads::AdRuntime& ads() { return e->require<sdk::ads::AdRuntime>(); }
    void leaveAd(bool watched) {
        auto* ad = ads().currentAd();
        ASSERT_NE(ad, nullptr);
        std::string error;
        ASSERT_TRUE(
            e->require<engine::Input>().tapObject(watched ? *ad->closeButton() : *ad->skipButton(), error))
            << error;
        e->runFrames(3);
    }

    testing_support::TempDir dir;
    std::unique_ptr<engine::Engine> e;
};

}  // namespace

TEST(HintShots, TheFirstStoredShotOfALevelOrWhyThereIsNone) {
    struct Case {
        const char* text;
        int level;
        bool found;
        float wait;
    } cases[] = {
        {R"({"Level3": {"shots": [{"from": [1, 2], "to": [3, 4], "frames": 6, "wait": 0.75}]}})", 3, true,
         0.75f},
        {R"({"Level3": {"shots": [{"from": [1, 2], "to": [3, 4], "frames": 6}]}})", 3, true, 0},
        {R"({"Level3": {"shots": [{"from": [1, 2], "to": [3, 4], "frames": 6}, {"from": [0, 0], "to": [0, 9],
            "frames": 2, "wait": 4}]}})",
         3, true, 0},
        {R"({"Level3": {"shots": [{"from": [1, 2], "to": [3, 4], "frames": 6}]}})", 4, false, 0},
        {R"({"Level3": {"shots": []}})", 3, false, 0},
        {R"({"Level3": {"shots": [{"from": [1], "to": [3, 4], "frames": 6}]}})", 3, false, 0},
        {R"({"Level3": {"shots": [{"from": [1, 2], "to": [3, "4"], "frames": 6}]}})", 3, false, 0},
        {R"({"Level3": {"shots": [{"from": [1, 2], "to": [3, 4], "frames": 0}]}})", 3, false, 0},
        {R"({"Level3": {"shots": [{"from": [1, 2], "to": [3, 4], "frames": 6, "wait": -1}]}})", 3, false, 0},
        {R"({"Level3": {"shots": [{"from": [1, 2], "to": [3, 4], "frames": 6, "wait": "soon"}]}})", 3, false,
         0},
        {R"({"Level3": )", 3, false, 0},
        {R"([1, 2])", 3, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        auto shot = Hint::ReadShot(c.text, c.level, error);
        ASSERT_EQ(shot.has_value(), c.found) << error;
        if (!shot) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(shot->from.x, 1);
        EXPECT_EQ(shot->from.y, 2);
        EXPECT_EQ(shot->to.x, 3);
        EXPECT_EQ(shot->to.y, 4);
        EXPECT_EQ(shot->frames, 6);
        EXPECT_FLOAT_EQ(shot->wait, c.wait);
    }
}

TEST_F(Hints, ThreeMissedShotsMakeItFreeAndItRestartsTheLevelWithTheGhostOfTheStoredAim) {
    open(1);
    e->runSeconds(1.1);
    auto* image = hint().ButtonImage.get();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->sprite(), hint().adPicture);
    miss();
    miss();
    EXPECT_EQ(ledger().missedShots(), 2);
    EXPECT_FALSE(ledger().free());
    EXPECT_EQ(image->sprite(), hint().adPicture);
    miss();
    EXPECT_TRUE(ledger().free());
    EXPECT_EQ(hint().ButtonImage->sprite(), hint().freePicture) << "the button shows it is free";
    EXPECT_EQ(ads().currentAd(), nullptr);

    press();
    EXPECT_EQ(ads().currentAd(), nullptr) << "free: no ad";
    ASSERT_TRUE(hint().shown()) << "the level started again with the hint";
    EXPECT_EQ(DragFromAnywhere::MovesCount, 0);
    EXPECT_LT(sinceLoad(), 0.1f);
    EXPECT_TRUE(ghost().activeInHierarchy());
    // The ghost points the way the stored drag aims: straight down, the striker's way up.
    const float angle = ghost().transform().localEulerAngles().z;
    EXPECT_NEAR(std::fmod(angle + 360.0f, 360.0f), 270.0f, 0.5f);
    int lit = 0;
    for (auto& mark : hint().GhostMarks) lit += mark->activeSelf();
    EXPECT_GE(lit, 1);
    EXPECT_LT(lit, 7) << "a drag of two units fills the gauge part of the way";
    EXPECT_FALSE(hint().Pulse->activeSelf()) << "no moment to wait for";

    // Played as shown, the shot pots the coin; the ghost goes with the shot.
    drag({540, 900}, {540, 660});
    EXPECT_FALSE(hint().shown());
    EXPECT_FALSE(ghost().activeInHierarchy());
    int frames = 0;
    while (!CheckCollision::IsGameOver && frames++ < 300) e->frame();
    EXPECT_TRUE(CheckCollision::IsGameOver) << "the stored shot pots the coin";
    e->frame();
    EXPECT_EQ(ledger().missedShots(), 0) << "a potted coin starts the count again";
}

TEST_F(Hints, APottedStrikerAndAReplayInFlightCountAsShotsAndAnotherLevelStartsAfresh) {
    open(12);
    e->runSeconds(0.5);
    drag({540, 900}, {540, 700});  // straight at the pocket: the striker drops in, the level restarts
    int frames = 0;
    while (DragFromAnywhere::MovesCount > 0 && frames++ < 400) e->frame();
    ASSERT_EQ(DragFromAnywhere::MovesCount, 0) << "the level started again";
    EXPECT_EQ(ledger().missedShots(), 1);
    drag({540, 900}, {555, 900});
    e->runSeconds(0.5);
    std::string error;
    ASSERT_TRUE(e->require<engine::Input>().tapObject("Canvas/UIScreen/Replay Button", error)) << error;
    e->runFrames(5);
    EXPECT_EQ(ledger().missedShots(), 2) << "a restart in flight keeps the shot";
    miss();
    EXPECT_TRUE(ledger().free());

    open(1);
    EXPECT_EQ(ledger().missedShots(), 0);
    EXPECT_FALSE(ledger().free());
}

TEST_F(Hints, BeforeItIsFreeItCostsAWatchedRewardedAd) {
    open(1);
    press();  // no ad ready yet (ads load for a second)
    EXPECT_FALSE(hint().shown());
    EXPECT_EQ(ads().currentAd(), nullptr);
    miss();

    press();
    leaveAd(false);
    EXPECT_TRUE(e->log().contains("Hint Ad Failed"));
    e->runFrames(2);
    EXPECT_FALSE(hint().shown());
    EXPECT_EQ(ledger().missedShots(), 1) << "the level did not start again";

    e->runSeconds(1.1);
    press();
    leaveAd(true);
    e->runFrames(2);
    EXPECT_TRUE(e->log().contains("Hint Ad Success"));
    EXPECT_TRUE(hint().shown());
    EXPECT_EQ(ledger().missedShots(), 1);

    // The hint is for the start it restarted: the next start is plain again.
    std::string error;
    ASSERT_TRUE(e->require<engine::Input>().tapObject("Canvas/UIScreen/Replay Button", error)) << error;
    e->runFrames(3);
    EXPECT_FALSE(hint().shown());
}

TEST_F(Hints, ATimedShotPulsesOnceAtTheMomentToRelease) {
    open(2);
    ledger().grant();
    e->loadSceneNow("PlayScene");
    e->frame();
    ASSERT_TRUE(hint().shown());
    ASSERT_TRUE(hint().shot());
    EXPECT_FLOAT_EQ(hint().shot()->wait, 1.5f);
    const float releaseAt = 1.5f + 7.0f / 60.0f;
    auto& pulse = *hint().Pulse;
    while (sinceLoad() < releaseAt - 0.05f) {
        EXPECT_FALSE(pulse.activeSelf()) << sinceLoad();
        e->frame();
    }
    e->runSeconds(0.1);
    EXPECT_TRUE(pulse.activeSelf());
    const float alpha = pulse.getComponent<engine::SpriteRenderer>()->color().a;
    EXPECT_GT(alpha, 0.5f);
    e->runSeconds(Hint::kPulseSeconds);
    EXPECT_FALSE(pulse.activeSelf()) << "one pulse";
    EXPECT_TRUE(hint().shown()) << "the ghost stays until the shot";
}
