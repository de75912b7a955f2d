/*
 * Keeps one list of components per frame hook, ordered by owner serial and then component serial,
 * and calls the hook on each runnable entry whose object is active. Hooks may add or remove
 * components while run walks the same list; insert and erase then shift the list's cursor so the
 * walk keeps its place. The bits in listedHooks_ mirror list membership, so a component is not
 * listed twice and an absent one costs no search.
 */
#include "engine/core/FrameHooks.h"

#include <algorithm>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace engine {

bool FrameHooks::runnable(const Component& c, unsigned char hookBit) {
    return c.started_ && c.enableSent_ && !c.destroyed_ && !(c.idleHooks_ & hookBit);
}

// Keys compare by owner first: (3, 9) comes before (4, 1), so the components of one object stay
// adjacent.
FrameHooks::Key FrameHooks::keyOf(const Component& c) {
    return {c.owner_->serial_, c.serial_};
}

void FrameHooks::insert(List& list, Component& c) {
    const Key key = keyOf(c);
    auto at = std::lower_bound(list.items.begin(), list.items.end(), key,
                               [](const Component* a, const Key& k) { return keyOf(*a) < k; });
    // Taken before the insertion, which can invalidate the iterator.
    const auto pos = static_cast<std::size_t>(at - list.items.begin());
    list.items.insert(at, &c);
    // Before the running one: its turn in this walk has passed.
    if (list.walking && pos <= list.cursor) ++list.cursor;
}

void FrameHooks::erase(List& list, std::size_t at) {
    list.items.erase(list.items.begin() + static_cast<std::ptrdiff_t>(at));
    if (!list.walking) return;
    // With the cursor at 5, erasing entry 2 slides the running component to 4. Erasing entry 5
    // itself brings the next one to 5, so run must not advance.
    if (at < list.cursor)
        --list.cursor;
    else if (at == list.cursor)
        list.currentGone = true;
}

void FrameHooks::add(Component& c) {
    if (!c.owner_ || c.owner_->serial_ == 0) return;  // not one of the engine's objects
    for (std::size_t h = 0; h < kHooks; ++h)
        if (!(c.listedHooks_ & bit(h)) && runnable(c, bit(h))) {
            c.listedHooks_ |= bit(h);
            insert(lists_[h], c);
        }
}

void FrameHooks::remove(Component& c) {
    for (std::size_t h = 0; h < kHooks; ++h) {
        if (!(c.listedHooks_ & bit(h))) continue;
        c.listedHooks_ &= static_cast<unsigned char>(~bit(h));
        auto& items = lists_[h].items;
        const Key key = keyOf(c);
        auto it = std::lower_bound(items.begin(), items.end(), key,
                                   [](const Component* a, const Key& k) { return keyOf(*a) < k; });
        if (it != items.end() && *it == &c) erase(lists_[h], static_cast<std::size_t>(it - items.begin()));
    }
}

void FrameHooks::run(FrameHook hook) {
    void (Component::*call)() = hook == FrameHook::FixedUpdate ? &Component::fixedUpdate
                                : hook == FrameHook::Update    ? &Component::update
                                                               : &Component::lateUpdate;
    const std::size_t h = index(hook);
    const unsigned char b = bit(h);
    List& list = lists_[h];
    list.walking = true;
    // Whether the object is switched on, looked up once at its first component.
    const GameObject* owner = nullptr;
    bool active = false;
    for (list.cursor = 0; list.cursor < list.items.size();) {
        Component* c = list.items[list.cursor];
        if (!runnable(*c, b)) {
            // Cleared along with the entry, otherwise add would take the component for listed and
            // skip it.
            c->listedHooks_ &= static_cast<unsigned char>(~b);
            erase(list, list.cursor);
            continue;
        }
        if (c->owner_ != owner) {
            owner = c->owner_;
            active = owner->activeInHierarchy();
        }
        if (!active) {
            ++list.cursor;
            continue;
        }
        // Holds the component through its own call, since its idleHooks_ may be read afterwards.
        const std::shared_ptr<Component> keep = c->shared_from_this();
        // Dropping an entry that is not runnable also sets this flag, so it is reset before each
        // call.
        list.currentGone = false;
        (c->*call)();
        if (list.currentGone) continue;
        // A component that left the hook as the base has it never takes it up again.
        if (c->idleHooks_ & b) {
            c->listedHooks_ &= static_cast<unsigned char>(~b);
            erase(list, list.cursor);
        } else {
            ++list.cursor;
        }
    }
    list.walking = false;
    list.currentGone = false;
}

}  // namespace engine
