// Headless runs are deterministic: the same level and the same shot give the same board, bit for
// bit, frame after frame, in two separate engines.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/AtomicFile.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Renderer.h"
#include "game/CheckCollision.h"
#include "game/speedController.h"
#include "scenes/GameScenes.h"
#include "support/Box2DMirror.h"
#include "support/TestEngine.h"

namespace {

struct Snapshot {
    std::vector<std::string> lines;  // every object's path and exact world pose
    engine::Vec3 striker;
};

std::string bits(float f) {
    unsigned u;
    std::memcpy(&u, &f, sizeof u);
    return std::to_string(u);
}

/// Plays one shot of a level in a new engine; `before` runs on that engine first.
Snapshot playShot(int level, engine::Vec2 impulse, const std::function<void(engine::Engine&)>& before = {}) {
    testing_support::TestEngine t;
    tessaro::RegisterGameScenes(*t);
    if (before) before(*t);
    EXPECT_TRUE(t->exposed().set("SELECTED_LEVEL", level));
    t->loadSceneNow("PlayScene");
    t->runFrames(2);
    engine::GameObject* striker = t->findWithTag("Striker");
    EXPECT_NE(striker, nullptr);
    if (!striker) return {};
    auto* body = striker->getComponent<engine::Rigidbody2D>();
    EXPECT_NE(body, nullptr);
    if (!body) return {};
    engine::Vec3 start = striker->transform().position();
    body->addForce(impulse, engine::ForceMode2D::Impulse);
    Snapshot s;
    for (int frame = 0; frame < 240; ++frame) {
        t->frame();
        if (frame % 20 != 19) continue;
        for (auto* o : t->allObjects()) {
            engine::Vec3 p = o->transform().position();
            engine::Quat q = o->transform().rotation();
            s.lines.push_back(std::to_string(frame) + " " + o->path() + " " + bits(p.x) + " " + bits(p.y) +
                              " " + bits(q.z) + " " + bits(q.w));
        }
    }
    s.striker = striker->transform().position();
    EXPECT_GT(engine::Vec3::distance(start, s.striker), 0.5f) << "the shot moved the striker";
    return s;
}

}  // namespace

TEST(Determinism, SameShotSameBoardInTwoEngines) {
    for (int level : {1, 30, 60}) {
        SCOPED_TRACE("level " + std::to_string(level));
        Snapshot a = playShot(level, {-3.5f, 9.0f});
        Snapshot b = playShot(level, {-3.5f, 9.0f});
        ASSERT_FALSE(a.lines.empty());
        EXPECT_EQ(a.lines, b.lines);
        // A different shot gives a different game, so the comparison above can fail.
        Snapshot c = playShot(level, {3.5f, 9.0f});
        EXPECT_NE(a.lines, c.lines);
    }
}

// Draws made before a level (effects, the per-launch picks, at moments the network sets) do not
// change how it plays: its shakes and effects draw from a stream of the level's own.
TEST(Determinism, ALevelPlaysTheSameWhateverRanBeforeIt) {
    const int level = 30;
    Snapshot fresh = playShot(level, {-3.5f, 9.0f});
    ASSERT_FALSE(fresh.lines.empty());
    const std::function<void(engine::Engine&)> befores[] = {
        [](engine::Engine& e) {
            for (int i = 0; i < 7; ++i) e.gameplayRandom().value();
        },
        [](engine::Engine& e) {
            for (int i = 0; i < 7; ++i) e.launchRandom("more apps rotation").value();
        },
    };
    for (std::size_t i = 0; i < std::size(befores); ++i) {
        SCOPED_TRACE("before " + std::to_string(i));
        EXPECT_EQ(playShot(level, {-3.5f, 9.0f}, befores[i]).lines, fresh.lines);
    }
}

// The board's physics moves exactly as the same world in Box2D alone: the engine's bookkeeping
// around the steps changes no trajectory.
TEST(Determinism, ShotsMoveThePiecesAsBox2DAloneWould) {
    for (int level : {1, 26, 47}) {
        SCOPED_TRACE("level " + std::to_string(level));
        testing_support::TestEngine t;
        tessaro::RegisterGameScenes(*t);
        ASSERT_TRUE(t->exposed().set("SELECTED_LEVEL", level));
        t->loadSceneNow("PlayScene");
        t->runFrames(2);
        auto& physics = t->require<engine::Physics2D>();
        // Nor are the pocket's: Box2D alone does not stop a piece that drops in.
        for (auto* pocket : t->findObjectsOfType<tessaro::CheckCollision>()) pocket->setEnabled(false);
        testing_support::Box2DMirror bare(*t);
        std::vector<std::pair<engine::Rigidbody2D*, b2Body*>> pieces;
        for (const char* tag : {"Striker", "Coin"}) {
            engine::GameObject* o = t->findWithTag(tag);
            ASSERT_NE(o, nullptr);
            auto* rb = o->getComponent<engine::Rigidbody2D>();
            ASSERT_NE(rb, nullptr);
            // The speed pads' rule is the game's, not the physics': Box2D alone has no pads.
            if (auto* pads = o->getComponent<tessaro::speedController>()) pads->setEnabled(false);
            pieces.emplace_back(rb, bare.body(*rb));
            ASSERT_NE(pieces.back().second, nullptr);
        }
        for (engine::Vec2 push :
             {engine::Vec2{-3.5f, 9.0f}, engine::Vec2{4.0f, 6.0f}, engine::Vec2{-2.0f, -8.0f}}) {
            pieces[0].first->addForce(push, engine::ForceMode2D::Impulse);
            pieces[0].second->ApplyLinearImpulseToCenter({push.x, push.y}, true);
            for (int step = 0; step < 150; ++step) {
                physics.fixedStep(engine::Time::kFixedStep);
                bare.step(engine::Time::kFixedStep);
                for (auto& [rb, body] : pieces) {
                    engine::Vec2 p = rb->position();
                    ASSERT_EQ(bits(p.x), bits(body->GetPosition().x))
                        << rb->gameObject().name() << " step " << step;
                    ASSERT_EQ(bits(p.y), bits(body->GetPosition().y))
                        << rb->gameObject().name() << " step " << step;
                }
            }
        }
    }
}

// A headless run draws only the frames whose picture it saves. That picture must not depend on
// whether the frames before it were drawn (cached copies, uploads, trails): the saved PNG of a shot
// in flight is byte for byte the same either way.
TEST(Determinism, SavedPictureIsTheSameWhetherEarlierFramesWereDrawnOrNot) {
    auto shotPicture = [](int level, bool drawEveryFrame, const std::filesystem::path& file) {
        testing_support::TestEngine t;
        tessaro::RegisterGameScenes(*t);
        EXPECT_TRUE(t->exposed().set("SELECTED_LEVEL", level));
        t->setRendering(drawEveryFrame);
        t->loadSceneNow("PlayScene");
        t->runFrames(2);
        engine::GameObject* striker = t->findWithTag("Striker");
        if (!striker) return std::string();
        striker->getComponent<engine::Rigidbody2D>()->addForce({-3.5f, 9.0f}, engine::ForceMode2D::Impulse);
        t->runFrames(20);  // the striker in flight, its trail behind it
        auto& renderer = t->require<engine::Renderer>();
        const long long drawn = renderer.framesDrawn();
        std::string error;
        EXPECT_TRUE(renderer.saveScreenshot(file, &error)) << error;
        EXPECT_EQ(renderer.framesDrawn(), drawn + 1);
        EXPECT_EQ(drawn, drawEveryFrame ? 22 : 0);
        std::string bytes;
        EXPECT_TRUE(engine::readFile(file, bytes));
        return bytes;
    };
    testing_support::TempDir dir;
    for (int level : {12, 26}) {
        SCOPED_TRACE("level " + std::to_string(level));
        std::string alone = shotPicture(level, false, dir.path() / "alone.png");
        std::string after = shotPicture(level, true, dir.path() / "after.png");
        ASSERT_GT(alone.size(), 1000u);
        EXPECT_TRUE(alone == after) << "the PNGs differ";
    }
}
