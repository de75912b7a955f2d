#include "game/CameraFollow.h"

#include "engine/core/Engine.h"

namespace tessaro {

void CameraFollow::start() {
    if (engine::GameObject* p = player.get()) offset = transform().position() - p->transform().position();
}

void CameraFollow::lateUpdate() {
    if (engine::GameObject* p = player.get()) transform().setPosition(p->transform().position() + offset);
}

}  // namespace tessaro
