// Frames drawn only where they changed (dirty rectangles, with the kept pictures of still layers and
// backdrops) are the very frames drawn whole without any kept picture: the game is played through
// a scripted sequence twice, every frame drawn, and the offscreen picture after each step of the
// first run is compared pixel for pixel with the same step of the second.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/GameSetup.h"
#include "app/ScriptDriver.h"
#include "engine/render/Renderer.h"
#include "support/TestEngine.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Home under the privacy notice (a full-screen dim), the board at rest with its turning ring and
// during a shot, the level grid, the shop, and home again; compared after every step.
const char* const kSteps = R"([
  {"frames": 1}, {"frames": 1}, {"frames": 1}, {"frames": 30},
  {"load": "PlayScene"}, {"frames": 1}, {"frames": 1}, {"frames": 20},
  {"drag": {"from": [540, 900], "to": [540, 772], "frames": 6}},
  {"frames": 1}, {"frames": 2}, {"frames": 3}, {"frames": 5}, {"frames": 8}, {"frames": 60}, {"frames": 1},
  {"load": "LevelScene"}, {"frames": 1}, {"frames": 30}, {"frames": 1},
  {"load": "ShopScene"}, {"frames": 1}, {"frames": 30},
  {"load": "HomeScene"}, {"frames": 1}, {"frames": 2}, {"frames": 30}
])";

struct GameRun {
    testing_support::TestEngine t;
    tessaro::app::ScriptDriver driver{*t};
    explicit GameRun(bool dirty) {
        // The same picks in both runs (the banner's ad, the rotations), and nothing from the network.
        t->config().set("launch_random_seed", 12345);
        t->config().set("network", "off");
        tessaro::app::setUpGame(*t, driver, {});
        auto& renderer = t->require<engine::Renderer>();
        renderer.setDirtyRectangles(dirty);
        renderer.setLayerCaching(dirty);
        t->setRendering(true);
        t->loadSceneNow("HomeScene");
    }
    const SDL_Surface& step(const json& s) {
        std::string failure;
        EXPECT_EQ(driver.run(json::array({s}), failure), 0) << s.dump() << ": " << failure;
        return *t->require<engine::Renderer>().offscreenFrame();
    }
};

/// A fingerprint of the picture: one hash per tile of 60x60 pixels (18 x 32 tiles), so that a
/// difference is found and placed without keeping whole pictures.
std::vector<std::uint64_t> tiles(const SDL_Surface& s) {
    constexpr int kTile = 60;
    const int across = (s.w + kTile - 1) / kTile;
    std::vector<std::uint64_t> out(static_cast<size_t>(across) * ((s.h + kTile - 1) / kTile),
                                   1469598103934665603ull);
    for (int y = 0; y < s.h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const char*>(s.pixels) +
                                                                 static_cast<size_t>(y) * s.pitch);
        for (int x = 0; x < s.w; ++x) {
            std::uint64_t& h = out[static_cast<size_t>(y / kTile * across + x / kTile)];
            h = (h ^ row[x]) * 1099511628211ull;
        }
    }
    return out;
}

}  // namespace

TEST(DirtyRectangles, EveryFrameOfAScriptedSequenceEqualsTheSameFrameDrawnWhole) {
    const json steps = json::parse(kSteps);
    std::vector<std::vector<std::uint64_t>> drawn;
    {
        GameRun partial(true);
        for (const json& s : steps) drawn.push_back(tiles(partial.step(s)));
    }
    GameRun whole(false);
    for (size_t i = 0; i < steps.size(); ++i) {
        const std::vector<std::uint64_t> want = tiles(whole.step(steps[i]));
        ASSERT_EQ(want.size(), drawn[i].size());
        std::string differing;
        for (size_t k = 0; k < want.size(); ++k)
            if (want[k] != drawn[i][k])
                differing += " (" + std::to_string(k % 18 * 60) + "," + std::to_string(k / 18 * 60) + ")";
        EXPECT_TRUE(differing.empty())
            << "step " << i << " " << steps[i].dump() << ": the 60-pixel tiles at (x, y from the top)"
            << differing << " differ";
    }
}
