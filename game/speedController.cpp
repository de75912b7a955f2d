#include "game/speedController.h"

#include "engine/core/Engine.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace tessaro {

void speedController::onCollisionEnter2D(const engine::Collision2D& col) {
    engine::GameObject* other = col.gameObject.get();
    if (!other || !other->compareTag("Aimer")) return;
    if (auto* body = gameObject().getComponent<engine::Rigidbody2D>())
        body->setVelocity(body->velocity() * 0.5f);
}

}  // namespace tessaro
