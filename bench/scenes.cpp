// One rendered headless frame of each of the game's scenes (the software renderer into the
// 1080x1920 offscreen target), beside a frame of a scene that holds only a camera, which clears the
// target and draws nothing. The game is set up as the executable does it; each scene is loaded on
// its own engine and runs a second of frames (its screens shown, tweens settled) before the timing.
// The play scene shows level 30. SceneFrame draws as the game does (only the parts of the screen
// that changed, the calls that held since the frame before from a kept picture);
// SceneFrameWhole draws every frame whole, as a frame where everything changed would, save what
// the game keeps pictures of on purpose (still tile layers, what lies beneath a full-screen dim);
// SceneFrameNoKeptPictures draws every frame whole without any kept picture (a scene's first frame).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/GameSetup.h"
#include "app/ScriptDriver.h"
#include "bench/support/BenchEngine.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

using namespace engine;
using bench_support::BenchDir;
using bench_support::quietOptions;

namespace {

/// How a frame is drawn: as the game does; whole, with only the kept pictures of still layers and
/// of what lies beneath a full-screen dim (a frame where everything else changed); whole with no
/// kept picture at all (a scene's first frame).
enum class Drawn { AsGame, Whole, FirstSight };

void SceneFrame(benchmark::State& state, const std::string& scene, Drawn drawn) {
    BenchDir dir("scenes");
    Engine e(quietOptions(dir.path));
    tessaro::app::ScriptDriver driver(e);
    tessaro::app::setUpGame(e, driver, {});
    e.exposed().set("SELECTED_LEVEL", 30);
    e.setRendering(true);
    e.require<Renderer>().setLayerCaching(drawn != Drawn::FirstSight);
    e.require<Renderer>().setHeldBackdrop(drawn == Drawn::AsGame);
    e.require<Renderer>().setDirtyRectangles(drawn == Drawn::AsGame);
    e.loadSceneNow(scene);
    e.runFrames(60);
    if (e.activeSceneName() != scene) {
        state.SkipWithError(("the scene went on to " + e.activeSceneName()).c_str());
        return;
    }
    for (auto _ : state) e.frame();
    state.counters["draw_calls"] = static_cast<double>(e.require<Renderer>().lastDrawCalls());
}

void ClearOnlyFrame(benchmark::State& state) {
    BenchDir dir("scenes");
    Engine e(quietOptions(dir.path));
    e.scenes().add("Clear", 0, [](Engine& en) {
        auto& cam = en.createObject("Main Camera");
        cam.setTag("MainCamera");
        cam.addComponent<Camera>();
    });
    // The module that draws (nothing in the scene asks for it), drawing every frame whole.
    e.require<Renderer>().setDirtyRectangles(false);
    e.require<Renderer>().setLayerCaching(false);
    e.setRendering(true);
    e.loadSceneNow("Clear");
    e.runFrames(3);
    for (auto _ : state) e.frame();
    state.counters["draw_calls"] = static_cast<double>(e.require<Renderer>().lastDrawCalls());
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Every scene the game registers, by build index.
    std::vector<std::string> scenes;
    {
        BenchDir dir("scenes-list");
        Engine e(quietOptions(dir.path));
        tessaro::app::ScriptDriver driver(e);
        tessaro::app::setUpGame(e, driver, {});
        std::vector<const SceneInfo*> all;
        for (auto& s : e.scenes().all()) all.push_back(&s);
        std::sort(all.begin(), all.end(), [](auto* a, auto* b) { return a->buildIndex < b->buildIndex; });
        for (auto* s : all) scenes.push_back(s->name);
    }
    for (const std::string& s : scenes) {
        benchmark::RegisterBenchmark(("SceneFrame/" + s).c_str(), SceneFrame, s, Drawn::AsGame)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("SceneFrameWhole/" + s).c_str(), SceneFrame, s, Drawn::Whole)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("SceneFrameNoKeptPictures/" + s).c_str(), SceneFrame, s,
                                     Drawn::FirstSight)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("ClearOnlyFrame", ClearOnlyFrame)->Unit(benchmark::kMicrosecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
