/*
 * Rebuilds a Box2D world inside an empty one: bodies, fixtures and contacts are made afresh, then
 * their private state is overwritten with the original's. That state is reached through member
 * pointers handed out by explicit template instantiations, so the names and types listed must
 * match the Box2D headers built against. The copy runs in a fixed order: bodies with their
 * fixtures, the broad-phase tree and move buffer, the contacts, and last the world's own flags.
 * Each stage leans on earlier ones: tree leaves are redirected through the proxies made with the
 * fixtures, and contacts are made from the mapped fixtures.
 */
#include "tools/levels/WorldCopy.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace tessaro::levels {

namespace {

// Box2D keeps the state a copy needs in private members. An explicit instantiation may name a
// private member (the language allows it there), and a friend function defined in it hands the
// member pointer out: `reach(Tag{})` is then `&Class::member`.
template <typename Tag, typename Tag::type Member>
struct Expose {
    // Defined once per instantiation and found by argument-dependent lookup on the tag, so the
    // call works outside the class although the function is a friend.
    friend typename Tag::type reach(Tag) { return Member; }
};

// Makes a tag such as b2World_m_newContacts, declares its `reach`, and instantiates Expose, which
// defines it. The type given must be the member's declared type exactly, or the instantiation does
// not compile. Listing the same member twice would define the same tag twice.
#define TESSARO_EXPOSE(Class, Type, Name)  \
    struct Class##_##Name {                \
        using type = Type Class::*;        \
        friend type reach(Class##_##Name); \
    };                                     \
    template struct Expose<Class##_##Name, &Class::Name>

TESSARO_EXPOSE(b2World, b2BlockAllocator, m_blockAllocator);
TESSARO_EXPOSE(b2World, b2ContactManager, m_contactManager);
TESSARO_EXPOSE(b2World, bool, m_newContacts);
TESSARO_EXPOSE(b2World, bool, m_stepComplete);
TESSARO_EXPOSE(b2World, float, m_inv_dt0);

TESSARO_EXPOSE(b2Body, uint16, m_flags);
TESSARO_EXPOSE(b2Body, int32, m_islandIndex);
TESSARO_EXPOSE(b2Body, b2Transform, m_xf);
TESSARO_EXPOSE(b2Body, b2Sweep, m_sweep);
TESSARO_EXPOSE(b2Body, b2Vec2, m_linearVelocity);
TESSARO_EXPOSE(b2Body, float, m_angularVelocity);
TESSARO_EXPOSE(b2Body, b2Vec2, m_force);
TESSARO_EXPOSE(b2Body, float, m_torque);
TESSARO_EXPOSE(b2Body, float, m_mass);
TESSARO_EXPOSE(b2Body, float, m_invMass);
TESSARO_EXPOSE(b2Body, float, m_I);
TESSARO_EXPOSE(b2Body, float, m_invI);
TESSARO_EXPOSE(b2Body, float, m_linearDamping);
TESSARO_EXPOSE(b2Body, float, m_angularDamping);
TESSARO_EXPOSE(b2Body, float, m_gravityScale);
TESSARO_EXPOSE(b2Body, float, m_sleepTime);
TESSARO_EXPOSE(b2Body, b2ContactEdge*, m_contactList);

TESSARO_EXPOSE(b2Fixture, b2FixtureProxy*, m_proxies);
TESSARO_EXPOSE(b2Fixture, int32, m_proxyCount);

TESSARO_EXPOSE(b2Contact, uint32, m_flags);
TESSARO_EXPOSE(b2Contact, b2Contact*, m_prev);
TESSARO_EXPOSE(b2Contact, b2Contact*, m_next);
TESSARO_EXPOSE(b2Contact, b2ContactEdge, m_nodeA);
TESSARO_EXPOSE(b2Contact, b2ContactEdge, m_nodeB);
TESSARO_EXPOSE(b2Contact, int32, m_toiCount);
TESSARO_EXPOSE(b2Contact, float, m_toi);

TESSARO_EXPOSE(b2BroadPhase, b2DynamicTree, m_tree);
TESSARO_EXPOSE(b2BroadPhase, int32, m_proxyCount);
TESSARO_EXPOSE(b2BroadPhase, int32*, m_moveBuffer);
TESSARO_EXPOSE(b2BroadPhase, int32, m_moveCapacity);
TESSARO_EXPOSE(b2BroadPhase, int32, m_moveCount);

TESSARO_EXPOSE(b2DynamicTree, int32, m_root);
TESSARO_EXPOSE(b2DynamicTree, b2TreeNode*, m_nodes);
TESSARO_EXPOSE(b2DynamicTree, int32, m_nodeCount);
TESSARO_EXPOSE(b2DynamicTree, int32, m_nodeCapacity);
TESSARO_EXPOSE(b2DynamicTree, int32, m_freeList);
TESSARO_EXPOSE(b2DynamicTree, int32, m_insertionCount);

#undef TESSARO_EXPOSE

// The contact factory (a protected static function).
struct b2Contact_Create {
    using type = b2Contact* (*)(b2Fixture*, int32, b2Fixture*, int32, b2BlockAllocator*);
    // Create is static, so the tag's type is a plain function pointer and the result of `reach` is
    // called without an object.
    friend type reach(b2Contact_Create);
};
template struct Expose<b2Contact_Create, &b2Contact::Create>;

// A member of an object through its exposed pointer.
template <typename Tag, typename Object>
auto& at(Object& o) {
    // Returns a reference, so one helper serves for reading and for assigning; given a const
    // object the reference is const too.
    return o.*reach(Tag{});
}

// A list built by prepending, in the order its entries were made (the oldest first).
template <typename T, typename Next>
std::vector<T*> oldestFirst(T* head, Next next) {
    // Box2D puts new entries at the head, so a walk meets the newest first: a list 3, 2, 1 comes
    // back as 1, 2, 3. Making the copies in that order, each prepended in turn, ends in 3, 2, 1
    // again. A null head gives an empty vector.
    std::vector<T*> out;
    for (T* p = head; p; p = next(p)) out.push_back(p);
    std::reverse(out.begin(), out.end());
    return out;
}

// Overwrites what body and fixture creation worked out with the original's exact values. Transform
// and sweep are both copied instead of deriving one from the other, which could round differently.
// The contact list is left out on purpose: its pointers lead to the original's contacts, and
// `link` builds the copy's own.
void copyBody(const b2Body& from, b2Body& to) {
    at<b2Body_m_flags>(to) = at<b2Body_m_flags>(from);
    at<b2Body_m_islandIndex>(to) = at<b2Body_m_islandIndex>(from);
    at<b2Body_m_xf>(to) = at<b2Body_m_xf>(from);
    at<b2Body_m_sweep>(to) = at<b2Body_m_sweep>(from);
    at<b2Body_m_linearVelocity>(to) = at<b2Body_m_linearVelocity>(from);
    at<b2Body_m_angularVelocity>(to) = at<b2Body_m_angularVelocity>(from);
    at<b2Body_m_force>(to) = at<b2Body_m_force>(from);
    at<b2Body_m_torque>(to) = at<b2Body_m_torque>(from);
    at<b2Body_m_mass>(to) = at<b2Body_m_mass>(from);
    at<b2Body_m_invMass>(to) = at<b2Body_m_invMass>(from);
    at<b2Body_m_I>(to) = at<b2Body_m_I>(from);
    at<b2Body_m_invI>(to) = at<b2Body_m_invI>(from);
    at<b2Body_m_linearDamping>(to) = at<b2Body_m_linearDamping>(from);
    at<b2Body_m_angularDamping>(to) = at<b2Body_m_angularDamping>(from);
    at<b2Body_m_gravityScale>(to) = at<b2Body_m_gravityScale>(from);
    at<b2Body_m_sleepTime>(to) = at<b2Body_m_sleepTime>(from);
}

// Prepends a contact to the world's list and to both bodies' edge lists, as the contact manager
// does when it makes one.
void link(b2Contact* c, b2ContactManager& manager) {
    // The new contact becomes the head, so nothing precedes it; the old head, if there is one,
    // must point back to it.
    at<b2Contact_m_prev>(*c) = nullptr;
    at<b2Contact_m_next>(*c) = manager.m_contactList;
    if (manager.m_contactList) at<b2Contact_m_prev>(*manager.m_contactList) = c;
    manager.m_contactList = c;
    b2Body* a = c->GetFixtureA()->GetBody();
    b2Body* b = c->GetFixtureB()->GetBody();
    // The edges are nodes stored inside the contact itself, so nothing is allocated here. Each is
    // pushed at the head of `self`'s list and names the body on the far side.
    auto edge = [c](b2ContactEdge& e, b2Body* self, b2Body* other) {
        e.contact = c;
        e.other = other;
        e.prev = nullptr;
        b2ContactEdge*& head = at<b2Body_m_contactList>(*self);
        e.next = head;
        if (head) head->prev = &e;
        head = &e;
    };
    edge(at<b2Contact_m_nodeA>(*c), a, b);
    edge(at<b2Contact_m_nodeB>(*c), b, a);
    ++manager.m_contactCount;
}

}  // namespace

bool WorldCopy::Into(const b2World& fromWorld, b2World& to, Map& map) {
    // Box2D's getters of lists are not const; nothing below changes the original.
    b2World& from = const_cast<b2World&>(fromWorld);
    // Checked before anything is made, so a refusal here leaves the target untouched.
    if (from.GetJointCount() > 0 || to.GetBodyCount() > 0) return false;
    // Set while the world has no bodies: turning sleeping off wakes every body present, which
    // would undo the sleep state copied later.
    to.SetAllowSleeping(from.GetAllowSleeping());
    to.SetWarmStarting(from.GetWarmStarting());
    to.SetContinuousPhysics(from.GetContinuousPhysics());
    to.SetSubStepping(from.GetSubStepping());
    to.SetAutoClearForces(from.GetAutoClearForces());

    // Bodies and fixtures in the order they were made, so that every list runs the same way.
    std::unordered_map<const b2FixtureProxy*, b2FixtureProxy*> proxies;
    for (b2Body* b : oldestFirst(from.GetBodyList(), [](b2Body* p) { return p->GetNext(); })) {
        // Type and user data come only from here, since copyBody does not carry them. The enabled
        // flag matters early: a disabled body's fixtures get no broad-phase proxies, and the proxy
        // counts compared below have to agree.
        b2BodyDef def;
        def.type = b->GetType();
        def.position = b->GetPosition();
        def.angle = b->GetAngle();
        def.enabled = b->IsEnabled();
        def.userData = b->GetUserData();
        b2Body* copy = to.CreateBody(&def);
        map.bodies[b] = copy;
        for (b2Fixture* f : oldestFirst(b->GetFixtureList(), [](b2Fixture* p) { return p->GetNext(); })) {
            b2FixtureDef fd;
            // CreateFixture clones the shape, so the copy does not share the original's.
            fd.shape = f->GetShape();
            fd.density = f->GetDensity();
            fd.friction = f->GetFriction();
            fd.restitution = f->GetRestitution();
            fd.restitutionThreshold = f->GetRestitutionThreshold();
            fd.isSensor = f->IsSensor();
            fd.filter = f->GetFilterData();
            fd.userData = f->GetUserData();
            b2Fixture* g = copy->CreateFixture(&fd);
            map.fixtures[f] = g;
            const int32 count = at<b2Fixture_m_proxyCount>(*f);
            if (count != at<b2Fixture_m_proxyCount>(*g)) return false;
            for (int32 i = 0; i < count; ++i) {
                const b2FixtureProxy& p = at<b2Fixture_m_proxies>(*f)[i];
                b2FixtureProxy& q = at<b2Fixture_m_proxies>(*g)[i];
                // Proxy ids are indices into the tree's node array. That array is copied node for
                // node below, so the copy's proxies must take the original's ids in place of those
                // they were just given.
                q.aabb = p.aabb;
                q.proxyId = p.proxyId;
                proxies[&p] = &q;
            }
        }
        // The pose, motion, mass and sleep as they stand (making fixtures reset the mass).
        copyBody(*b, *copy);
    }

    // The broad-phase: its tree node for node, leaves pointing at the copy's proxies.
    b2ContactManager& fromManager = at<b2World_m_contactManager>(from);
    b2ContactManager& toManager = at<b2World_m_contactManager>(to);
    b2BroadPhase& fromPhase = fromManager.m_broadPhase;
    b2BroadPhase& toPhase = toManager.m_broadPhase;
    b2DynamicTree& fromTree = at<b2BroadPhase_m_tree>(fromPhase);
    b2DynamicTree& toTree = at<b2BroadPhase_m_tree>(toPhase);
    const int32 capacity = at<b2DynamicTree_m_nodeCapacity>(fromTree);
    // The copy needs an array of its own, because each tree frees its nodes. The whole capacity is
    // taken, free nodes included: their links form the free list, so later insertions get the same
    // ids as in the original.
    b2TreeNode* nodes = static_cast<b2TreeNode*>(b2Alloc(capacity * static_cast<int32>(sizeof(b2TreeNode))));
    std::memcpy(static_cast<void*>(nodes), at<b2DynamicTree_m_nodes>(fromTree),
                static_cast<size_t>(capacity) * sizeof(b2TreeNode));
    for (int32 i = 0; i < capacity; ++i) {
        if (nodes[i].height != 0) continue;  // an inner node or a free one
        auto it = proxies.find(static_cast<const b2FixtureProxy*>(nodes[i].userData));
        if (it == proxies.end()) {
            // The array does not belong to the target's tree yet, so it has to be freed here.
            b2Free(nodes);
            return false;
        }
        nodes[i].userData = it->second;
    }
    // Replaces the tree that grew while the fixtures were made; its shape and ids came from this
    // world's own insertions.
    b2Free(at<b2DynamicTree_m_nodes>(toTree));
    at<b2DynamicTree_m_nodes>(toTree) = nodes;
    at<b2DynamicTree_m_nodeCapacity>(toTree) = capacity;
    at<b2DynamicTree_m_root>(toTree) = at<b2DynamicTree_m_root>(fromTree);
    at<b2DynamicTree_m_nodeCount>(toTree) = at<b2DynamicTree_m_nodeCount>(fromTree);
    at<b2DynamicTree_m_freeList>(toTree) = at<b2DynamicTree_m_freeList>(fromTree);
    at<b2DynamicTree_m_insertionCount>(toTree) = at<b2DynamicTree_m_insertionCount>(fromTree);
    at<b2BroadPhase_m_proxyCount>(toPhase) = at<b2BroadPhase_m_proxyCount>(fromPhase);
    const int32 moves = at<b2BroadPhase_m_moveCount>(fromPhase);
    // The move buffer lists the proxies whose pairs are to be searched for next. The target's
    // buffer is replaced only when too small, and then takes the original's capacity, which is
    // sure to hold its `moves` entries.
    if (moves > at<b2BroadPhase_m_moveCapacity>(toPhase)) {
        const int32 room = at<b2BroadPhase_m_moveCapacity>(fromPhase);
        b2Free(at<b2BroadPhase_m_moveBuffer>(toPhase));
        at<b2BroadPhase_m_moveBuffer>(toPhase) =
            static_cast<int32*>(b2Alloc(room * static_cast<int32>(sizeof(int32))));
        at<b2BroadPhase_m_moveCapacity>(toPhase) = room;
    }
    std::memcpy(at<b2BroadPhase_m_moveBuffer>(toPhase), at<b2BroadPhase_m_moveBuffer>(fromPhase),
                static_cast<size_t>(moves) * sizeof(int32));
    at<b2BroadPhase_m_moveCount>(toPhase) = moves;

    // Contacts in the order they were made, with what each has learnt.
    const auto create = reach(b2Contact_Create{});
    for (b2Contact* c : oldestFirst(fromManager.m_contactList, [](b2Contact* p) { return p->GetNext(); })) {
        b2Fixture* a = map.fixtures[c->GetFixtureA()];
        b2Fixture* b = map.fixtures[c->GetFixtureB()];
        // Allocated from the target's own allocator, because the target will later destroy the
        // contact and give the block back there.
        b2Contact* d = create(a, c->GetChildIndexA(), b, c->GetChildIndexB(), toManager.m_allocator);
        if (!d) return false;
        if (d->GetFixtureA() != a) return false;  // the factory kept the original's order of the pair
        // The flags include whether the pair is touching. Without them the next step would take an
        // old touch for a new one and report its beginning again.
        at<b2Contact_m_flags>(*d) = at<b2Contact_m_flags>(*c);
        *d->GetManifold() = *c->GetManifold();
        at<b2Contact_m_toiCount>(*d) = at<b2Contact_m_toiCount>(*c);
        at<b2Contact_m_toi>(*d) = at<b2Contact_m_toi>(*c);
        d->SetFriction(c->GetFriction());
        d->SetRestitution(c->GetRestitution());
        d->SetRestitutionThreshold(c->GetRestitutionThreshold());
        d->SetTangentSpeed(c->GetTangentSpeed());
        link(d, toManager);
    }

    // Done last because making fixtures raises the new-contacts flag in the target. The stored
    // inverse time step scales the warm-starting impulses of the next step, so it must be the
    // original's as well.
    at<b2World_m_newContacts>(to) = at<b2World_m_newContacts>(from);
    at<b2World_m_stepComplete>(to) = at<b2World_m_stepComplete>(from);
    at<b2World_m_inv_dt0>(to) = at<b2World_m_inv_dt0>(from);
    return true;
}

}  // namespace tessaro::levels
