#include "game/BoardBackdrop.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"

namespace tessaro {

void BoardBackdrop::lateUpdate() {
    auto* renderer = gameObject().getComponent<engine::SpriteRenderer>();
    engine::Camera* cam = engine::Camera::main(engine());
    if (!renderer || !renderer->sprite() || !cam) return;
    engine::Vec2 size = renderer->sprite()->worldSize();
    if (size.x <= 0 || size.y <= 0) return;
    float height = 2 * cam->viewSize(), width = height * cam->aspect();
    float scale = std::max(width / size.x, height / size.y);
    engine::Vec3 at = cam->transform().position();
    engine::Vec3 own = transform().position();
    // Only a real change moves it, so that a still board stays a still picture.
    if (own.x != at.x || own.y != at.y) transform().setPosition({at.x, at.y, own.z});
    if (transform().localScale() != engine::Vec3{scale, scale, 1})
        transform().setLocalScale({scale, scale, 1});
}

}  // namespace tessaro
