#pragma once
// The engine's body types as Box2D's. Internal to engine/physics: Box2D stays out of public headers.

#include <box2d/box2d.h>

#include "engine/physics/Rigidbody2D.h"

namespace engine {

inline b2BodyType toBox2D(RigidbodyType2D t) {
    switch (t) {
        case RigidbodyType2D::Kinematic:
            return b2_kinematicBody;
        case RigidbodyType2D::Static:
            return b2_staticBody;
        case RigidbodyType2D::Dynamic:
            break;
    }
    return b2_dynamicBody;
}

}  // namespace engine
