// Every shipped level left alone for ten seconds of game time, in one headless run of the real
// executable: the board a player studies before the first shot must be the board they shoot at, so
// no moving bar may push the coin or the striker while nobody touches the screen.

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/AtomicFile.h"
#include "levels/GameScriptRun.h"
#include "progress/LevelSelector.h"
#include "support/TestEngine.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr double kSecondsUntouched = 10;

fs::path dumpOf(const fs::path& dir, int level, const char* when) {
    return dir / ("level" + std::to_string(level) + "-" + when + ".json");
}

struct Pieces {
    bool found = false;
    double coin[2] = {0, 0}, striker[2] = {0, 0};
};

Pieces piecesIn(const fs::path& dump) {
    Pieces p;
    std::string text;
    json d = engine::readFile(dump, text) ? json::parse(text, nullptr, false) : json();
    if (!d.is_object() || !d["objects"].is_array()) return p;
    int seen = 0;
    for (auto& o : d["objects"]) {
        const std::string tag = o.value("tag", "");
        double* into = tag == "Coin" ? p.coin : tag == "Striker" ? p.striker : nullptr;
        if (!into || !o["position"].is_array() || o["position"].size() < 2) continue;
        into[0] = o["position"][0].get<double>();
        into[1] = o["position"][1].get<double>();
        ++seen;
    }
    p.found = seen == 2;
    return p;
}

}  // namespace

TEST(BoardAtRest, NoPieceMovesWhileNobodyTouchesTheScreen) {
    const int levels = tessaro::LevelSelector::numberOfLevels;
    testing_support::TempDir dir;
    json steps = json::array();
    for (int n = 1; n <= levels; ++n) {
        steps.push_back({{"level", n}});
        steps.push_back({{"load", "PlayScene"}});
        steps.push_back({{"dump", dumpOf(dir.path(), n, "start").string()}});
        steps.push_back({{"seconds", kSecondsUntouched}});
        steps.push_back({{"dump", dumpOf(dir.path(), n, "end").string()}});
    }
    auto r = testing_support::runGameScript(steps, dir.path() / "run");
    ASSERT_EQ(r.code, 0) << r.errors.substr(r.errors.size() > 4000 ? r.errors.size() - 4000 : 0);
    for (int n = 1; n <= levels; ++n) {
        Pieces start = piecesIn(dumpOf(dir.path(), n, "start")), end = piecesIn(dumpOf(dir.path(), n, "end"));
        ASSERT_TRUE(start.found && end.found) << "Level" << n << ": the coin and the striker were not dumped";
        // Exactly still: nothing but a touch moves a piece at rest.
        EXPECT_EQ(std::hypot(end.coin[0] - start.coin[0], end.coin[1] - start.coin[1]), 0.0)
            << "Level" << n << ": the coin moved from (" << start.coin[0] << ", " << start.coin[1] << ") to ("
            << end.coin[0] << ", " << end.coin[1] << ")";
        EXPECT_EQ(std::hypot(end.striker[0] - start.striker[0], end.striker[1] - start.striker[1]), 0.0)
            << "Level" << n << ": the striker moved from (" << start.striker[0] << ", " << start.striker[1]
            << ") to (" << end.striker[0] << ", " << end.striker[1] << ")";
    }
}
