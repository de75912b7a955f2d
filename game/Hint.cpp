/*
 * Draws a level's first stored shot as a ghost arrow and reports misses, completions and grants to
 * the HintLedger. A granted hint crosses a scene reload: grant records it in the ledger and loads
 * the scene, and start of the new component takes it, reads the solution and shows the ghost. The
 * fields here begin afresh with each start, so what must survive goes through the ledger. Update
 * learns of shots and results by polling the statics of DragFromAnywhere and CheckCollision, and
 * its order of checks matters.
 */
#include "game/Hint.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/JsonSafe.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "game/CheckCollision.h"
#include "game/DragFromAnywhere.h"
#include "game/HintLedger.h"
#include "plugin/AdManager.h"
#include "plugin/PluginManager.h"
#include "progress/AudioHandler.h"
#include "progress/LevelSelector.h"
#include "progress/SceneSwitch.h"

namespace tessaro {

namespace {

std::optional<engine::Vec2> point(const nlohmann::json& v) {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) return std::nullopt;
    engine::Vec2 p{v[0].get<float>(), v[1].get<float>()};
    // Checked after the narrowing to float, because a finite number such as 1e300 does not fit a
    // float.
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
    return p;
}

}  // namespace

// Checks the text from the outside in and stops at the first mismatch. The error texts begin with
// a verb because start puts "the solutions file" in front of them.
std::optional<HintShot> Hint::ReadShot(std::string_view solutions, int level, std::string& error) {
    auto doc = engine::JsonSafe::Parse(solutions, error);
    if (!doc) return std::nullopt;
    const std::string key = "Level" + std::to_string(level);
    if (!doc->is_object() || !doc->contains(key)) {
        error = "has no solution for " + key;
        return std::nullopt;
    }
    const nlohmann::json& entry = (*doc)[key];
    // The first shot must be an object, since value() further down throws on any other JSON type.
    if (!entry.is_object() || !entry.contains("shots") || !entry["shots"].is_array() ||
        entry["shots"].empty() || !entry["shots"][0].is_object()) {
        error = "has no shots for " + key;
        return std::nullopt;
    }
    const nlohmann::json& s = entry["shots"][0];
    // A missing key yields a JSON null, which point refuses, so missing and malformed coordinates
    // end in the same error.
    auto from = point(s.value("from", nlohmann::json())), to = point(s.value("to", nlohmann::json()));
    const nlohmann::json frames = s.value("frames", nlohmann::json());
    // The range is tested on the wide integer, so the later cast to int cannot overflow; 1 and 600
    // are both accepted.
    if (!from || !to || !frames.is_number_integer() || frames.get<long long>() < 1 ||
        frames.get<long long>() > 600) {
        error = "has a malformed first shot for " + key;
        return std::nullopt;
    }
    HintShot shot{*from, *to, static_cast<int>(frames.get<long long>()), 0};
    if (s.contains("wait")) {
        const nlohmann::json& w = s["wait"];
        if (!w.is_number() || !std::isfinite(w.get<double>()) || w.get<double>() < 0 ||
            w.get<double>() > 600) {
            error = "has a malformed wait for " + key;
            return std::nullopt;
        }
        shot.wait = w.get<float>();
    }
    return shot;
}

HintLedger& Hint::ledger() {
    return engine().require<HintLedger>();
}

void Hint::start() {
    elapsed_ = 0;
    seenMoves_ = 0;
    shotPending_ = false;
    done_ = false;
    const int level = LevelSelector::SELECTED_LEVEL;
    // The ledger is told the level before it is asked for a grant or a free hint.
    ledger().enterLevel(level);
    shown_ = false;
    shot_.reset();
    // Without a grant the solutions are neither loaded nor parsed.
    if (ledger().takeGrant()) {
        std::string error;
        if (auto text = engine().loadTextResource("Json/solutions")) {
            shot_ = ReadShot(*text, level, error);
            if (!shot_) engine().log().error("Hint: the solutions file " + error);
        }
        // An unreadable solution leaves the ghost hidden, and the level plays as usual.
        shown_ = shot_.has_value();
    }
    showGhost(shown_);
    if (auto* pulse = Pulse.get()) pulse->setActive(false);
}

void Hint::update() {
    elapsed_ += engine().time().deltaTime;
    const int moves = DragFromAnywhere::MovesCount;
    // The move count rises once per release, so comparing it with the last seen value detects a
    // shot without an event.
    if (moves > seenMoves_) {
        // A shot was fired: the ghost has done its work.
        seenMoves_ = moves;
        shotPending_ = true;
        if (shown_) {
            shown_ = false;
            showGhost(false);
            if (auto* pulse = Pulse.get()) pulse->setActive(false);
        }
    }
    // This check comes before the one for a miss, so a coin that drops just as the turn ends is
    // not counted as missed.
    if (!done_ && CheckCollision::IsGameOver) {
        // The coin is in (or the level was skipped): the count of missed shots starts again.
        done_ = true;
        shotPending_ = false;
        ledger().levelDone();
    }
    CheckCollision* pocket = CheckCollision::Instance.get();
    // The release raises MovesCount and sets StrikerInMovement together, so a shot just fired is
    // not mistaken for a finished one. A potted striker is recognised earlier, through
    // levelFailed.
    if (shotPending_ && !done_ && (!DragFromAnywhere::StrikerInMovement || (pocket && pocket->levelFailed))) {
        // The shot's turn ended without the coin, or the striker went in (the level restarts).
        shotPending_ = false;
        ledger().shotMissed();
    }
    if (auto* image = ButtonImage.get()) {
        const auto& picture = ledger().free() ? freePicture : adPicture;
        // The sprite is set only when it differs, and a missing picture leaves the button as it
        // is.
        if (picture && image->sprite() != picture) image->setSprite(picture);
    }
    if (shown_) {
        placeGhost();
        updatePulse();
    }
}

void Hint::onDestroy() {
    // A restart in the middle of a shot (Replay) still counts the shot as taken.
    if (shotPending_ && !done_) ledger().shotMissed();
    shotPending_ = false;
}

void Hint::HintPressed() {
    if (!SceneSwitch::Enabled() || CheckCollision::IsGameOver) return;
    AudioHandler::Play("Select");
    if (ledger().free()) {
        grant();
        return;
    }
    auto* root = TobrelPlugin::PluginManager::Instance();
    auto* ads = root ? root->adManager() : nullptr;
    if (!ads) return;
    // The scene may be gone when the ad ends; the Ref then gives null and the outcome is dropped.
    engine::Ref<Hint> self = refAs<Hint>();
    ads->ShowRewardAd(
        [self](bool completed) {
            if (Hint* h = self.get()) completed ? h->HintAd_OK() : h->HintAd_NO();
        },
        false);
}

void Hint::HintAd_OK() {
    engine().log().info("Hint Ad Success");
    grant();
}

void Hint::HintAd_NO() {
    engine().log().info("Hint Ad Failed");
}

void Hint::grant() {
    // The stored solution is timed from the load: the level starts again with the hint on.
    shotPending_ = false;
    // Must come before the load, because start of the new scene takes the grant.
    ledger().grant();
    engine().loadScene("PlayScene");
}

void Hint::showGhost(bool on) {
    if (auto* ghost = Ghost.get()) ghost->setActive(on);
}

// Runs on each update while the ghost shows, so the stored pixels are converted with the camera as
// it stands now.
void Hint::placeGhost() {
    engine::Camera* cam = engine::Camera::main(engine());
    engine::GameObject* ghost = Ghost.get();
    if (!cam || !ghost || !shot_) return;
    // The aim of that drag as the aiming reads it: world units on the camera's plane, clamped.
    engine::Vec3 a = cam->screenToWorld({shot_->from.x, shot_->from.y, 0});
    engine::Vec3 b = cam->screenToWorld({shot_->to.x, shot_->to.y, 0});
    // Equals the default of DragFromAnywhere::dragLimit; if the two differ, the ghost shows
    // another strength than the same drag would give.
    const float limit = 3;
    engine::Vec3 diff{std::clamp(b.x - a.x, -limit, limit), std::clamp(b.y - a.y, -limit, limit), 0};
    const float fill = DragFromAnywhere::Fill(diff);
    ghost->transform().setLocalEulerAngles({0, 0, std::atan2(diff.y, diff.x) * DragFromAnywhere::kRadToDeg});
    if (auto* filler = GhostFiller.get()) {
        engine::Vec3 s = filler->transform().localScale();
        filler->transform().setLocalScale({fill, s.y, s.z});
    }
    // Marks beyond the seven fills have no threshold and stay hidden.
    for (size_t i = 0; i < GhostMarks.size(); ++i)
        if (auto* m = GhostMarks[i].get())
            m->setActive(i < std::size(DragFromAnywhere::kMarkFills) &&
                         fill >= DragFromAnywhere::kMarkFills[i]);
}

void Hint::updatePulse() {
    engine::GameObject* pulse = Pulse.get();
    // A shot without a wait does not depend on timing, so it gets no pulse.
    if (!pulse || !shot_ || shot_->wait <= 0) return;
    // The release comes one frame after the drag's last point, `frames` frames after its first.
    const float releaseAt = shot_->wait + static_cast<float>(shot_->frames + 1) / 60.0f;
    const float t = (elapsed_ - releaseAt) / kPulseSeconds;
    const bool on = t >= 0 && t < 1;
    // The state is switched only on a change, and the ring is hidden again once t reaches 1.
    if (pulse->activeSelf() != on) pulse->setActive(on);
    if (!on) return;
    const float scale = 0.6f + 0.9f * t;
    pulse->transform().setLocalScale({scale, scale, 1});
    if (auto* sprite = pulse->getComponent<engine::SpriteRenderer>()) {
        engine::Color c = sprite->color();
        c.a = 1 - t;
        sprite->setColor(c);
    }
}

}  // namespace tessaro
