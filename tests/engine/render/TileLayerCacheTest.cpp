// The tile layer under a camera is drawn once into a kept picture and copied from it while it stays
// the same: that picture must be pixel for pixel the frame drawn without it, after every kind of
// change, and it is redrawn only when the tiles or their mapping to the screen changed.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "RenderFixtures.h"
#include "engine/render/Tilemap.h"
#include "engine/render/TilemapRenderer.h"
#include "support/SurfacePixels.h"

using namespace render_test;

namespace {

/// A tile picture with soft, partly transparent edges and a diagonal stripe: blending and scaling
/// show in every edge pixel.
std::shared_ptr<engine::Sprite> tileSprite(Color base, int pixels) {
    auto texture = engine::Texture::solid(pixels, pixels, base, "Tile");
    for (int y = 0; y < pixels; ++y)
        for (int x = 0; x < pixels; ++x) {
            const int edge = std::min({x, y, pixels - 1 - x, pixels - 1 - y});
            Color c = base;
            if ((x + y) % 17 < 4) c = Color::bytes(250, 250, 250);
            if (edge < 6) c = c.withAlpha(static_cast<float>(edge + 1) / 7.0f);
            texture->setPixel(x, y, c);
        }
    texture->markChanged();
    return engine::Sprite::create(texture, "Tile", {0.5f, 0.5f}, static_cast<float>(pixels));
}

struct Board {
    testing_support::TestEngine t;
    engine::Renderer& renderer = t->require<engine::Renderer>();
    engine::Camera& camera = addCamera(*t, 9.6f, {0.3f, -0.2f}, Color::bytes(28, 34, 52));
    engine::GameObject& walls = t->createObject("TileMap 1");
    engine::GameObject& turned = t->createObject("TileMap 2");
    engine::GameObject& top = t->createObject("TileMap 3");
    engine::SpriteRenderer& piece = addSprite(*t, solidSprite(Color::red(), 80), {0.5f, 0.5f, 0}, 5, "Piece");
    std::shared_ptr<engine::Tile> stone =
        std::make_shared<engine::Tile>(engine::Tile{"Stone", tileSprite(Color::bytes(150, 150, 160), 128)});
    std::shared_ptr<engine::Tile> brick =
        std::make_shared<engine::Tile>(engine::Tile{"Brick", tileSprite(Color::bytes(170, 80, 60), 96)});

    Board() {
        walls.transform().setPosition({-4.3f, -7.1f, 0});
        auto& map = walls.addComponent<engine::Tilemap>();
        walls.addComponent<engine::TilemapRenderer>();
        for (int x = 0; x < 9; ++x)
            for (int y = 0; y < 15; ++y)
                if (x == 0 || y == 0 || x == 8 || y == 14 || (x + y) % 5 == 0)
                    map.setTile({x, y, 0}, (x + y) % 2 ? stone : brick);
        // A second map, turned and scaled, tinted half transparent: still under the pieces.
        turned.transform().setPosition({1.2f, 2.5f, 0});
        turned.transform().setEulerAngles({0, 0, 30});
        turned.transform().setLocalScale({0.8f, 1.3f, 1});
        turned.addComponent<engine::Tilemap>().setTile({0, 0, 0}, brick);
        turned.getComponent<engine::Tilemap>()->setTile({1, 0, 0}, stone);
        turned.addComponent<engine::TilemapRenderer>().setColor({1, 1, 1, 0.7f});
        // A map drawn above the piece: not part of the kept layer.
        top.transform().setPosition({-1, 3, 0});
        top.addComponent<engine::Tilemap>().setTile({0, 0, 0}, stone);
        top.addComponent<engine::TilemapRenderer>().setSortingOrder(9);
    }

    std::vector<Uint8> frame(bool caching) {
        renderer.setLayerCaching(caching);
        return testing_support::surfacePixels(renderer.renderOffscreen());
    }
};

using testing_support::differingPixels;

struct LayerCase {
    const char* name;
    std::function<void(Board&)> change;
    int redraws;  // pictures of the layer drawn anew by the change
};

void PrintTo(const LayerCase& c, std::ostream* os) {
    *os << c.name;
}

class TileLayer : public ::testing::TestWithParam<LayerCase> {};

TEST_P(TileLayer, KeptPictureIsTheFrameDrawnWithoutIt) {
    Board b;
    b.frame(true);
    b.frame(true);  // scaled copies of the tile pictures made, the layer kept
    const long long kept = b.renderer.layerRedraws();

    GetParam().change(b);
    const long long before = b.renderer.layerRedraws();
    const std::vector<Uint8> cached = b.frame(true);
    EXPECT_EQ(b.renderer.layerRedraws() - before, GetParam().redraws);
    const std::vector<Uint8> again = b.frame(true);
    EXPECT_EQ(b.renderer.layerRedraws() - before, GetParam().redraws) << "then copied";
    const std::vector<Uint8> direct = b.frame(false);
    EXPECT_EQ(differingPixels(cached, direct), 0);
    EXPECT_EQ(differingPixels(again, direct), 0);
    EXPECT_EQ(kept, 1) << "at rest: drawn once, then copied";
}

INSTANTIATE_TEST_SUITE_P(
    Changes, TileLayer,
    ::testing::Values(LayerCase{"Nothing", [](Board&) {}, 0},
                      LayerCase{"TileSet",
                                [](Board& b) {
                                    b.walls.getComponent<engine::Tilemap>()->setTile({4, 7, 0}, b.stone);
                                },
                                1},
                      LayerCase{"TileRemoved",
                                [](Board& b) {
                                    b.walls.getComponent<engine::Tilemap>()->setTile({0, 0, 0}, nullptr);
                                },
                                1},
                      LayerCase{"MapMoved",
                                [](Board& b) {
                                    b.walls.transform().setPosition({-4.0f, -7.1f, 0});
                                },
                                1},
                      LayerCase{
                          "MapTinted",
                          [](Board& b) {
                              b.walls.getComponent<engine::TilemapRenderer>()->setColor({1, 0.8f, 0.8f, 1});
                          },
                          1},
                      LayerCase{"TilePicturePainted",
                                [](Board& b) {
                                    auto& texture = *b.stone->sprite->texture;
                                    for (int x = 0; x < 128; ++x) texture.setPixel(x, 64, Color::green());
                                    texture.markChanged();
                                },
                                1},
                      LayerCase{"CameraMoved",
                                [](Board& b) {
                                    b.camera.transform().setPosition({0.1f, 0.4f, -10});
                                },
                                1},
                      LayerCase{"CameraZoomed", [](Board& b) { b.camera.setOrthographicSize(11); }, 1},
                      LayerCase{"CameraBackground",
                                [](Board& b) { b.camera.setBackgroundColor(Color::bytes(60, 20, 20)); }, 1},
                      LayerCase{"PieceMoved",
                                [](Board& b) {
                                    b.piece.transform().setPosition({-2, 1, 0});
                                },
                                0},
                      LayerCase{"MapAbovePiecesChanged",
                                [](Board& b) {
                                    b.top.getComponent<engine::Tilemap>()->setTile({1, 0, 0}, b.brick);
                                },
                                0},
                      LayerCase{"MapSwitchedOff", [](Board& b) { b.turned.setActive(false); }, 1}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
