#pragma once
// Obstacle: a bar that travels back and forth along its own x axis and turns back at every contact.
// Its tag sets the first direction: "Obstacle_Right" moves along +x, "Obstacle_Left" along -x, any
// other tag stands still. A turned obstacle travels along its turned x axis.
//
// It moves once per physics step through its kinematic body's movePosition, so that a striker it
// meets is hit with the bar's real speed and the moves line up with the physics steps; without a
// body it moves its transform every frame. Main thread only.

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace tessaro {

class Obstacle : public engine::ComponentOf<Obstacle> {
  public:
    /// World units per second, set in the template.
    float speed = 0;
    /// Unit direction of travel in the obstacle's own axes; set on start.
    engine::Vec3 direction;

    void start() override;
    void fixedUpdate() override;
    void update() override;
    void onCollisionEnter2D(const engine::Collision2D&) override;
};

}  // namespace tessaro
