#include "engine/physics/KinematicBroadPhase.h"

#include <box2d/box2d.h>

#include <functional>

namespace engine {

namespace {

/// How many steps ahead (beside Box2D's own factor of 4) fattened bounds reach.
constexpr float kLookAhead = 4.0f;

/// The bounds of a shape where its body stands now.
b2AABB boundsOf(const b2Fixture* f) {
    b2AABB box;
    f->GetShape()->ComputeAABB(&box, f->GetBody()->GetTransform(), 0);
    return box;
}

}  // namespace

KinematicBroadPhase::KinematicBroadPhase() = default;
KinematicBroadPhase::~KinematicBroadPhase() = default;

size_t KinematicBroadPhase::PairHash::operator()(const Pair& p) const noexcept {
    const size_t a = std::hash<const void*>{}(p.first), b = std::hash<const void*>{}(p.second);
    return a ^ (b + 0x9e3779b97f4a7c15ull + (a << 6) + (a >> 2));
}

void KinematicBroadPhase::rebuild(b2World& world) {
    tree_ = std::make_unique<b2BroadPhase>();
    shapes_.clear();
    moving_.clear();
    pairs_.clear();
    proxies_.clear();
    known_.clear();
    for (b2Body* b = world.GetBodyList(); b; b = b->GetNext()) {
        if (!b->IsEnabled() || b->GetType() == b2_dynamicBody) continue;
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
            const b2AABB box = boundsOf(f);
            Shape& s = shapes_.emplace_back();
            s.fixture = f;
            s.centerX = box.GetCenter().x;
            s.centerY = box.GetCenter().y;
            s.proxy = tree_->CreateProxy(box, &s);  // every new proxy is paired in UpdatePairs
            if (b->GetType() == b2_kinematicBody) moving_.push_back(&s);
        }
    }
    stale_ = false;
}

const std::vector<KinematicBroadPhase::Pair>& KinematicBroadPhase::update(b2World& world) {
    if (stale_) {
        rebuild(world);
    } else {
        for (Shape* s : moving_) {
            const b2AABB box = boundsOf(s->fixture);
            const b2Vec2 c = box.GetCenter();
            // Re-inserted (and looked up for new pairs) only once the shape leaves its fattened
            // bounds, which reach further ahead the faster it moves: as far as kLookAhead steps
            // of this one's movement take it, so that a bar at its steady speed is re-inserted
            // only every few dozen steps.
            tree_->MoveProxy(s->proxy, box, kLookAhead * (c - b2Vec2(s->centerX, s->centerY)));
            s->centerX = c.x;
            s->centerY = c.y;
        }
    }
    tree_->UpdatePairs(this);
    // Pairs whose fattened bounds parted can touch no more.
    size_t kept = 0;
    for (size_t i = 0; i < pairs_.size(); ++i) {
        if (!tree_->TestOverlap(proxies_[i].first, proxies_[i].second)) {
            known_.erase(pairs_[i]);
            continue;
        }
        pairs_[kept] = pairs_[i];
        proxies_[kept] = proxies_[i];
        ++kept;
    }
    pairs_.resize(kept);
    proxies_.resize(kept);
    return pairs_;
}

void KinematicBroadPhase::AddPair(void* a, void* b) {
    const auto* sa = static_cast<const Shape*>(a);
    const auto* sb = static_cast<const Shape*>(b);
    const b2Body* ba = sa->fixture->GetBody();
    const b2Body* bb = sb->fixture->GetBody();
    if (ba == bb) return;
    if (ba->GetType() != b2_kinematicBody && bb->GetType() != b2_kinematicBody) return;  // both static
    const bool aFirst = std::less<const b2Fixture*>{}(sa->fixture, sb->fixture);
    const Pair key = aFirst ? Pair{sa->fixture, sb->fixture} : Pair{sb->fixture, sa->fixture};
    if (!known_.insert(key).second) return;
    pairs_.push_back(key);
    proxies_.emplace_back(aFirst ? sa->proxy : sb->proxy, aFirst ? sb->proxy : sa->proxy);
}

}  // namespace engine
