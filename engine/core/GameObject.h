#pragma once
// GameObject: a named, tagged scene object with a transform, children and components.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace engine {

class Engine;

class GameObject : public std::enable_shared_from_this<GameObject> {
  public:
    GameObject(Engine& engine, std::string name);
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    Engine& engine() const { return *engine_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag);
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void setLayer(int layer) { layer_ = layer; }

    /// The object's own active flag.
    bool activeSelf() const { return activeSelf_; }
    /// Active and every parent active.
    bool activeInHierarchy() const;
    /// Switches the own flag; components get onEnable/awake or onDisable as the hierarchy changes.
    void setActive(bool on);

    /// True once Engine::destroy was asked for this object (it goes at the end of the frame).
    bool destroyRequested() const { return destroyRequested_; }
    /// The scene this object belongs to; survivors of scene loads report Engine::kSurvivorScene.
    int sceneId() const { return sceneId_; }

    // Hierarchy ---------------------------------------------------------------------------------
    GameObject* parent() const { return parent_; }
    /// Reparents. With keepWorld the world placement stays; else the local values stay.
    void setParent(GameObject* parent, bool keepWorld = true);
    size_t childCount() const { return children_.size(); }
    GameObject& child(size_t i) const { return *children_.at(i); }
    const std::vector<GameObject*>& children() const { return children_; }
    /// A descendant by name, or by a path of names separated by "/", inactive ones included.
    GameObject* findChild(std::string_view path) const;
    /// Names from the root joined by "/".
    std::string path() const;
    GameObject& root();
    size_t siblingIndex() const;
    void setSiblingIndex(size_t index);
    void setAsLastSibling();
    void setAsFirstSibling() { setSiblingIndex(0); }
    bool isChildOf(const GameObject& other) const;

    // Components --------------------------------------------------------------------------------
    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_shared<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (T* t = as<T>(c.get()); t && !c->destroyed_) return t;
        return nullptr;
    }
    template <class T>
    Ref<T> getRef() const {
        for (auto& c : components_)
            if (T* t = as<T>(c.get()); t && !c->destroyed_) return Ref<T>(std::shared_ptr<T>(c, t));
        return {};
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (T* t = as<T>(c.get()); t && !c->destroyed_) out.push_back(t);
        return out;
    }
    /// This object first, then its descendants depth-first.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* t = getComponent<T>()) return t;
        for (auto* ch : children_)
            if (auto* t = ch->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* getComponentInParent() const {
        for (const GameObject* g = this; g; g = g->parent_)
            if (auto* t = g->getComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

    Ref<GameObject> ref() { return Ref<GameObject>(shared_from_this()); }

    // Layout marks -------------------------------------------------------------------------------
    /// Marks this object as changed since the UI last laid it out, and every object above it as
    /// holding a change: a move, a switch on or off, a child added, removed or reordered, a
    /// component added, removed or switched, a rectangle or a graphic's preferred size changed.
    /// A canvas whose object carries no mark needs no layout; of one that does, only the branches
    /// whose objects changed are laid out.
    void markLayoutDirty() {
        layoutDirty_ = true;
        for (GameObject* g = parent_; g; g = g->parent_) g->layoutDirtyBelow_ = true;
    }
    /// This object or something below it changed since the last layout.
    bool layoutDirty() const { return layoutDirty_ || layoutDirtyBelow_; }
    /// This object itself changed, not only something below it.
    bool layoutChangedItself() const { return layoutDirty_; }
    /// The UI clears the marks of what it lays out before it does; what the layout itself changes
    /// marks it again, so that a layout that has not settled runs once more.
    void clearLayoutDirty() { layoutDirty_ = layoutDirtyBelow_ = false; }
    /// Clears the marks of this object and of everything below it.
    void clearLayoutDirtyTree();

  private:
    friend class Engine;
    friend class Transform;
    friend class FrameHooks;
    /// The component as a T, or null: by kind key for the classes that have one (a virtual call
    /// and a few comparisons), else by dynamic_cast (interfaces, classes without ComponentOf).
    template <class T>
    static T* as(Component* c) {
        if constexpr (std::is_same_v<T, Component>)
            return c;
        else if constexpr (HasComponentKind<T>)
            return c->isKind(componentKind<T>()) ? static_cast<T*>(c) : nullptr;
        else
            return dynamic_cast<T*>(c);
    }
    void attach(std::shared_ptr<Component> c);
    template <class T>
    void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (auto* t : getComponents<T>()) out.push_back(t);
        for (auto* ch : children_) ch->collectInChildren<T>(out, includeInactive);
    }

    Engine* engine_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool destroyRequested_ = false;
    bool destroyed_ = false;
    bool pendingAwake_ = false;      // created while a scene was being built
    bool layoutDirty_ = true;        // new objects have never been laid out
    bool layoutDirtyBelow_ = false;  // something below changed since the last layout
    int sceneId_ = 0;
    // Creation order among the engine's objects (0: not one of them); orders the tag index and
    // the frame hooks.
    unsigned long long serial_ = 0;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::shared_ptr<Component>> components_;
    Transform transform_;
};

/// Passed to Component::visitRefs while cloning: remaps handles that point into the original
/// hierarchy to the matching objects and components of the clone.
class RefVisitor {
  public:
    virtual ~RefVisitor() = default;
    virtual GameObject* mapObject(GameObject* original) const = 0;
    virtual Component* mapComponent(Component* original) const = 0;

    void operator()(Ref<GameObject>& r) const {
        if (GameObject* o = r.get())
            if (GameObject* m = mapObject(o)) r = m->ref();
    }
    template <class T>
    void operator()(Ref<T>& r) const {
        if (T* o = r.get())
            if (Component* m = mapComponent(o))
                r = Ref<T>(std::dynamic_pointer_cast<T>(m->shared_from_this()));
    }
    template <class T>
    void operator()(std::vector<Ref<T>>& list) const {
        for (auto& r : list) (*this)(r);
    }
};

}  // namespace engine
