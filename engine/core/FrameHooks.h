#pragma once
// FrameHooks: for each per-frame hook (fixedUpdate, update, lateUpdate) the components that have
// work for it, so that the frame loop calls them without walking every object and component.

#include <array>
#include <compare>
#include <cstddef>
#include <vector>

namespace engine {

class Component;

/// The per-frame hooks the frame loop calls on components.
enum class FrameHook { FixedUpdate, Update, LateUpdate };

class FrameHooks {
  public:
    static constexpr std::size_t kHooks = 3;

    /// Lists a component for every hook it has not left idle, when it can run: started, enabled
    /// and switched on (onEnable delivered), not destroyed, on one of the engine's objects.
    void add(Component& c);
    /// Takes a component out of every list (switched off, disabled or destroyed).
    void remove(Component& c);
    /// Calls the hook on every listed component, in the order of the engine's objects (their
    /// creation) and within an object in the order of its components. A component listed during
    /// the walk runs in it when it comes after the one running; one taken out before its turn
    /// does not run. A component that leaves the hook as the base class has it is dropped.
    void run(FrameHook hook);
    /// How many components are listed for the hook.
    std::size_t count(FrameHook hook) const { return lists_[index(hook)].items.size(); }

  private:
    // The frame loop's order: the objects by creation, then each object's components as attached.
    struct Key {
        unsigned long long object = 0, component = 0;
        auto operator<=>(const Key&) const = default;
    };
    struct List {
        std::vector<Component*> items;  // by (object serial, component serial)
        std::size_t cursor = 0;         // the component running while `walking`
        bool walking = false;
        bool currentGone = false;  // the running component was taken out during its call
    };
    static std::size_t index(FrameHook h) { return static_cast<std::size_t>(h); }
    static unsigned char bit(std::size_t h) { return static_cast<unsigned char>(1u << h); }
    static Key keyOf(const Component& c);
    static bool runnable(const Component& c, unsigned char hookBit);
    void insert(List& list, Component& c);
    void erase(List& list, std::size_t at);
    std::array<List, kHooks> lists_;
};

}  // namespace engine
