// Aiming and shooting on a small board of its own: the clamp, the gauge's fill and marks, the
// arrow's turn, the push, the turn's end, the states of a press, and the hand hint; and the
// striker's skin and trail.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/input/Input.h"
#include "engine/input/InputSurface.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "game/CheckCollision.h"
#include "game/DragFromAnywhere.h"
#include "game/GameHandler.h"
#include "progress/LevelSelector.h"
#include "scenes/AudioPlayer.h"
#include "support/TestEngine.h"

using namespace tessaro;
using engine::Vec2;
using engine::Vec3;

namespace {

// The camera shows 100 logical pixels per world unit around the origin: screen (540, 960) is
// world (0, 0), and a drag of 100 px is one unit.
constexpr float kPixelsPerUnit = 100;
constexpr Vec2 kCentre{540, 960};

class AimFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        CheckCollision::IsGameOver = false;
        LevelSelector::SELECTED_LEVEL = 3;
        t->scenes().add("PlayScene", 2, [this](engine::Engine& e) { build(e); });
    }
    void TearDown() override { CheckCollision::IsGameOver = false; }

    void build(engine::Engine& e) {
        AddAudioHandler(e);
        auto& cam = e.createObject("Main Camera");
        cam.setTag("MainCamera");
        cam.transform().setPosition({0, 0, -10});
        cam.addComponent<engine::Camera>().setOrthographicSize(9.6f);

        auto& piece = e.createObject("Striker");
        piece.setTag("Striker");
        piece.transform().setPosition({0, -5, 0});
        auto& body = piece.addComponent<engine::Rigidbody2D>();
        body.setGravityScale(0);
        body.setFreezeRotation(true);
        piece.addComponent<engine::CircleCollider2D>().setRadius(0.3f);
        piece.addComponent<engine::BoxCollider2D>().setSize({0.4f, 0.4f});

        auto& arrow = e.createObject("Arrow");
        auto& filler = e.createObject("Filler", &arrow);
        filler.transform().setLocalScale({1, 0.5f, 1});
        auto& hand = e.createObject("Hand");
        hand.setActive(false);
        auto& canvas = e.createObject("Canvas");
        canvas.addComponent<engine::Canvas>();
        auto& moves = e.createObject("Moves", &canvas);
        auto& label = moves.addComponent<engine::Label>();
        label.setText("Moves: 0");
        label.setRaycastTarget(false);  // over the middle of the screen, where the drags begin

        auto& surface = e.createObject("Drag Area");
        surface.addComponent<engine::InputSurface>();
        auto& aiming = surface.addComponent<DragFromAnywhere>();
        aiming.Striker = piece.ref();
        aiming.ArrowVisible = arrow.ref();
        aiming.ArrowFiller = filler.ref();
        aiming.DragHand = hand.ref();
        aiming.MovesCountTxt = label.refAs<engine::Label>();
        for (int i = 0; i < 7; ++i)
            aiming.levelInc.push_back(e.createObject("Mark " + std::to_string(i), &arrow).ref());
    }

    void open(int firstOpen = 2) {
        t->prefs().setInt("FirstOpen", firstOpen);
        t->loadSceneNow("PlayScene");
        t->frame();
        aim = t->findObjectOfType<DragFromAnywhere>();
        striker = t->findWithTag("Striker")->getComponent<engine::Rigidbody2D>();
    }

    /// A drag of `units` world units from the centre of the screen; waits for its release when
    /// asked, else stops with the pointer still held at the end.
    void drag(Vec2 units, bool release = true) {
        input.injectDrag(kCentre, kCentre + units * kPixelsPerUnit, 4);
        int frames = release ? 1000 : 6;  // the press, the drag's start, four moves
        for (int i = 0; i < frames && !input.isPointerQueueEmpty(); ++i) t->frame();
    }

    std::vector<bool> marks() const {
        std::vector<bool> out;
        for (auto& m : aim->levelInc) out.push_back(m->activeSelf());
        return out;
    }

    testing_support::TestEngine t;
    engine::Input& input = t->require<engine::Input>();
    DragFromAnywhere* aim = nullptr;
    engine::Rigidbody2D* striker = nullptr;
};

}  // namespace

TEST_F(AimFixture, SetDiffClampsToTheDragLimit) {
    open();
    const float cases[][2] = {{0, 0}, {2.5f, 2.5f}, {3, 3}, {-3, -3}, {3.0001f, 3}, {-7, -3}, {1e9f, 3}};
    for (auto& c : cases) EXPECT_EQ(aim->SetDiff(c[0]), c[1]) << c[0];
    aim->dragLimit = 1.5f;
    EXPECT_EQ(aim->SetDiff(2), 1.5f);
}

TEST_F(AimFixture, TheDragFillsTheGaugeTurnsTheArrowAndShowsTheMarks) {
    struct Case {
        Vec2 drag;
        float fill;
        int marks;  // marks 0 .. marks-1 show
        float angle;
    } cases[] = {
        {{5, 0}, 1, 7, 0},           // clamped to 3: full
        {{0, -2}, 0.6f, 4, -90},     // 2 x 2 x 0.15
        {{0.5f, 0}, 0.0375f, 0, 0},  // below the first mark
        {{-2.17f, 2.17f}, 0.999f, 6, 135},
        {{-1, -1}, 0.2121f, 2, -135},
        {{0, 1.53f}, 0.3511f, 3, 90},
        {{0, 2.36f}, 0.8354f, 6, 90},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.drag.x) + "," + std::to_string(c.drag.y));
        drag(c.drag, false);
        EXPECT_TRUE(aim->ArrowVisible->activeSelf());
        EXPECT_TRUE(aim->ArrowFiller->activeSelf());
        EXPECT_NEAR(aim->filler_Scale.x, c.fill, 1e-3f);
        Vec3 scale = aim->ArrowFiller->transform().localScale();
        EXPECT_NEAR(scale.x, c.fill, 1e-3f);
        EXPECT_EQ(scale.y, 0.5f) << "the filler keeps its own height";
        std::vector<bool> want(7, false);
        for (int i = 0; i < c.marks; ++i) want[static_cast<size_t>(i)] = true;
        EXPECT_EQ(marks(), want);
        float z = aim->ArrowVisible->transform().localEulerAngles().z;
        EXPECT_NEAR(std::remainder(z - c.angle, 360.0f), 0, 0.05f);
        // Let go and wait for the turn to end before the next case.
        for (int i = 0; i < 100 && !input.isPointerQueueEmpty(); ++i) t->frame();
        t->runSeconds(3.1);
    }
}

TEST_F(AimFixture, TheReleasePushesOppositeToTheClampedDrag) {
    struct Case {
        Vec2 drag;
        Vec2 push;
    } cases[] = {
        {{5, 0}, {-2700, 0}}, {{0, -2}, {0, 1800}}, {{0.5f, 0}, {-450, 0}}, {{-4, 4}, {2700, -2700}}};
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.drag.x) + "," + std::to_string(c.drag.y));
        striker->transform().setPosition({0, -5, 0});
        drag(c.drag);
        t->runFrames(3);  // the push acts for one physics step: velocity = force x 0.02 / mass
        Vec2 v = striker->velocity();
        EXPECT_NEAR(v.x, c.push.x * engine::Time::kFixedStep, 0.05f);
        EXPECT_NEAR(v.y, c.push.y * engine::Time::kFixedStep, 0.05f);
        EXPECT_FALSE(aim->ArrowVisible->activeSelf());
        t->runSeconds(3.1);
    }
    EXPECT_EQ(DragFromAnywhere::MovesCount, 4);
}

TEST_F(AimFixture, AShotsTurnLastsThreeSecondsWhateverThePlayerDoes) {
    open();
    auto& audio = t->require<engine::Audio>();
    auto* box = striker->gameObject().getComponent<engine::BoxCollider2D>();
    drag({0, -1});
    EXPECT_EQ(DragFromAnywhere::MovesCount, 1);
    EXPECT_EQ(aim->MovesCountTxt->text(), "Moves: 1");
    EXPECT_EQ(audio.playedCount("Shoot"), 1);
    EXPECT_FALSE(box->enabled()) << "the box collider is off during the turn";
    EXPECT_TRUE(DragFromAnywhere::StrikerInMovement);
    EXPECT_FALSE(DragFromAnywhere::canMove);

    // A second shot during the turn is refused.
    t->runSeconds(1);
    drag({0, -2});
    EXPECT_EQ(DragFromAnywhere::MovesCount, 1);
    EXPECT_FALSE(aim->ArrowVisible->activeSelf());

    // Three seconds after the release the striker stops, still moving or not.
    t->runSeconds(1.7);
    EXPECT_GT(striker->velocity().length(), 0.1f);
    t->runSeconds(0.4);
    EXPECT_EQ(striker->velocity(), (Vec2{0, 0}));
    EXPECT_TRUE(box->enabled());
    EXPECT_FALSE(DragFromAnywhere::StrikerInMovement);
    drag({1, 0});
    EXPECT_EQ(DragFromAnywhere::MovesCount, 2);
    EXPECT_EQ(aim->MovesCountTxt->text(), "Moves: 2");
}

TEST_F(AimFixture, APressWithoutADragArmsButNeverShoots) {
    open();
    input.injectTap(kCentre);
    for (int i = 0; i < 5; ++i) t->frame();
    EXPECT_EQ(DragFromAnywhere::MovesCount, 0);
    EXPECT_TRUE(DragFromAnywhere::StrikerInMovement) << "armed";
    EXPECT_TRUE(DragFromAnywhere::canMove);
    EXPECT_FALSE(DragFromAnywhere::isDragged);
    EXPECT_EQ(striker->velocity(), (Vec2{0, 0}));
    // The next press is refused, but its drag still aims and shoots: the component is still armed.
    drag({0, -1});
    EXPECT_EQ(DragFromAnywhere::MovesCount, 1);
    t->runFrames(2);
    EXPECT_GT(striker->velocity().y, 0);
}

TEST_F(AimFixture, NothingAnswersWhileTheCoinIsPotted) {
    open();
    drag({0, -1.5f}, false);
    ASSERT_TRUE(aim->ArrowVisible->activeSelf());
    Vec3 scale = aim->ArrowFiller->transform().localScale();
    CheckCollision::IsGameOver = true;
    for (int i = 0; i < 100 && !input.isPointerQueueEmpty(); ++i) t->frame();
    EXPECT_EQ(DragFromAnywhere::MovesCount, 0) << "the release did not shoot";
    EXPECT_TRUE(aim->ArrowVisible->activeSelf()) << "an arrow showing stays as it was";
    EXPECT_EQ(aim->ArrowFiller->transform().localScale(), scale);
    t->runSeconds(4);
    drag({0, -1});
    EXPECT_EQ(DragFromAnywhere::MovesCount, 0);
}

// The hint hand stands aside while the striker is in flight and comes back for the next shot.
TEST_F(AimFixture, TheHandHidesWhileTheStrikerIsInFlight) {
    LevelSelector::SELECTED_LEVEL = 1;
    open(1);
    ASSERT_TRUE(aim->DragHand->activeSelf());
    drag({0, -1});
    ASSERT_EQ(DragFromAnywhere::MovesCount, 1);
    EXPECT_FALSE(aim->DragHand->activeSelf());
    t->runSeconds(2.5);
    EXPECT_FALSE(aim->DragHand->activeSelf()) << "still in flight";
    t->runSeconds(0.6);
    EXPECT_TRUE(aim->DragHand->activeSelf()) << "the turn is over: the next shot";
}

TEST_F(AimFixture, StartResetsTheFlagsAndShowsTheHandOnlyOnTheFirstRunsFirstLevel) {
    struct Case {
        int firstOpen, level;
        bool hand;
    } cases[] = {{1, 1, true}, {1, 2, false}, {2, 1, false}, {0, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("FirstOpen " + std::to_string(c.firstOpen) + " level " + std::to_string(c.level));
        DragFromAnywhere::MovesCount = 7;
        DragFromAnywhere::StrikerInMovement = DragFromAnywhere::canMove = DragFromAnywhere::isDragged = true;
        LevelSelector::SELECTED_LEVEL = c.level;
        open(c.firstOpen);
        EXPECT_EQ(DragFromAnywhere::MovesCount, 0);
        EXPECT_FALSE(DragFromAnywhere::StrikerInMovement || DragFromAnywhere::canMove ||
                     DragFromAnywhere::isDragged);
        EXPECT_FALSE(aim->ArrowVisible->activeSelf());
        EXPECT_EQ(aim->DragHand->activeSelf(), c.hand);
        EXPECT_EQ(t->time().targetFrameRate, 60);
    }
}

TEST(GameHandler, DressesTheStrikerByNameAndTheLastMatchWins) {
    struct Case {
        const char* striker;  // nullptr: never stored
        const char* trail;
        const char* wantSprite;
        const char* wantTrail;
        int wantSpriteIndex;  // which of the two "Striker 3" sprites, when it matters
    } cases[] = {
        {"Striker 2", "Trail 1", "Striker 2", "Trail 1", -1},
        {"Striker 3", "Trail 3", "Striker 3", "Trail 3", 1},
        {"striker 2", "Trail 9", "Scene Striker", "Scene Trail", -1},
        {nullptr, nullptr, "Scene Striker", "Scene Trail", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.striker ? c.striker : "nothing stored");
        testing_support::TestEngine t;
        if (c.striker) t->prefs().setString("Selected_Striker", c.striker);
        if (c.trail) t->prefs().setString("Selected_Trail", c.trail);
        std::vector<std::shared_ptr<engine::Sprite>> sprites;
        for (const char* n : {"Striker 1", "Striker 2", "Striker 3", "Striker 3"})
            sprites.push_back(
                engine::Sprite::create(engine::Texture::solid(4, 4, engine::Color::white()), n));
        t->scenes().add("PlayScene", 2, [&](engine::Engine& e) {
            auto& striker = e.createObject("Striker");
            striker.addComponent<engine::SpriteRenderer>().setSprite(engine::Sprite::create(
                engine::Texture::solid(4, 4, engine::Color::white()), "Scene Striker"));
            striker.addComponent<engine::TrailRenderer>().setMaterial(
                engine::Material::create("Scene Trail"));
            auto& handler = e.createObject("Game Handler").addComponent<GameHandler>();
            handler.striker = striker.ref();
            handler.strikers = sprites;
            for (const char* n : {"Trail 1", "Trail 2", "Trail 3"})
                handler.trails.push_back(engine::Material::create(n));
        });
        t->loadSceneNow("PlayScene");
        t->frame();
        engine::GameObject* s = t->find("Striker");
        EXPECT_EQ(s->getComponent<engine::SpriteRenderer>()->sprite()->name, c.wantSprite);
        if (c.wantSpriteIndex >= 0) {
            EXPECT_EQ(s->getComponent<engine::SpriteRenderer>()->sprite(), sprites[3]) << "the last one wins";
        }
        EXPECT_EQ(s->getComponent<engine::TrailRenderer>()->material()->name, c.wantTrail);
        std::string line = std::string("Selected Striker = ") + (c.striker ? c.striker : "") +
                           "\nSelected Trail = " + (c.trail ? c.trail : "");
        EXPECT_TRUE(t->log().contains(line));
        EXPECT_TRUE(t->log().contains("Coins Text not found")) << "the balance label is refreshed first";
    }
}
