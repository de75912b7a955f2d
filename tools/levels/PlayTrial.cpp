#include "tools/levels/PlayTrial.h"

#include <cmath>

#include "app/GameSetup.h"
#include "app/ScriptDriver.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "game/CheckCollision.h"

namespace tessaro::levels {

using nlohmann::json;

namespace {

// Pixels kept to a hundredth, so that the file reads well and a replay uses the very numbers the
// solver played.
double hundredth(float v) {
    return std::round(static_cast<double>(v) * 100) / 100;
}

bool readPoint(const json& v, engine::Vec2& out) {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) return false;
    out = {v[0].get<float>(), v[1].get<float>()};
    return std::isfinite(out.x) && std::isfinite(out.y);
}

}  // namespace

// A game set up as the executable sets it up for a headless script, on its first scene.
class PlayTrial::Game {
  public:
    explicit Game(const TrialSetup& setup) : engine_(options(setup)), driver_(engine_) {
        app::setUpGame(engine_, driver_, {});
        engine_.setRendering(false);
        const engine::SceneInfo* home = nullptr;
        for (auto& s : engine_.scenes().all())
            if (!home || s.buildIndex < home->buildIndex) home = &s;
        if (home) engine_.loadSceneNow(home->name);
    }
    engine::Engine& engine() { return engine_; }
    app::ScriptDriver& driver() { return driver_; }

    bool run(const json& steps, std::string& error) { return driver_.run(steps, error) == 0; }

    engine::GameObject* tagged(const char* tag) { return engine_.findWithTag(tag); }
    static engine::Vec2 at(engine::GameObject* o) {
        if (!o) return {};
        auto p = o->transform().position();
        return {p.x, p.y};
    }
    static float speed(engine::GameObject* o) {
        auto* body = o ? o->getComponent<engine::Rigidbody2D>() : nullptr;
        if (!body) return 0;
        auto v = body->velocity();
        return std::sqrt(v.x * v.x + v.y * v.y);
    }

  private:
    static engine::EngineOptions options(const TrialSetup& setup) {
        std::error_code ec;
        std::filesystem::remove_all(setup.dataDir, ec);
        std::filesystem::create_directories(setup.dataDir, ec);
        engine::EngineOptions o;
        o.headless = true;
        o.dataDir = setup.dataDir;
        o.assetsDir = setup.assetsDir;
        o.logToStderr = false;
        o.logToFile = false;
        return o;
    }
    engine::Engine engine_;
    app::ScriptDriver driver_;
};

namespace {

float distance(engine::Vec2 a, engine::Vec2 b) {
    float dx = a.x - b.x, dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

Outcome outcomeNow() {
    if (CheckCollision::IsGameOver) return Outcome::CoinPotted;
    if (auto& pocket = CheckCollision::Instance; pocket && pocket->levelFailed) return Outcome::StrikerPotted;
    return Outcome::None;
}

json opening(int level) {
    return json::array({{{"level", level}}, {{"load", "PlayScene"}}});
}

}  // namespace

json Drag::toJson() const {
    return {{"from", {hundredth(from.x), hundredth(from.y)}},
            {"to", {hundredth(to.x), hundredth(to.y)}},
            {"frames", frames}};
}

std::optional<Drag> Drag::fromJson(const json& j, std::string& error) {
    Drag d;
    if (!j.is_object() || !readPoint(j.value("from", json()), d.from) ||
        !readPoint(j.value("to", json()), d.to)) {
        error = "a shot needs {\"from\": [x, y], \"to\": [x, y], \"frames\": n}";
        return std::nullopt;
    }
    json frames = j.value("frames", json());
    if (!frames.is_number_integer() || frames.get<long long>() < 1 || frames.get<long long>() > 600) {
        error = "a shot needs a whole number of frames from 1 to 600";
        return std::nullopt;
    }
    d.frames = frames.get<int>();
    return d;
}

int FramesOf(double seconds) {
    return static_cast<int>(std::lround(seconds * engine::Time::kTargetFrameRate));
}

json ReplayScript(int level, const std::vector<Drag>& shots, const std::vector<double>& waits) {
    json steps = opening(level);
    for (size_t i = 0; i < shots.size(); ++i) {
        if (int frames = i < waits.size() ? FramesOf(waits[i]) : 0; frames > 0)
            steps.push_back({{"frames", frames}});
        steps.push_back({{"drag", shots[i].toJson()}});
        if (i + 1 < shots.size())
            steps.push_back({{"frames", kFramesBetweenShots}});
        else
            steps.push_back({{"seconds", kSecondsAfterLastShot}});
    }
    return steps;
}

PlayTrial::PlayTrial(const TrialSetup& setup) : game_(std::make_unique<Game>(setup)) {}

PlayTrial::~PlayTrial() = default;

engine::Engine& PlayTrial::engine() {
    return game_->engine();
}

bool PlayTrial::open(int level, std::string& error) {
    level_ = level;
    if (!game_->run(opening(level), error)) return false;
    if (game_->engine().activeSceneName() != "PlayScene" || !game_->tagged("Coin") ||
        !game_->tagged("Player")) {
        error = "level " + std::to_string(level) + " did not load into the play scene";
        return false;
    }
    return true;
}

TrialResult PlayTrial::play(const std::vector<Drag>& shots, int waitFrames) {
    TrialResult r;
    Game& game = *game_;
    auto failed = [&](const std::string& why) {
        r.outcome = Outcome::Failed;
        r.error = why;
        return r;
    };
    std::string error;
    if (auto* camera = engine::Camera::main(game.engine())) r.pixelsPerUnit = camera->pixelsPerUnit();
    auto finish = [&] {
        engine::Vec2 coin = PlayTrial::Game::at(game.tagged("Coin")),
                     pocket = PlayTrial::Game::at(game.tagged("Player"));
        r.coinToPocket = distance(coin, pocket);
        r.strikerToCoin = distance(PlayTrial::Game::at(game.tagged("Striker")), coin);
        return r;
    };
    if (waitFrames > 0) game.engine().runFrames(waitFrames);
    for (size_t i = 0; i < shots.size(); ++i) {
        // Each shot's drag step: the press, the drag, the release and the frame after it.
        if (!game.run(json::array({{{"drag", shots[i].toJson()}}}), error)) return failed(error);
        r.shotsPlayed = static_cast<int>(i) + 1;
        bool last = i + 1 == shots.size();
        int frames = 0;
        int limit = last ? kFramesToPot : kFramesBetweenShots;
        game.driver().runUntil(
            [&] {
                if (outcomeNow() != Outcome::None) return true;
                // A last shot whose pieces have both all but stopped, the coin away from the pocket,
                // can pot nothing more (a crawl of 0.15 units a second runs out within 0.07 units).
                if (last && frames > 10 && PlayTrial::Game::speed(game.tagged("Coin")) < 0.15f &&
                    PlayTrial::Game::speed(game.tagged("Striker")) < 0.15f &&
                    distance(PlayTrial::Game::at(game.tagged("Coin")),
                             PlayTrial::Game::at(game.tagged("Player"))) > 0.6f)
                    return true;
                ++frames;
                return false;
            },
            limit);
        r.outcome = outcomeNow();
        if (r.outcome != Outcome::None) return finish();
    }
    return finish();
}

}  // namespace tessaro::levels
