#pragma once
// UiEvent: the listener list of a control (a button's click, a switch's value change).
//
//   button.onClick().addListener([] { ... });                       // a plain function
//   button.onClick().addListener(panel, [](Panel& p) { p.close(); }); // bound to a target
//
// A listener bound to a target is skipped once the target is gone, and when the control is cloned
// from a template its target is remapped to the clone's own copy (like references in components),
// so template controls keep working in every clone. Main thread only.

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"

namespace engine {

template <class... Args>
class UiEvent {
  public:
    using Function = std::function<void(Args...)>;

    /// Adds a listener that is called on every invoke.
    void addListener(Function f) {
        if (f)
            listeners_.push_back(
                {{}, {}, false, [f = std::move(f)](GameObject*, Component*, Args... a) { f(a...); }});
    }
    /// Adds a listener bound to a component; it is called with that component while it exists.
    template <class T>
    requires std::is_base_of_v<Component, T>
    void addListener(Ref<T> target, std::type_identity_t<std::function<void(T&, Args...)>> f) {
        if (!f) return;
        listeners_.push_back(
            {{}, Ref<Component>(target), true, [f = std::move(f)](GameObject*, Component* c, Args... a) {
                 if (auto* t = dynamic_cast<T*>(c)) f(*t, a...);
             }});
    }
    /// Adds a listener bound to a scene object; it is called with that object while it exists.
    void addListener(Ref<GameObject> target, std::function<void(GameObject&, Args...)> f) {
        if (!f) return;
        listeners_.push_back(
            {std::move(target), {}, true, [f = std::move(f)](GameObject* g, Component*, Args... a) {
                 f(*g, a...);
             }});
    }
    void removeAllListeners() { listeners_.clear(); }
    size_t listenerCount() const { return listeners_.size(); }

    /// Calls every listener in the order added. Listeners added or removed meanwhile take effect
    /// from the next invoke.
    void invoke(Args... args) const {
        auto list = listeners_;
        for (auto& l : list) {
            if (!l.bound) {
                l.call(nullptr, nullptr, args...);
                continue;
            }
            if (GameObject* g = l.object.get())
                l.call(g, nullptr, args...);
            else if (Component* c = l.component.get())
                l.call(nullptr, c, args...);
        }
    }

    /// Remaps bound targets when the owning control is cloned.
    void visitRefs(RefVisitor& v) {
        for (auto& l : listeners_) {
            v(l.object);
            v(l.component);
        }
    }

  private:
    struct Listener {
        Ref<GameObject> object;
        Ref<Component> component;
        bool bound = false;
        std::function<void(GameObject*, Component*, Args...)> call;
    };
    std::vector<Listener> listeners_;
};

}  // namespace engine
