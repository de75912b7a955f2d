// Rendering figures: one headless frame at 1080x1920 (software renderer into the offscreen
// surface) with 100 sprites, then with 40 labels on 3 canvases as well, and a board of tiles with
// and without its kept tile picture.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "bench/support/BenchEngine.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteAssets.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Tilemap.h"
#include "engine/render/TilemapRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"

using namespace engine;
namespace fs = std::filesystem;

using bench_support::BenchDir;
using bench_support::quietOptions;

namespace {

void addCamera(Engine& e) {
    auto& o = e.createObject("Main Camera");
    o.setTag("MainCamera");
    o.transform().setPosition({0, 0, -10});
    o.addComponent<Camera>().setOrthographicSize(8);
}

/// 100 piece sprites spread over the board, some rotated, on a few sorting orders.
void addSprites(Engine& e) {
    const char* pieces[] = {"Sprites/Pieces/Striker", "Sprites/Pieces/Coin", "Sprites/Pieces/Pocket",
                            "Sprites/Pieces/Obstacle"};
    for (int i = 0; i < 100; ++i) {
        auto& o = e.createObject("Piece " + std::to_string(i));
        o.transform().setPosition(
            {static_cast<float>(i % 10) - 4.5f, static_cast<float>(i / 10) * 1.4f - 6.5f, 0});
        if (i % 3 == 0) o.transform().setEulerAngles({0, 0, static_cast<float>(i * 7)});
        auto& r = o.addComponent<SpriteRenderer>();
        r.setSprite(loadSprite(e, pieces[i % 4], 77));
        r.setSortingOrder(i % 5);
    }
}

RectTransform& element(Engine& e, GameObject& parent, const std::string& name, ScreenRect r) {
    auto& g = e.createObject(name, &parent);
    auto& rt = g.addComponent<RectTransform>();
    rt.placeInParent(r);
    return rt;
}

/// 3 canvases, each with a panel image; 40 labels spread over them.
void addCanvases(Engine& e) {
    for (int c = 0; c < 3; ++c) {
        auto& canvasObject = e.createObject("Canvas " + std::to_string(c));
        canvasObject.addComponent<Canvas>().setSortingOrder(c);
        auto& panel =
            element(e, canvasObject, "Panel", {60, 100.0f + 600.0f * static_cast<float>(c), 960, 520});
        panel.gameObject().addComponent<Image>().setColor({0.1f, 0.1f, 0.2f, 0.5f});
        int labels = c == 0 ? 14 : 13;
        for (int i = 0; i < labels; ++i) {
            auto& rt = element(e, panel.gameObject(), "Label " + std::to_string(i),
                               {20, 10.0f + 38.0f * static_cast<float>(i), 920, 36});
            auto& label = rt.gameObject().addComponent<Label>();
            label.setText("Level " + std::to_string(c * 14 + i + 1) + " - Moves: " + std::to_string(i));
            label.setFontSize(30);
        }
    }
}

void runFrames(benchmark::State& state, Engine& e) {
    e.setRendering(true);
    e.runFrames(3);  // textures uploaded, labels rendered once
    for (auto _ : state) e.frame();
    state.counters["draw_calls"] = static_cast<double>(e.require<Renderer>().lastDrawCalls());
}

void HeadlessFrame100Sprites(benchmark::State& state) {
    BenchDir dir("render");
    Engine e(quietOptions(dir.path));
    addCamera(e);
    addSprites(e);
    runFrames(state, e);
}
BENCHMARK(HeadlessFrame100Sprites)->Unit(benchmark::kMillisecond);

void HeadlessFrame100Sprites40Labels3Canvases(benchmark::State& state) {
    BenchDir dir("render");
    Engine e(quietOptions(dir.path));
    addCamera(e);
    addSprites(e);
    addCanvases(e);
    runFrames(state, e);
}
BENCHMARK(HeadlessFrame100Sprites40Labels3Canvases)->Unit(benchmark::kMillisecond);

/// A board of 300 tiles under 100 pieces; the tile layer drawn from its kept picture (argument 1)
/// or drawn every frame (argument 0), side by side in one run.
void HeadlessFrameBoard300Tiles(benchmark::State& state) {
    BenchDir dir("render");
    Engine e(quietOptions(dir.path));
    addCamera(e);
    auto& o = e.createObject("TileMap 1");
    o.transform().setPosition({-7, -10, 0});
    auto& map = o.addComponent<Tilemap>();
    o.addComponent<TilemapRenderer>();
    auto tile = std::make_shared<Tile>(Tile{"Tile_Stone", loadSprite(e, "Sprites/Tiles/Tile_Stone", 128)});
    for (int i = 0; i < 300; ++i) map.setTile({i % 15, i / 15, 0}, tile);
    if (state.range(1)) addSprites(e);
    e.require<Renderer>().setLayerCaching(state.range(0) != 0);
    runFrames(state, e);
}
BENCHMARK(HeadlessFrameBoard300Tiles)
    ->ArgNames({"cached", "pieces"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
