#pragma once
// Component: behaviour attached to a scene object; the engine calls its lifecycle hooks.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/RoutineScheduler.h"

namespace engine {

class Engine;
class GameObject;
class Transform;
class RefVisitor;
struct Collision2D;
class Collider2D;

class Component : public std::enable_shared_from_this<Component> {
  public:
    Component() = default;
    /// A copy keeps the settings (enabled flag and the derived fields), never the runtime state.
    Component(const Component& other)
        : std::enable_shared_from_this<Component>(),
          enabled_(other.enabled_),
          routineFactories_(other.routineFactories_) {}
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    Engine& engine() const;
    const std::string& name() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool isActiveAndEnabled() const;
    /// True once destroy() has been asked for this component or its scene object.
    bool destroyRequested() const { return destroyRequested_; }
    /// True once the component has been destroyed (its handles read as missing soon after).
    bool destroyed() const { return destroyed_; }

    /// A handle to this component of its own type.
    template <class T>
    Ref<T> refAs() {
        return Ref<T>(std::dynamic_pointer_cast<T>(shared_from_this()));
    }

    // Routines -----------------------------------------------------------------------------------
    /// Starts a routine owned by this component; its first step runs now. Refused (0) when the
    /// scene object is inactive.
    RoutineId startRoutine(Routine routine, std::string name = {});
    /// Starts the routine registered under this name with registerRoutine.
    RoutineId startRoutine(std::string_view name);
    void stopRoutine(RoutineId id);
    void stopRoutine(std::string_view name);
    void stopAllRoutines();
    /// Makes a routine startable by name (as scene data and some game code do).
    void registerRoutine(std::string name, std::function<Routine(Component&)> factory);

    // Lifecycle hooks, called by the engine in this order --------------------------------------
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    // The three frame hooks: one a component leaves as it is marks itself at its first call, and
    // the engine calls it no more (most components override none of them; see FrameHooks).
    virtual void fixedUpdate() { idleHooks_ |= kIdleFixedUpdate; }
    virtual void update() { idleHooks_ |= kIdleUpdate; }
    virtual void lateUpdate() { idleHooks_ |= kIdleLateUpdate; }
    virtual void onDisable() {}
    virtual void onDestroy() {}
    /// Delivered after the physics step in which the contact began.
    virtual void onCollisionEnter2D(const Collision2D&) {}
    /// Delivered after the physics step in which the other collider entered this trigger.
    virtual void onTriggerEnter2D(Collider2D&) {}
    /// Told after the object was put under another parent (keepWorld as given to setParent), so
    /// that layout components can keep their own placement data in step.
    virtual void onParentChanged(bool /*keepWorld*/) {}

    /// A fresh copy of this component for cloning a template; see ComponentOf.
    virtual std::shared_ptr<Component> cloneComponent() const = 0;
    /// True when this component is of the class whose kind key is `kind` or derives from it; the
    /// classes made with ComponentOf have a key (see componentKind), the others answer for none.
    virtual bool isKind(const void* kind) const {
        (void)kind;
        return false;
    }
    /// Lists the Ref fields so that a clone's references into its own hierarchy are remapped.
    virtual void visitRefs(RefVisitor&) {}

  private:
    friend class Engine;
    friend class GameObject;
    friend class FrameHooks;
    static constexpr unsigned char kIdleFixedUpdate = 1, kIdleUpdate = 2, kIdleLateUpdate = 4;
    GameObject* owner_ = nullptr;
    unsigned char idleHooks_ = 0;
    unsigned char listedHooks_ = 0;  // the FrameHooks lists that hold this component
    // Order among the components of the engine's objects (0: attached to none of them yet).
    unsigned long long serial_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableSent_ = false;  // onEnable delivered and onDisable not yet
    bool destroyRequested_ = false;
    bool destroyed_ = false;
    std::map<std::string, std::function<Routine(Component&)>, std::less<>> routineFactories_;
};

/// Base for concrete components: provides cloning by copy construction.
///   class Spinner : public engine::ComponentOf<Spinner> { ... };
/// The kind key of a component class: one address per class, the same in every file.
template <class T>
inline constexpr char kComponentKind = 0;
template <class T>
constexpr const void* componentKind() {
    return &kComponentKind<T>;
}

template <class Derived, class Base = Component>
class ComponentOf : public Base {
  public:
    using Base::Base;
    /// The class that this ComponentOf made; a class that has its own kind key has it as itself.
    using KindOf = Derived;
    std::shared_ptr<Component> cloneComponent() const override {
        return std::make_shared<Derived>(static_cast<const Derived&>(*this));
    }
    /// Its own key, then those of the classes made with ComponentOf that it derives from (the
    /// qualified call goes up the chain without another virtual call).
    bool isKind(const void* kind) const override {
        return kind == componentKind<Derived>() || Base::isKind(kind);
    }
};

/// True for a class made with ComponentOf (as itself): its components are found by their kind
/// key, any other class by dynamic_cast.
template <class T>
concept HasComponentKind = std::is_base_of_v<Component, T> && requires {
    typename T::KindOf;
} && std::is_same_v<typename T::KindOf, T>;

/// Holds runtime-only state in a component (a body, a texture, a cache): a copy of the component
/// gets a default-constructed value instead of sharing it.
template <class T>
class Transient {
  public:
    Transient() = default;
    Transient(const Transient&) : value_() {}
    Transient& operator=(const Transient&) { return *this; }
    Transient(Transient&&) = default;
    Transient& operator=(Transient&&) = default;
    T& operator*() { return value_; }
    const T& operator*() const { return value_; }
    T* operator->() { return &value_; }
    const T* operator->() const { return &value_; }
    T& get() { return value_; }
    const T& get() const { return value_; }

  private:
    T value_{};
};

}  // namespace engine
