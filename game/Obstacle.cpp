#include "game/Obstacle.h"

#include "engine/core/Engine.h"
#include "engine/physics/Rigidbody2D.h"

namespace tessaro {

void Obstacle::start() {
    if (gameObject().compareTag("Obstacle_Right"))
        direction = {1, 0, 0};
    else if (gameObject().compareTag("Obstacle_Left"))
        direction = {-1, 0, 0};
}

void Obstacle::fixedUpdate() {
    auto* body = gameObject().getComponent<engine::Rigidbody2D>();
    if (!body || !body->inSimulation()) return;
    engine::Vec3 step = transform().rotation() * (direction * speed * engine().time().deltaTime);
    body->movePosition(body->position() + step.xy());
}

void Obstacle::update() {
    auto* body = gameObject().getComponent<engine::Rigidbody2D>();
    if (body && body->inSimulation()) return;
    transform().setPosition(transform().position() +
                            transform().rotation() * (direction * speed * engine().time().deltaTime));
}

void Obstacle::onCollisionEnter2D(const engine::Collision2D&) {
    direction = direction * -1.0f;
}

}  // namespace tessaro
