/*
 * Holds the players by weak reference, so being tracked does not keep one alive. Once a frame
 * beforeUpdate() drops the expired entries, marks each active player as hidden or not and advances
 * those that are not. secondsUntilWork() reads the same mark to tell the frame loop whether a
 * player needs the next frame.
 */
#include "engine/video/Video.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"
#include "engine/video/VideoPlayer.h"
#include "engine/web/Address.h"

namespace engine {

Video::Video(Engine& engine) : engine_(engine) {
    engine.exposed().addObjectDescriber([](const GameObject& o, nlohmann::json& j) {
        if (auto* p = o.getComponent<VideoPlayer>()) {
            j["video"] = {
                {"url", addressForLog(p->url())}, {"prepared", p->isPrepared()}, {"playing", p->isPlaying()},
                {"hidden", p->hidden()},          {"frame", p->frame()},         {"time", p->time()}};
            if (!p->error().empty()) j["video"]["error"] = p->error();
        }
    });
}

void Video::track(VideoPlayer& player) {
    players_.push_back(player.weak_from_this());
}

double Video::secondsUntilWork() const {
    for (const auto& w : players_)
        if (auto c = w.lock())
            if (!c->destroyed() && c->isActiveAndEnabled()) {
                const auto& p = static_cast<const VideoPlayer&>(*c);
                // Hidden alone is not enough to rest: a busy player that is not yet prepared still
                // needs its frames to get there.
                if (p.busy() && !(p.hidden() && p.isPrepared())) return 0;
            }
    return kNoWork;
}

void Video::beforeUpdate() {
    std::erase_if(players_, [](const std::weak_ptr<Component>& w) { return w.expired(); });
    const float dt = engine_.time().deltaTime;
    // A copy: a player's listeners may make or destroy players.
    auto list = players_;
    const Renderer* renderer = engine_.find<Renderer>();
    for (auto& w : list)
        if (auto c = w.lock())
            if (!c->destroyed() && c->isActiveAndEnabled()) {
                auto& p = static_cast<VideoPlayer&>(*c);
                // Without a prepared picture this is null, which makes the player count as not
                // hidden, so preparing goes on.
                const std::shared_ptr<Texture> t = p.isPrepared() ? p.texture() : nullptr;
                p.setHidden(renderer && t && renderer->hiddenInLastFrame(*t));
                if (!p.hidden()) p.advance(dt);
            }
}

}  // namespace engine
