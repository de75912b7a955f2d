#include "tools/levels/FastBoard.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/FixtureTouch.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "game/CheckCollision.h"
#include "game/DragFromAnywhere.h"
#include "game/Obstacle.h"
#include "game/speedController.h"
#include "tools/levels/WorldCopy.h"

namespace tessaro::levels {

namespace {

constexpr int kVelocityIterations = 8;  // as the engine steps its world
constexpr int kPositionIterations = 3;
// Frames of a drag step before the one whose pointer events release the shot: the press, the drag's
// first point, then one frame per point of the drag and the release.
constexpr int kFramesBeforeRelease = 3;
// The turn's three seconds of game time, in frames of the simulated clock.
constexpr int kTurnFrames = static_cast<int>(DragFromAnywhere::kTurnSeconds * engine::Time::kTargetFrameRate);
// The boards kept before a release: one every this many frames on the way to a state asked for,
// and at most this many in all (each is a whole Box2D world, a few hundred kilobytes).
constexpr int kCheckpointFrames = 15;
constexpr size_t kMostSnapshots = 64;

b2BodyType typeOf(engine::RigidbodyType2D t) {
    using engine::RigidbodyType2D;
    return t == RigidbodyType2D::Dynamic     ? b2_dynamicBody
           : t == RigidbodyType2D::Kinematic ? b2_kinematicBody
                                             : b2_staticBody;
}

float angleOf(const engine::GameObject& o) {
    engine::Vec3 r = o.transform().rotation() * engine::Vec3{1, 0, 0};
    return std::fabs(r.x) + std::fabs(r.y) > 1e-6f ? std::atan2(r.y, r.x) : 0.0f;
}

float distance(engine::Vec2 a, engine::Vec2 b) {
    float dx = a.x - b.x, dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

struct FastBoard::Copy {
    struct Body {
        b2BodyDef def;
        float mass = 0;
        bool obstacle = false;  // a bar that the game moves along its axis
        float speed = 0;
        engine::Vec3 direction;
        engine::Quat rotation;
        bool halvesOnPads = false;  // carries the speed pads' rule
    };
    struct Shape {
        bool circle = false;
        b2Vec2 center{0, 0};
        float radius = 0;
        b2Vec2 corners[4];
    };
    struct Collider {
        int body = -1;      // a rigidbody's index, or -1: a static body of its own
        b2BodyDef ownBody;  // when body is -1
        std::string tag;    // of the object a notice names as the other one
        bool sensor = false;
        float friction = 0, restitution = 0;
        bool pocket = false;      // carries the pocket's rules
        bool strikerBox = false;  // switched off at the release
        bool wall = false;        // a tile map: a wall of the board (the camera shake's rule)
        bool striker = false, coin = false;
        std::vector<Shape> shapes;
    };

    engine::Engine& engine;
    std::vector<Body> bodies;
    std::vector<Collider> colliders;
    int striker = -1, coin = -1;  // body indices
    engine::Vec2 pocketAt;
    float dragLimit = 0;  // the aiming's clamp of each axis of the drag

    explicit Copy(engine::Engine& e) : engine(e) {}
};

namespace {

// One play's world and the engine's bookkeeping around it.
class World final : public b2ContactListener {
  public:
    using Copy = FastBoard::Copy;

    explicit World(const Copy& copy) : copy_(copy), world_(b2Vec2(0, 0)) {
        world_.SetContactListener(this);
        bodies_.resize(copy.bodies.size(), nullptr);
        directions_.resize(copy.bodies.size());
        for (size_t i = 0; i < copy.bodies.size(); ++i) {
            bodies_[i] = world_.CreateBody(&copy.bodies[i].def);
            directions_[i] = copy.bodies[i].direction;
        }
        fixtures_.resize(copy.colliders.size());
        for (size_t i = 0; i < copy.colliders.size(); ++i) {
            const Copy::Collider& c = copy.colliders[i];
            b2Body* body = c.body >= 0 ? bodies_[static_cast<size_t>(c.body)] : world_.CreateBody(&c.ownBody);
            buildFixtures(i, *body);
        }
    }
    /// An exact copy of another play's world between two frames, the game's rules' bookkeeping
    /// with it: it plays on as the original would. `copied()` is false when Box2D's world could not
    /// be copied.
    World(const World& from) : copy_(from.copy_), world_(b2Vec2(0, 0)) {
        world_.SetContactListener(this);
        WorldCopy::Map map;
        copied_ = WorldCopy::Into(from.world_, world_, map);
        if (!copied_) return;
        bodies_.reserve(from.bodies_.size());
        for (b2Body* b : from.bodies_) bodies_.push_back(map.bodies.at(b));
        directions_ = from.directions_;
        fixtures_.resize(from.fixtures_.size());
        for (size_t i = 0; i < from.fixtures_.size(); ++i)
            for (b2Fixture* f : from.fixtures_[i]) fixtures_[i].push_back(map.fixtures.at(f));
        touching_ = from.touching_;
        for (const FixturePair& p : from.kinematicTouching_) {
            b2Fixture *a = map.fixtures.at(p.first), *b = map.fixtures.at(p.second);
            kinematicTouching_.insert(a < b ? FixturePair{a, b} : FixturePair{b, a});
        }
        pending_ = from.pending_;
        coinPotted_ = from.coinPotted_;
        strikerPotted_ = from.strikerPotted_;
        coinMet_ = from.coinMet_;
        wallContacts_ = from.wallContacts_;
    }
    World& operator=(const World&) = delete;

    bool copied() const { return copied_; }

    b2Body& body(int i) { return *bodies_[static_cast<size_t>(i)]; }
    engine::Vec3 direction(int i) const { return directions_[static_cast<size_t>(i)]; }

    /// One fixed step as the engine takes it: the bars' moves, the step, the touches among the
    /// bodies Box2D makes no contacts for, then the notices to the game's rules.
    void step() {
        const float dt = engine::Time::kFixedStep;
        struct Move {
            size_t body;
            b2Vec2 target;
            b2Vec2 held;
        };
        std::vector<Move> moves;
        for (size_t i = 0; i < bodies_.size(); ++i) {
            const Copy::Body& b = copy_.bodies[i];
            if (!b.obstacle || !bodies_[i]->IsEnabled()) continue;
            engine::Vec3 shift = b.rotation * (directions_[i] * b.speed * dt);
            engine::Vec2 p{bodies_[i]->GetPosition().x, bodies_[i]->GetPosition().y};
            engine::Vec2 target = p + shift.xy();
            moves.push_back({i, {target.x, target.y}, bodies_[i]->GetLinearVelocity()});
        }
        for (Move& m : moves) {
            b2Body* body = bodies_[m.body];
            b2Vec2 shift = m.target - body->GetPosition();
            body->SetLinearVelocity((1.0f / dt) * shift);
            body->SetAwake(true);
        }
        world_.Step(dt, kVelocityIterations, kPositionIterations);
        for (Move& m : moves) bodies_[m.body]->SetLinearVelocity(m.held);
        kinematicPass();
        deliver();
    }

    /// The release of a drag: the striker's box switched off, then the push for the next step.
    void release(engine::Vec2 push) {
        for (size_t i = 0; i < copy_.colliders.size(); ++i) {
            if (!copy_.colliders[i].strikerBox) continue;
            b2Body* body = bodies_[static_cast<size_t>(copy_.colliders[i].body)];
            for (b2Fixture* f : fixtures_[i]) {
                forgetKinematicPairs(f);
                body->DestroyFixture(f);
            }
            fixtures_[i].clear();
            applyMass(static_cast<size_t>(copy_.colliders[i].body));
        }
        b2Body& s = body(copy_.striker);
        b2Vec2 w = s.GetWorldVector({push.x, push.y});
        s.ApplyForceToCenter(w, true);
    }

    /// The end of the turn, three seconds after the release: the striker's box back on, the
    /// striker stopped.
    void endTurn() {
        for (size_t i = 0; i < copy_.colliders.size(); ++i)
            if (copy_.colliders[i].strikerBox && fixtures_[i].empty())
                buildFixtures(i, body(copy_.colliders[i].body));
        body(copy_.striker).SetLinearVelocity({0, 0});
    }

    int wallContacts() const { return wallContacts_; }
    bool coinPotted() const { return coinPotted_; }
    bool strikerPotted() const { return strikerPotted_; }

    void BeginContact(b2Contact* contact) override {
        touchBegan(contact->GetFixtureA(), contact->GetFixtureB());
    }
    void EndContact(b2Contact* contact) override {
        touchEnded(contact->GetFixtureA(), contact->GetFixtureB());
    }

  private:
    using FixturePair = std::pair<b2Fixture*, b2Fixture*>;
    struct Notice {
        size_t a, b;  // collider indices
        bool trigger;
    };

    static size_t idOf(b2Fixture* f) { return static_cast<size_t>(f->GetUserData().pointer); }

    void buildFixtures(size_t i, b2Body& body) {
        const Copy::Collider& c = copy_.colliders[i];
        b2FixtureDef def;
        def.friction = c.friction;
        def.restitution = c.restitution;
        def.isSensor = c.sensor;
        def.density = c.sensor ? 0.0f : 1.0f;
        def.userData.pointer = i + 1;
        for (const Copy::Shape& s : c.shapes) {
            b2CircleShape circle;
            b2PolygonShape poly;
            if (s.circle) {
                circle.m_p = s.center;
                circle.m_radius = s.radius;
                def.shape = &circle;
            } else {
                poly.Set(s.corners, 4);
                def.shape = &poly;
            }
            fixtures_[i].push_back(body.CreateFixture(&def));
        }
        if (c.body >= 0) applyMass(static_cast<size_t>(c.body));
    }

    // The mass asked for, with the centre and inertia the shapes imply (the engine's rule).
    void applyMass(size_t i) {
        b2Body* b = bodies_[i];
        if (b->GetType() != b2_dynamicBody) return;
        const float mass = copy_.bodies[i].mass;
        float m = 0, inertia = 0;
        b2Vec2 center(0, 0);
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
            if (f->GetDensity() <= 0) continue;
            b2MassData md;
            f->GetMassData(&md);
            m += md.mass;
            center += md.mass * md.center;
            inertia += md.I;
        }
        b2MassData out;
        out.mass = mass;
        out.center = b2Vec2(0, 0);
        out.I = 0;
        if (m > 0) {
            center *= 1.0f / m;
            float aboutCenter = (inertia - m * b2Dot(center, center)) * (mass / m);
            out.center = center;
            float aboutOrigin = aboutCenter + mass * b2Dot(center, center);
            if (std::isfinite(aboutOrigin) && aboutOrigin - mass * b2Dot(center, center) > 0)
                out.I = aboutOrigin;
        }
        b->SetMassData(&out);
    }

    void touchBegan(b2Fixture* fa, b2Fixture* fb) {
        size_t ia = idOf(fa), ib = idOf(fb);
        if (ia == ib || !ia || !ib) return;
        int& count = touching_[{std::min(ia, ib), std::max(ia, ib)}];
        if (++count != 1) return;
        const bool trigger = fa->IsSensor() || fb->IsSensor();
        pending_.push_back({ia - 1, ib - 1, trigger});
        // The striker's touches of the walls before it first meets the coin.
        const Copy::Collider &a = copy_.colliders[ia - 1], &b = copy_.colliders[ib - 1];
        if (trigger || !(a.striker || b.striker)) return;
        const Copy::Collider& other = a.striker ? b : a;
        if (other.coin) coinMet_ = true;
        if (other.wall && !coinMet_) ++wallContacts_;
    }

    void touchEnded(b2Fixture* fa, b2Fixture* fb) {
        size_t ia = idOf(fa), ib = idOf(fb);
        auto it = touching_.find({std::min(ia, ib), std::max(ia, ib)});
        if (it != touching_.end() && --it->second <= 0) touching_.erase(it);
    }

    void forgetKinematicPairs(b2Fixture* f) {
        for (auto it = kinematicTouching_.begin(); it != kinematicTouching_.end();) {
            if (it->first == f || it->second == f) {
                touchEnded(it->first, it->second);
                it = kinematicTouching_.erase(it);
            } else {
                ++it;
            }
        }
    }

    void kinematicPass() {
        std::set<FixturePair> now;
        for (b2Body* body : bodies_) {
            if (body->GetType() != b2_kinematicBody || !body->IsEnabled()) continue;
            for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
                engine::FixtureQuery q;
                world_.QueryAABB(&q, f->GetAABB(0));
                for (b2Fixture* g : q.found) {
                    b2Body* other = g->GetBody();
                    if (other == body || other->GetType() == b2_dynamicBody) continue;
                    FixturePair key = f < g ? FixturePair{f, g} : FixturePair{g, f};
                    if (now.count(key)) continue;
                    b2Fixture* a = key.first;
                    b2Fixture* b = key.second;
                    b2Manifold m;
                    if (!engine::touchingPair(a, b, m)) continue;
                    now.insert(key);
                    if (!kinematicTouching_.count(key)) touchBegan(a, b);
                }
            }
        }
        for (const FixturePair& key : kinematicTouching_)
            if (!now.count(key)) touchEnded(key.first, key.second);
        kinematicTouching_ = std::move(now);
    }

    // The game's handlers of the notices, both sides of each in turn.
    void deliver() {
        auto notices = std::move(pending_);
        pending_.clear();
        for (const Notice& n : notices)
            for (int side = 0; side < 2; ++side) {
                const Copy::Collider& self = copy_.colliders[side == 0 ? n.a : n.b];
                const Copy::Collider& other = copy_.colliders[side == 0 ? n.b : n.a];
                if (n.trigger) {
                    if (!self.pocket) continue;
                    if (other.tag == "Coin") coinPotted_ = true;
                    if (other.tag == "Striker") strikerPotted_ = true;
                    continue;
                }
                if (self.body < 0) continue;
                const size_t i = static_cast<size_t>(self.body);
                if (copy_.bodies[i].obstacle) directions_[i] = directions_[i] * -1.0f;
                if (copy_.bodies[i].halvesOnPads && other.tag == "Aimer") {
                    b2Vec2 v = bodies_[i]->GetLinearVelocity();
                    engine::Vec2 half = engine::Vec2{v.x, v.y} * 0.5f;
                    bodies_[i]->SetLinearVelocity({half.x, half.y});
                }
            }
    }

    const Copy& copy_;
    b2World world_;
    std::vector<b2Body*> bodies_;
    std::vector<engine::Vec3> directions_;
    std::vector<std::vector<b2Fixture*>> fixtures_;
    std::map<std::pair<size_t, size_t>, int> touching_;
    std::set<FixturePair> kinematicTouching_;
    std::vector<Notice> pending_;
    bool coinPotted_ = false, strikerPotted_ = false;
    bool coinMet_ = false;
    int wallContacts_ = 0;
    bool copied_ = true;
};

// One frame's fixed steps, as many as the engine's accumulator gives (none after a piece drops).
void runFrame(World& world, double& accumulator) {
    const double step = engine::Time::kFixedStep;
    accumulator += 1.0 / engine::Time::kTargetFrameRate;
    int steps = 0;
    while (accumulator + 1e-9 >= step && steps < 8) {
        world.step();
        accumulator -= step;
        ++steps;
        if (world.coinPotted() || world.strikerPotted()) break;
    }
    if (steps == 8) accumulator = std::min(accumulator, step);
}

}  // namespace

// The boards of earlier plays just before their release, by the frame whose steps have run: the
// frames before a release depend on the wait alone, so a play after a wait starts from the board
// kept for its last waiting frame (or the nearest one before it) instead of from the load.
struct FastBoard::Snapshots {
    struct Kept {
        std::unique_ptr<World> world;
        double accumulator = 0;
        unsigned long used = 0;
    };
    std::map<int, Kept> byFrame;
    unsigned long clock = 0;

    void keep(int frame, const World& world, double accumulator) {
        if (byFrame.count(frame)) return;
        if (byFrame.size() >= kMostSnapshots) {
            auto oldest = std::min_element(byFrame.begin(), byFrame.end(),
                                           [](auto& a, auto& b) { return a.second.used < b.second.used; });
            byFrame.erase(oldest);
        }
        auto copy = std::make_unique<World>(world);
        if (copy->copied()) byFrame[frame] = {std::move(copy), accumulator, ++clock};
    }

    /// The board at the end of `frame` (frame 1 runs the level's start hooks and no step), with the
    /// accumulator then; nullptr when a piece drops on the way or a kept board cannot be copied.
    std::unique_ptr<World> at(const Copy& copy, int frame, double& accumulator) {
        std::unique_ptr<World> world;
        int reached = 1;
        accumulator = 1.0 / engine::Time::kTargetFrameRate;
        auto it = byFrame.upper_bound(frame);
        if (it != byFrame.begin()) {
            --it;
            it->second.used = ++clock;
            world = std::make_unique<World>(*it->second.world);
            if (!world->copied()) return nullptr;
            reached = it->first;
            accumulator = it->second.accumulator;
        } else {
            world = std::make_unique<World>(copy);
        }
        while (reached < frame) {
            ++reached;
            runFrame(*world, accumulator);
            if (world->coinPotted() || world->strikerPotted()) return nullptr;
            if (reached == frame || reached % kCheckpointFrames == 0) keep(reached, *world, accumulator);
        }
        return world;
    }
};

FastBoard::FastBoard(std::unique_ptr<Copy> copy)
    : copy_(std::move(copy)), snapshots_(std::make_unique<Snapshots>()) {}
FastBoard::FastBoard(FastBoard&&) noexcept = default;
FastBoard& FastBoard::operator=(FastBoard&&) noexcept = default;
FastBoard::~FastBoard() = default;

void FastBoard::setKeepBoards(bool on) {
    keepBoards_ = on;
    if (!on) snapshots_->byFrame.clear();
}

int FastBoard::bars() const {
    return static_cast<int>(std::count_if(copy_->bodies.begin(), copy_->bodies.end(),
                                          [](const Copy::Body& b) { return b.obstacle; }));
}

std::optional<FastBoard::Window> FastBoard::timingWindow(const Drag& shot, int waitFrames, int limit) const {
    auto pots = [&](int frames) { return play(shot, frames).outcome == Outcome::CoinPotted; };
    if (waitFrames < 0 || !pots(waitFrames)) return std::nullopt;
    Window w{waitFrames, waitFrames};
    const int lowest = std::max(0, waitFrames - limit);
    while (w.first > lowest && pots(w.first - 1)) --w.first;
    while (w.last < waitFrames + limit && pots(w.last + 1)) ++w.last;
    return w;
}

int FastBoard::timingWindowFrames(const Drag& shot, int waitFrames, int limit) const {
    auto w = timingWindow(shot, waitFrames, limit);
    return w ? w->frames() : 0;
}

int FastBoard::cycleFrames(int limit) const {
    std::vector<int> moving;
    for (size_t i = 0; i < copy_->bodies.size(); ++i)
        if (const Copy::Body& b = copy_->bodies[i];
            b.obstacle && b.speed > 0 &&
            b.direction.x * b.direction.x + b.direction.y * b.direction.y > 1e-6f)
            moving.push_back(static_cast<int>(i));
    if (moving.empty()) return 0;
    World world(*copy_);
    std::vector<b2Vec2> start;
    std::vector<engine::Vec3> heading;
    for (int i : moving) {
        start.push_back(world.body(i).GetPosition());
        heading.push_back(world.direction(i));
    }
    // A bar is back once it has left its start and returns to it on its first heading; the frame
    // clock and the physics steps do not line up, so "back" allows the length of one step's move.
    std::vector<int> back(moving.size(), 0);
    std::vector<bool> left(moving.size(), false);
    double accumulator = 1.0 / engine::Time::kTargetFrameRate;
    for (int frame = 1; frame <= limit; ++frame) {
        accumulator += 1.0 / engine::Time::kTargetFrameRate;
        while (accumulator + 1e-9 >= engine::Time::kFixedStep) {
            world.step();
            accumulator -= engine::Time::kFixedStep;
        }
        bool all = true;
        for (size_t k = 0; k < moving.size(); ++k) {
            if (back[k]) continue;
            const Copy::Body& b = copy_->bodies[static_cast<size_t>(moving[k])];
            const float reach = std::max(0.02f, b.speed * engine::Time::kFixedStep);
            b2Vec2 p = world.body(moving[k]).GetPosition();
            const float off = distance({p.x, p.y}, {start[k].x, start[k].y});
            if (off > 2 * reach) left[k] = true;
            engine::Vec3 d = world.direction(moving[k]);
            const bool sameWay = d.x * heading[k].x + d.y * heading[k].y + d.z * heading[k].z > 0;
            if (left[k] && sameWay && off <= reach) back[k] = frame;
            all = all && back[k];
        }
        if (all) return *std::max_element(back.begin(), back.end());
    }
    return limit;
}

bool FastBoard::Playable(const Drag& shot) {
    return (shot.to - shot.from).length() >= engine::Input::kDragThreshold;
}

std::optional<FastBoard> FastBoard::Capture(engine::Engine& e, std::string& error) {
    using namespace engine;
    auto copy = std::make_unique<Copy>(e);
    std::vector<const Rigidbody2D*> rbs;
    auto indexOf = [&](const Rigidbody2D* rb) {
        auto it = std::find(rbs.begin(), rbs.end(), rb);
        return it == rbs.end() ? -1 : static_cast<int>(it - rbs.begin());
    };
    for (GameObject* o : e.allObjects())
        for (Rigidbody2D* rb : o->getComponents<Rigidbody2D>()) {
            if (!rb->inSimulation()) continue;
            Copy::Body b;
            b.def.type = typeOf(rb->bodyType());
            b.def.position = {o->transform().position().x, o->transform().position().y};
            b.def.angle = angleOf(*o);
            b.def.linearVelocity = {rb->velocity().x, rb->velocity().y};
            b.def.angularVelocity = rb->freezeRotation() ? 0.0f : rb->angularVelocity() * kDeg2Rad;
            b.def.linearDamping = rb->drag();
            b.def.angularDamping = rb->angularDrag();
            b.def.gravityScale = rb->gravityScale();
            b.def.fixedRotation = rb->freezeRotation();
            b.def.bullet = rb->continuousCollision();
            b.def.enabled = rb->simulated();
            b.mass = rb->mass();
            if (auto* obstacle = o->getComponent<Obstacle>(); obstacle && obstacle->isActiveAndEnabled()) {
                b.obstacle = true;
                b.speed = obstacle->speed;
                b.direction = obstacle->direction;
                b.rotation = o->transform().rotation();
            }
            if (auto* pads = o->getComponent<speedController>(); pads && pads->isActiveAndEnabled())
                b.halvesOnPads = true;
            if (o->compareTag("Striker")) copy->striker = static_cast<int>(rbs.size());
            if (o->compareTag("Coin")) copy->coin = static_cast<int>(rbs.size());
            rbs.push_back(rb);
            copy->bodies.push_back(b);
        }
    for (GameObject* o : e.allObjects())
        for (Collider2D* c : o->getComponents<Collider2D>()) {
            if (!c->inSimulation()) continue;
            Copy::Collider out;
            b2Transform x;
            if (Rigidbody2D* rb = c->attachedRigidbody()) {
                out.body = indexOf(rb);
                if (out.body < 0) {
                    error = "a collider of '" + o->name() + "' sits on a body out of the simulation";
                    return std::nullopt;
                }
                const b2BodyDef& d = copy->bodies[static_cast<size_t>(out.body)].def;
                x.Set(d.position, d.angle);
                out.tag = rb->gameObject().tag();
            } else {
                out.ownBody.position = {o->transform().position().x, o->transform().position().y};
                out.ownBody.angle = angleOf(*o);
                x.Set(out.ownBody.position, out.ownBody.angle);
                out.tag = o->tag();
            }
            out.sensor = c->isTrigger();
            const PhysicsMaterial2D mat = c->effectiveMaterial();
            out.friction = std::max(0.0f, mat.friction);
            out.restitution = std::max(0.0f, mat.bounciness);
            out.pocket = o->getComponent<CheckCollision>() != nullptr;
            out.strikerBox = o->compareTag("Striker") && dynamic_cast<BoxCollider2D*>(c) != nullptr;
            out.wall = o->name().find("TileMap") != std::string::npos;
            out.striker = out.tag == "Striker";
            out.coin = out.tag == "Coin";
            if (out.pocket) copy->pocketAt = o->transform().position().xy();
            // The object's local units in the body's, as one affine map (the engine's arithmetic).
            const Mat4 m = c->transform().localToWorld();
            const float a = m.at(0, 0), b = m.at(0, 1), cc = m.at(1, 0), d = m.at(1, 1);
            const float tx = m.at(0, 3) - x.p.x, ty = m.at(1, 3) - x.p.y;
            const float cs = x.q.c, sn = x.q.s;
            const float l[6] = {cs * a + sn * cc, cs * b + sn * d,   -sn * a + cs * cc,
                                -sn * b + cs * d, cs * tx + sn * ty, -sn * tx + cs * ty};
            auto local = [&](Vec2 p) {
                return b2Vec2(l[0] * p.x + l[1] * p.y + l[4], l[2] * p.x + l[3] * p.y + l[5]);
            };
            const float scale =
                std::max(std::sqrt(l[0] * l[0] + l[2] * l[2]), std::sqrt(l[1] * l[1] + l[3] * l[3]));
            std::vector<ColliderShape> shapes;
            c->shapes(shapes);
            for (const ColliderShape& s : shapes) {
                Copy::Shape sh;
                if (s.kind == ColliderShape::Kind::Circle) {
                    sh.circle = true;
                    sh.center = local(s.center);
                    sh.radius = s.radius * scale;
                } else {
                    for (size_t i = 0; i < 4; ++i) sh.corners[i] = local(s.corners[i]);
                }
                out.shapes.push_back(sh);
            }
            copy->colliders.push_back(std::move(out));
        }
    auto* aiming = e.findObjectOfType<DragFromAnywhere>();
    if (!aiming) {
        error = "the board has no aiming";
        return std::nullopt;
    }
    copy->dragLimit = aiming->dragLimit;
    if (copy->striker < 0 || copy->coin < 0 ||
        std::none_of(copy->colliders.begin(), copy->colliders.end(), [](auto& c) { return c.pocket; })) {
        error = "the board has no striker, coin or pocket";
        return std::nullopt;
    }
    return FastBoard(std::move(copy));
}

TrialResult FastBoard::play(const Drag& shot, int waitFrames, int* wallContacts) const {
    TrialResult r;
    engine::Camera* camera = engine::Camera::main(copy_->engine);
    if (!camera || !Playable(shot)) {
        r.outcome = Outcome::Failed;
        r.error = "the fast board cannot play this drag";
        return r;
    }
    r.pixelsPerUnit = camera->pixelsPerUnit();
    // The drag as the aiming reads it: from the drag's first point to its last, clamped per axis.
    engine::Vec3 diff = camera->screenToWorld({shot.to.x, shot.to.y, 0}) -
                        camera->screenToWorld({shot.from.x, shot.from.y, 0});
    diff.x = std::clamp(diff.x, -copy_->dragLimit, copy_->dragLimit);
    diff.y = std::clamp(diff.y, -copy_->dragLimit, copy_->dragLimit);
    const engine::Vec2 push{DragFromAnywhere::kPushPerUnit * diff.x, DragFromAnywhere::kPushPerUnit * diff.y};

    // Frames count from the one that ran the level's start hooks (frame 1, no step yet): the fixed
    // steps of each frame come from the engine's accumulator, which the scene load set to 0.
    const int releaseFrame = 1 + waitFrames + kFramesBeforeRelease + shot.frames;
    // The drag step ends with one more frame; the play then looks at the board before each frame.
    const int firstLook = releaseFrame + 1;
    // Nothing but the clock acts on the board before the release: the board of the frame before it
    // is the one kept for that wait; a play whose pieces drop before it runs from the load.
    double accumulator = 0;
    int firstFrame = releaseFrame;
    std::unique_ptr<World> kept =
        keepBoards_ && releaseFrame > 1 ? snapshots_->at(*copy_, releaseFrame - 1, accumulator) : nullptr;
    if (!kept) {
        kept = std::make_unique<World>(*copy_);
        accumulator = 1.0 / engine::Time::kTargetFrameRate;
        firstFrame = 2;
    }
    World& world = *kept;
    const engine::Vec2 pocket = copy_->pocketAt;
    auto finish = [&] {
        if (wallContacts) *wallContacts = world.wallContacts();
        b2Vec2 c = world.body(copy_->coin).GetPosition(), s = world.body(copy_->striker).GetPosition();
        r.coinToPocket = distance({c.x, c.y}, pocket);
        r.strikerToCoin = distance({s.x, s.y}, {c.x, c.y});
        return r;
    };
    auto speed = [&](int i) {
        b2Vec2 v = world.body(i).GetLinearVelocity();
        return std::sqrt(v.x * v.x + v.y * v.y);
    };
    for (int frame = firstFrame; frame <= firstLook + kFramesToPot; ++frame) {
        runFrame(world, accumulator);
        if (frame == releaseFrame) {
            world.release(push);
            r.shotsPlayed = 1;
        }
        if (frame == releaseFrame + kTurnFrames) world.endTurn();
        if (world.coinPotted() || world.strikerPotted()) {
            r.outcome = world.coinPotted() ? Outcome::CoinPotted : Outcome::StrikerPotted;
            return finish();
        }
        const int looked = frame - firstLook;  // frames the play has run
        if (looked > 10 && speed(copy_->coin) < 0.15f && speed(copy_->striker) < 0.15f) {
            b2Vec2 c = world.body(copy_->coin).GetPosition();
            if (distance({c.x, c.y}, pocket) > 0.6f) return finish();
        }
    }
    return finish();
}

}  // namespace tessaro::levels
