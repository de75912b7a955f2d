// The pictures the build draws (tools/artgen): every one in place at its size, the names the scenes
// and stores rely on, walls without holes, round pieces with clear corners, and stretchable
// pictures whose middles stretch without smearing.

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "engine/render/Texture.h"
#include "scenes/PlaySceneData.h"
#include "support/ProgramRun.h"

namespace fs = std::filesystem;

namespace {

const fs::path kSprites = fs::path(TESSARO_SOURCE_DIR) / "assets/Resources/Sprites";

struct Size {
    int w = 0, h = 0;
};

/// What artgen says it draws: path under Sprites/ -> size.
std::map<std::string, Size> listed() {
    auto run = testing_support::runProgram(TESSARO_BINARY_DIR "/tools/artgen/artgen", {"--list"});
    std::map<std::string, Size> out;
    EXPECT_EQ(run.code, 0) << run.out;
    std::istringstream lines(run.out);
    std::string line;
    while (std::getline(lines, line)) {
        auto space = line.rfind(' ');
        auto x = line.rfind('x');
        if (line.rfind("Sprites/", 0) != 0 || space == std::string::npos || x < space) continue;
        out[line.substr(8, space - 8)] = {std::stoi(line.substr(space + 1, x - space - 1)),
                                          std::stoi(line.substr(x + 1))};
    }
    return out;
}

std::shared_ptr<engine::Texture> load(const std::string& path) {
    std::string error;
    auto t = engine::Texture::fromFile(kSprites / (path + ".png"), &error);
    EXPECT_TRUE(t) << path << ": " << error;
    return t;
}

int alpha(const engine::Texture& t, int x, int y) {
    return t.getPixel(x, y).toSdl().a;
}

bool same(const engine::Texture& t, int x0, int y0, int x1, int y1) {
    SDL_Color a = t.getPixel(x0, y0).toSdl(), b = t.getPixel(x1, y1).toSdl();
    auto d = [](int p, int q) { return p > q ? p - q : q - p; };
    return d(a.r, b.r) <= 2 && d(a.g, b.g) <= 2 && d(a.b, b.b) <= 2 && d(a.a, b.a) <= 2;
}

}  // namespace

TEST(Art, EveryPictureIsInPlaceAtItsSizeAndShowsSomething) {
    auto pictures = listed();
    ASSERT_GT(pictures.size(), 100u);
    for (const auto& [path, size] : pictures) {
        auto t = load(path);
        if (!t) continue;
        EXPECT_EQ(t->width(), size.w) << path;
        EXPECT_EQ(t->height(), size.h) << path;
        int seen = 0;
        for (int y = 0; y < t->height(); y += 2)
            for (int x = 0; x < t->width(); x += 2) seen += alpha(*t, x, y) > 0;
        EXPECT_GT(seen, 0) << path << " is empty";
    }
}

TEST(Art, NamesTheScenesAndStoresRelyOn) {
    auto pictures = listed();
    std::vector<std::string> wanted = {"Pieces/Striker",  "Pieces/Coin",         "Pieces/Pocket",
                                       "Pieces/Obstacle", "Store/Striker1_Free", "Store/Trail1_Free"};
    for (auto name : tessaro::PlaySceneData::kTileNames) wanted.push_back("Tiles/" + std::string(name));
    for (int i = 1; i <= 6; ++i) {
        wanted.push_back("Strikers/Striker " + std::to_string(i));  // the shop's item names
        wanted.push_back("Trails/Trail " + std::to_string(i));
    }
    for (const auto& w : wanted) EXPECT_TRUE(pictures.count(w)) << w;
    // Carousel pictures are named word, "_", price: the first item free, the others a whole number.
    int carousel = 0;
    for (const auto& [path, size] : pictures) {
        if (path.rfind("Store/", 0) != 0) continue;
        ++carousel;
        std::string name = path.substr(6);
        auto bar = name.find('_');
        ASSERT_NE(bar, std::string::npos) << name;
        std::string price = name.substr(bar + 1);
        if (name == "Striker1_Free" || name == "Trail1_Free") continue;
        EXPECT_EQ(price.find_first_not_of("0123456789"), std::string::npos) << name;
        EXPECT_FALSE(price.empty()) << name;
    }
    EXPECT_EQ(carousel, 12);
}

TEST(Art, WallsFillTheirWholeCell) {
    // A tile's collider is its whole cell, so a wall picture with see-through pixels would show a
    // gap where the striker still bounces.
    for (const auto& [path, size] : listed()) {
        if (path.rfind("Tiles/", 0) != 0) continue;
        auto t = load(path);
        if (!t) continue;
        int holes = 0;
        for (int y = 0; y < t->height(); ++y)
            for (int x = 0; x < t->width(); ++x) holes += alpha(*t, x, y) < 255;
        EXPECT_EQ(holes, 0) << path;
    }
}

TEST(Art, RoundPiecesAreSolidInsideAndClearAtTheCorners) {
    std::vector<std::string> round = {"Pieces/Striker", "Pieces/Coin", "Pieces/Pocket"};
    for (int i = 1; i <= 6; ++i) round.push_back("Strikers/Striker " + std::to_string(i));
    for (const auto& path : round) {
        auto t = load(path);
        if (!t) continue;
        int w = t->width() - 1, h = t->height() - 1;
        for (auto [x, y] : {std::pair{0, 0}, {w, 0}, {0, h}, {w, h}}) EXPECT_EQ(alpha(*t, x, y), 0) << path;
        EXPECT_EQ(alpha(*t, w / 2, h / 2), 255) << path;
        EXPECT_EQ(alpha(*t, w / 2, h / 8), 255) << path << ": the disc should reach near its edge";
    }
}

TEST(Art, StretchablePicturesHaveUniformMiddles) {
    // Nine-slice borders as the catalogue gives them; a middle that changes along the stretch
    // direction would smear when stretched.
    struct Sliced {
        const char* path;
        int left, bottom, right, top;
        bool stretchesDown;
    };
    const Sliced cases[] = {
        {"UI/Panel", 80, 80, 80, 80, true},         {"UI/Popup", 100, 100, 100, 120, true},
        {"UI/Slot", 60, 60, 60, 60, true},          {"UI/Slot_Selected", 60, 60, 60, 60, true},
        {"UI/Pill", 48, 48, 48, 48, false},         {"UI/Ribbon", 150, 0, 150, 0, false},
        {"UI/Button_Green", 64, 64, 64, 64, false}, {"UI/Button_Red", 64, 64, 64, 64, false},
    };
    for (const auto& c : cases) {
        auto t = load(c.path);
        if (!t) continue;
        int bad = 0;
        for (int y = 0; y < t->height(); ++y)
            for (int x = c.left + 1; x < t->width() - c.right; ++x) bad += !same(*t, c.left, y, x, y);
        EXPECT_EQ(bad, 0) << c.path << ": the middle columns differ";
        if (!c.stretchesDown) continue;
        bad = 0;
        for (int x = 0; x < t->width(); ++x)
            for (int y = c.top + 1; y < t->height() - c.bottom; ++y) bad += !same(*t, x, c.top, x, y);
        EXPECT_EQ(bad, 0) << c.path << ": the middle rows differ";
    }
}
