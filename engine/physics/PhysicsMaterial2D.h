#pragma once
// PhysicsMaterial2D: the surface of a collider. Two touching surfaces mix as the usual 2D engines do:
// friction is the geometric mean of both, bounciness the larger of both.

namespace engine {

struct PhysicsMaterial2D {
    float friction = 0.4f;
    /// 0: no rebound, 1: the normal speed is kept in full. Box2D gives no rebound to impacts slower
    /// than 1 unit/s.
    float bounciness = 0.0f;
};

}  // namespace engine
