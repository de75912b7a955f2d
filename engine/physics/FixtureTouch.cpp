/*
 * Tells whether two fixtures touch where their bodies stand now, by handing them to the Box2D
 * routine that fits their shape types and leaving any contact points in the caller's manifold. A
 * pair of other shape types than circles and polygons counts as apart.
 */
#include "engine/physics/FixtureTouch.h"

#include <utility>

namespace engine {

bool touchingPair(b2Fixture*& a, b2Fixture*& b, b2Manifold& m) {
    m.pointCount = 0;
    const b2Transform& xa = a->GetBody()->GetTransform();
    const b2Transform& xb = b->GetBody()->GetTransform();
    // Sensors get a plain yes or no; the manifold stays at zero points.
    if (a->IsSensor() || b->IsSensor()) return b2TestOverlap(a->GetShape(), 0, b->GetShape(), 0, xa, xb);
    b2Shape::Type ta = a->GetType(), tb = b->GetType();
    if (ta == b2Shape::e_circle && tb == b2Shape::e_circle) {
        b2CollideCircles(&m, static_cast<b2CircleShape*>(a->GetShape()), xa,
                         static_cast<b2CircleShape*>(b->GetShape()), xb);
    } else if (ta == b2Shape::e_polygon && tb == b2Shape::e_circle) {
        b2CollidePolygonAndCircle(&m, static_cast<b2PolygonShape*>(a->GetShape()), xa,
                                  static_cast<b2CircleShape*>(b->GetShape()), xb);
    } else if (ta == b2Shape::e_circle && tb == b2Shape::e_polygon) {
        // The routine wants the polygon first. Only the fixtures trade places, so xb now belongs
        // to a and the transforms go in crossed.
        std::swap(a, b);
        b2CollidePolygonAndCircle(&m, static_cast<b2PolygonShape*>(a->GetShape()), xb,
                                  static_cast<b2CircleShape*>(b->GetShape()), xa);
    } else if (ta == b2Shape::e_polygon && tb == b2Shape::e_polygon) {
        b2CollidePolygons(&m, static_cast<b2PolygonShape*>(a->GetShape()), xa,
                          static_cast<b2PolygonShape*>(b->GetShape()), xb);
    }
    return m.pointCount > 0;
}

}  // namespace engine
