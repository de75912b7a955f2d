#pragma once
// An exact copy of a Box2D world: the same bodies, fixtures, contacts (with their manifolds and
// warm-starting impulses), broad-phase tree and step bookkeeping, so that the copy steps to the
// last bit as the original would. Box2D has no copy of its own, and a world rebuilt from the
// bodies' poses alone would not step alike: the order in which contacts are found and solved
// follows the broad-phase tree, which each world grows from its own history.

#include <unordered_map>

class b2Body;
class b2Fixture;
class b2World;

namespace tessaro::levels {

class WorldCopy {
  public:
    /// The copy's counterparts of the original's bodies and fixtures.
    struct Map {
        std::unordered_map<const b2Body*, b2Body*> bodies;
        std::unordered_map<const b2Fixture*, b2Fixture*> fixtures;
    };
    /// Fills `to`, a world just made with the same gravity and still empty, with a copy of `from`
    /// between two steps. False, with `to` left partly filled, when `from` holds what the copy
    /// cannot take (joints, chain shapes).
    static bool Into(const b2World& from, b2World& to, Map& map);
};

}  // namespace tessaro::levels
