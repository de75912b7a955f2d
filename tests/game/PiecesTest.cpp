// The board pieces with real physics: obstacles travelling and turning back, the striker's contact
// bursts, sounds and camera shakes, the shake itself, and the speed pads.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Templates.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/TilemapCollider2D.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Tilemap.h"
#include "game/CameraShake.h"
#include "game/CheckCollision.h"
#include "game/Obstacle.h"
#include "game/ShockWaveHandler.h"
#include "game/speedController.h"
#include "scenes/AudioPlayer.h"
#include "scenes/GameScenes.h"
#include "support/TestEngine.h"

using namespace tessaro;
using engine::Vec2;
using engine::Vec3;

namespace {

engine::GameObject& wall(engine::Engine& e, const std::string& name, std::vector<engine::Vec3i> cells) {
    auto& o = e.createObject(name);
    auto& map = o.addComponent<engine::Tilemap>();
    auto tile = std::make_shared<engine::Tile>();
    tile->name = "Tile_Stone";
    for (auto c : cells) map.setTile(c, tile);
    o.addComponent<engine::TilemapCollider2D>();
    return o;
}

std::vector<engine::Vec3i> column(int x, int from, int to) {
    std::vector<engine::Vec3i> out;
    for (int y = from; y <= to; ++y) out.push_back({x, y, 0});
    return out;
}

std::vector<engine::Vec3i> row(int y, int from, int to) {
    std::vector<engine::Vec3i> out;
    for (int x = from; x <= to; ++x) out.push_back({x, y, 0});
    return out;
}

Obstacle& bar(engine::Engine& e, Vec2 at, float degrees, const char* tag, float speed) {
    auto& o = e.createObject("Obstacle");
    o.setTag(tag);
    o.transform().setPosition({at.x, at.y, 0});
    o.transform().setEulerAngles({0, 0, degrees});
    auto& body = o.addComponent<engine::Rigidbody2D>();
    body.setBodyType(engine::RigidbodyType2D::Kinematic);
    o.addComponent<engine::BoxCollider2D>().setSize({1.5f, 0.4f});
    auto& ob = o.addComponent<Obstacle>();
    ob.speed = speed;
    return ob;
}

engine::Rigidbody2D& disc(engine::Engine& e, const char* name, const char* tag, Vec2 at) {
    auto& o = e.createObject(name);
    o.setTag(tag);
    o.transform().setPosition({at.x, at.y, 0});
    auto& body = o.addComponent<engine::Rigidbody2D>();
    body.setGravityScale(0);
    body.setFreezeRotation(true);
    auto& c = o.addComponent<engine::CircleCollider2D>();
    c.setRadius(0.3f);
    c.setSharedMaterial(engine::PhysicsMaterial2D{0, 0.8f});
    return body;
}

}  // namespace

TEST(Obstacles, TravelAlongTheirOwnAxisAndTurnBackAtEveryContact) {
    struct Case {
        const char* tag;
        float degrees;
        Vec2 way;  // the first direction in the world
    } cases[] = {{"Obstacle_Left", 90, {0, -1}},
                 {"Obstacle_Right", 0, {1, 0}},
                 {"Obstacle_Left", 0, {-1, 0}},
                 {"Obstacle_Right", 180, {-1, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " at " + std::to_string(c.degrees));
        testing_support::TestEngine t;
        Obstacle& ob = bar(*t, {0, 0}, c.degrees, c.tag, 2);
        // A room whose walls' faces stand 3 units from the middle on every side.
        wall(*t, "TileMap 1", column(3, -6, 6));
        wall(*t, "TileMap 2", column(-4, -6, 6));
        wall(*t, "TileMap 3", row(3, -6, 6));
        wall(*t, "TileMap 4", row(-4, -6, 6));
        auto along = [&] { return Vec2::dot(ob.transform().position().xy(), c.way); };
        t->runSeconds(0.5);
        EXPECT_NEAR(along(), 1.0f, 0.05f) << "2 units per second along its own x axis";
        EXPECT_NEAR(Vec2::dot(ob.transform().position().xy(), {-c.way.y, c.way.x}), 0, 1e-3f);
        // Half the bar is 0.75 long: its end meets the wall with its middle at 2.25, and it turns.
        float farthest = 0;
        for (int i = 0; i < 120; ++i) {  // until 2.5 s
            t->frame();
            farthest = std::max(farthest, along());
        }
        EXPECT_NEAR(farthest, 2.25f, 0.1f);
        EXPECT_NEAR(along(), -0.5f, 0.1f) << "back the other way at the same speed";
        // It turns again at the far wall (at about 3.4 s), so after two contacts it runs its
        // first way again.
        t->runSeconds(1.5);
        float before = along();
        t->runSeconds(0.25);
        EXPECT_NEAR(along() - before, 0.5f, 0.05f);
    }
}

TEST(Obstacles, AnyOtherTagStandsStillAndABarWithoutABodyMovesItsTransform) {
    testing_support::TestEngine t;
    Obstacle& still = bar(*t, {0, 0}, 0, "Untagged", 2);
    auto& loose = t->createObject("Loose");
    loose.setTag("Obstacle_Right");
    auto& looseBar = loose.addComponent<Obstacle>();
    looseBar.speed = 3;
    t->runSeconds(1);
    EXPECT_EQ(still.transform().position(), (Vec3{0, 0, 0}));
    EXPECT_EQ(still.direction, (Vec3{0, 0, 0}));
    EXPECT_NEAR(loose.transform().position().x, 3, 0.06f);
}

TEST(Obstacles, AMovingBarSendsTheStrikerOffFasterThanItCame) {
    testing_support::TestEngine t;
    // A bar standing across the x axis, travelling along it towards the striker at 3 units/s.
    Obstacle& pusher = bar(*t, {-3, 0}, 0, "Obstacle_Right", 3);
    auto* box = pusher.gameObject().getComponent<engine::BoxCollider2D>();
    box->setSize({0.4f, 1.5f});
    box->setSharedMaterial(engine::PhysicsMaterial2D{0, 0.8f});
    auto& striker = disc(*t, "Striker", "Striker", {0, 0});
    striker.setVelocity({-2, 0});
    for (int i = 0; i < 120 && striker.velocity().x < 0; ++i) t->frame();
    t->runFrames(2);
    // 5 units/s closing speed, 0.8 of it given back, on top of the bar's 3.
    EXPECT_NEAR(striker.velocity().x, 7, 0.5f);
    EXPECT_LT(pusher.direction.x, 0) << "the bar turned back at the contact";
}

namespace {

/// A striker with its own clip and ShockWaveHandler between the board's walls, the camera holder
/// with CameraShake, the audio player, and a coin; the game's templates are registered.
class ContactFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        CheckCollision::IsGameOver = false;
        RegisterGameScenes(*t);
        t->scenes().add("Fixture", 50, [this](engine::Engine& e) {
            AddAudioHandler(e);
            auto& holder = e.createObject("Camera Holder");
            holder.addComponent<CameraShake>();
            wall(e, "TileMap 3", column(4, -4, 4));
            coin = &disc(e, "Coin", "Coin", {-3, 0});
            striker = &disc(e, "Striker", "Striker", {0, 0});
            striker->gameObject().addComponent<engine::AudioSource>().setClip(
                engine::AudioClip::load(e, "Sounds/Hit"));
            striker->gameObject().getComponent<engine::AudioSource>()->playOnAwake = false;
            striker->gameObject().addComponent<ShockWaveHandler>();
        });
        t->loadSceneNow("Fixture");
        t->frame();
        audio.clearPlayed();
    }
    void TearDown() override { CheckCollision::IsGameOver = false; }
    int bursts() {
        int n = 0;
        for (auto* o : t->allObjects()) n += o->name() == "ShockWave(Clone)" && !o->destroyRequested();
        return n;
    }

    testing_support::TestEngine t;
    engine::Audio& audio = t->require<engine::Audio>();
    engine::Rigidbody2D* striker = nullptr;
    engine::Rigidbody2D* coin = nullptr;
};

}  // namespace

TEST_F(ContactFixture, AWallHitBurstsSoundsAndShakesTheCamera) {
    striker->setVelocity({6, 0});
    for (int i = 0; i < 60 && striker->velocity().x > 0; ++i) t->frame();
    ASSERT_LT(striker->velocity().x, 0) << "rebounded off the wall";
    EXPECT_EQ(audio.playedCount("Hit"), 1);
    EXPECT_EQ(audio.playedCount("StrikerHit"), 0);
    ASSERT_EQ(bursts(), 1);
    auto* burst = t->find("ShockWave(Clone)");
    EXPECT_NEAR(burst->transform().position().x, 4, 0.05f) << "at the contact point, on the wall's face";
    EXPECT_EQ(burst->transform().position().z, 0);
    EXPECT_TRUE(burst->getComponent<engine::ParticleSystem>()->isPlaying());
    auto* shake = CameraShake::Instance.get();
    ASSERT_NE(shake, nullptr);
    EXPECT_EQ(shake->shaking(), 1);
    t->runSeconds(0.3);
    EXPECT_EQ(shake->shaking(), 0);
    EXPECT_EQ(shake->transform().localPosition(), (Vec3{0, 0, 0}));
    t->runSeconds(2);
    EXPECT_EQ(bursts(), 0) << "the burst removes itself when its particles are done";
}

TEST_F(ContactFixture, TheBurstTemplateIsReadyBeforeTheFirstHit) {
    // Built (its pictures decoded) when the striker starts, so that the first contact only clones it.
    EXPECT_EQ(bursts(), 0);
    engine::GameObject* built = nullptr;
    for (auto* o : t->allObjects())
        if (o->name() == "ShockWave" && o->parent() && o->parent()->name() == engine::Templates::kHolderName)
            built = o;
    ASSERT_NE(built, nullptr);
    auto* ring = built->getComponent<engine::ParticleSystem>();
    ASSERT_NE(ring, nullptr);
    ASSERT_NE(ring->sprite, nullptr);
    EXPECT_GT(ring->sprite->texture->width(), 1) << "the ring's picture is decoded";
}

TEST_F(ContactFixture, AfterTheCoinIsPottedWallsShakeNothing) {
    CheckCollision::IsGameOver = true;
    striker->setVelocity({6, 0});
    for (int i = 0; i < 60 && striker->velocity().x > 0; ++i) t->frame();
    EXPECT_EQ(CameraShake::Instance->shaking(), 0);
    EXPECT_EQ(audio.playedCount("Hit"), 1) << "the burst and the sound still come";
    EXPECT_EQ(bursts(), 1);
}

TEST_F(ContactFixture, HittingTheCoinPlaysTheOwnClipAndStrikerHitButShakesNothing) {
    striker->setVelocity({-6, 0});
    for (int i = 0; i < 60 && coin->velocity().x == 0; ++i) t->frame();
    EXPECT_EQ(audio.playedCount("Hit"), 1);
    EXPECT_EQ(audio.playedCount("StrikerHit"), 1);
    EXPECT_EQ(CameraShake::Instance->shaking(), 0);
    // With effects off the striker's own clip still sounds: it does not go through the player.
    t->prefs().setString("SfxPref", "Off");
    audio.clearPlayed();
    coin->transform().setPosition({-3, 2, 0});
    coin->setVelocity({0, -6});
    for (int i = 0; i < 60 && audio.playedCount("Hit") == 0; ++i) t->frame();
    EXPECT_EQ(audio.playedCount("Hit"), 1);
    EXPECT_EQ(audio.playedCount("StrikerHit"), 0);
}

TEST_F(ContactFixture, WithoutAnAudioSourceOnlyTheStrikerHitSounds) {
    t->destroy(*striker->gameObject().getComponent<engine::AudioSource>());
    t->frame();
    striker->setVelocity({-6, 0});
    for (int i = 0; i < 60 && coin->velocity().x == 0; ++i) t->frame();
    EXPECT_EQ(audio.playedCount("Hit"), 0);
    EXPECT_EQ(audio.playedCount("StrikerHit"), 1);
    EXPECT_EQ(bursts(), 1);
}

TEST(ShockWave, AMissingTemplateIsLoggedOnceAndTheRestStillHappens) {
    testing_support::TestEngine t;  // the game's templates are not registered here
    t->scenes().add("Fixture", 50, [](engine::Engine& e) {
        e.createObject("Camera Holder").addComponent<CameraShake>();
        wall(e, "TileMap 1", column(4, -4, 4));
        auto& striker = disc(e, "Striker", "Striker", {0, 0});
        striker.setVelocity({6, 0});
        striker.gameObject().addComponent<ShockWaveHandler>();
    });
    t->loadSceneNow("Fixture");
    auto* body = t->findWithTag("Striker")->getComponent<engine::Rigidbody2D>();
    for (int i = 0; i < 60 && body->velocity().x > 0; ++i) t->frame();
    EXPECT_EQ(CameraShake::Instance->shaking(), 1) << "the wall still shakes the camera";
    // Back to the wall once more: still one line.
    body->setVelocity({6, 0});
    t->runSeconds(1);
    int lines = 0;
    for (auto& l : t->log().lines()) lines += l.text == "Template not found: ShockWave";
    EXPECT_EQ(lines, 1);
}

TEST(Shake, JittersWithinTheMagnitudeThenComesBackToRest) {
    testing_support::TestEngine t;
    auto& holder = t->createObject("Holder");
    holder.transform().setLocalPosition({0.5f, -1, -10});
    auto& shake = holder.addComponent<CameraShake>();
    auto& owner = t->createObject("Striker").addComponent<CameraShake>();  // any component may run it
    t->frame();
    struct Case {
        float duration, magnitude;
        int frames;
    } cases[] = {{0.25f, 0.1f, 15}, {0.5f, 0.3f, 30}, {0.1f, 0.02f, 6}};
    for (const Case& c : cases) {
        owner.startRoutine(shake.Shake(c.duration, c.magnitude));
        int frames = 0;
        bool moved = false;
        while (shake.shaking() > 0 && frames < 100) {
            Vec3 p = holder.transform().localPosition();
            EXPECT_LE(std::fabs(p.x), c.magnitude);  // replaced, not added to the rest place
            EXPECT_LE(std::fabs(p.y), c.magnitude);
            EXPECT_EQ(p.z, -10);
            moved = moved || p.x != 0.5f;
            t->frame();
            ++frames;
        }
        EXPECT_TRUE(moved);
        EXPECT_NEAR(frames, c.frames, 1);
        EXPECT_EQ(holder.transform().localPosition(), (Vec3{0.5f, -1, -10}));
    }
    // Overlapping shakes come back to the place from before the first; so does a shake whose
    // owner goes away.
    owner.startRoutine(shake.Shake(0.25f, 0.1f));
    t->runFrames(5);
    owner.startRoutine(shake.Shake(0.25f, 0.1f));
    EXPECT_EQ(shake.shaking(), 2);
    t->runFrames(12);
    EXPECT_EQ(shake.shaking(), 1);
    EXPECT_NE(holder.transform().localPosition(), (Vec3{0.5f, -1, -10}));
    t->destroy(owner.gameObject());
    t->frame();
    EXPECT_EQ(shake.shaking(), 0);
    EXPECT_EQ(holder.transform().localPosition(), (Vec3{0.5f, -1, -10}));
}

namespace {
/// Notes the velocity its object had when a contact was reported, before speedController acts.
class VelocityAtContact : public engine::ComponentOf<VelocityAtContact> {
  public:
    std::vector<Vec2> seen;
    void onCollisionEnter2D(const engine::Collision2D&) override {
        seen.push_back(gameObject().getComponent<engine::Rigidbody2D>()->velocity());
    }
};
}  // namespace

TEST(SpeedPads, HalveThePiecesVelocityAtTheContact) {
    struct Case {
        const char* tag;
        float factor;
    } cases[] = {{"Aimer", 0.5f}, {"Untagged", 1}, {"aimer", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        testing_support::TestEngine t;
        auto& pad = t->createObject("Pad");
        pad.setTag(c.tag);
        pad.transform().setPosition({3, -1.5f, 0});
        pad.addComponent<engine::BoxCollider2D>().setSize({1, 1});
        auto& piece = disc(*t, "Coin", "Coin", {0, 0});
        auto& seen = piece.gameObject().addComponent<VelocityAtContact>();
        piece.gameObject().addComponent<speedController>();
        piece.setVelocity({4, -2});
        for (int i = 0; i < 120 && seen.seen.empty(); ++i) t->frame();
        ASSERT_EQ(seen.seen.size(), 1u);
        Vec2 v = piece.velocity();
        EXPECT_NEAR(v.x, seen.seen[0].x * c.factor, 1e-4f);
        EXPECT_NEAR(v.y, seen.seen[0].y * c.factor, 1e-4f);
    }
}
