#include "engine/core/GameObject.h"

#include <algorithm>
#include <utility>

#include "engine/core/Engine.h"

namespace engine {

GameObject::GameObject(Engine& engine, std::string name)
    : engine_(&engine), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

void GameObject::setTag(std::string tag) {
    if (tag_ == tag) return;
    std::string old = std::exchange(tag_, std::move(tag));
    engine_->tagChanged(*this, old);
}

bool GameObject::activeInHierarchy() const {
    for (const GameObject* g = this; g; g = g->parent_)
        if (!g->activeSelf_) return false;
    return true;
}

void GameObject::setActive(bool on) {
    if (activeSelf_ == on) return;
    bool was = activeInHierarchy();
    activeSelf_ = on;
    markLayoutDirty();
    engine_->activationChanged(*this, was);
}

void GameObject::setParent(GameObject* parent, bool keepWorld) {
    if (parent == parent_) return;
    for (GameObject* p = parent; p; p = p->parent_)
        if (p == this) {
            engine_->log().error("Cannot parent '" + name_ + "' under its own child '" + parent->name_ + "'");
            return;
        }
    bool was = activeInHierarchy();
    Vec3 pos = transform_.position();
    Quat rot = transform_.rotation();
    Vec3 scale = transform_.lossyScale();
    if (parent_) {
        parent_->markLayoutDirty();
        std::erase(parent_->children_, this);
    }
    parent_ = parent;
    markLayoutDirty();
    engine_->parentChanged();
    if (parent_) {
        parent_->children_.push_back(this);
        if (sceneId_ != parent_->sceneId_) {
            // A child lives and dies with its parent's scene.
            std::vector<GameObject*> stack{this};
            while (!stack.empty()) {
                GameObject* g = stack.back();
                stack.pop_back();
                g->sceneId_ = parent_->sceneId_;
                for (auto* c : g->children_) stack.push_back(c);
            }
        }
    }
    if (keepWorld) {
        transform_.setPosition(pos);
        transform_.setRotation(rot);
        Vec3 ps = parent_ ? parent_->transform_.lossyScale() : Vec3::one();
        auto div = [](float a, float b) { return b != 0 ? a / b : a; };
        transform_.setLocalScale({div(scale.x, ps.x), div(scale.y, ps.y), div(scale.z, ps.z)});
    } else {
        transform_.touched();
    }
    auto comps = components_;  // a hook may add components
    for (auto& c : comps)
        if (!c->destroyed_) c->onParentChanged(keepWorld);
    if (was != activeInHierarchy()) engine_->activationChanged(*this, was);
}

GameObject* GameObject::findChild(std::string_view path) const {
    const GameObject* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (auto* c : cur->children_)
            if (c->name_ == part && !c->destroyed_) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return cur == this ? nullptr : const_cast<GameObject*>(cur);
}

std::string GameObject::path() const {
    std::string p = name_;
    for (const GameObject* g = parent_; g; g = g->parent_) p = g->name_ + "/" + p;
    return p;
}

GameObject& GameObject::root() {
    GameObject* g = this;
    while (g->parent_) g = g->parent_;
    return *g;
}

size_t GameObject::siblingIndex() const {
    if (!parent_) return 0;
    auto& s = parent_->children_;
    return static_cast<size_t>(std::find(s.begin(), s.end(), this) - s.begin());
}

void GameObject::setSiblingIndex(size_t index) {
    if (!parent_) return;
    auto& s = parent_->children_;
    std::erase(s, this);
    index = std::min(index, s.size());
    s.insert(s.begin() + static_cast<std::ptrdiff_t>(index), this);
    parent_->markLayoutDirty();
}

void GameObject::setAsLastSibling() {
    if (parent_) setSiblingIndex(parent_->children_.size());
}

bool GameObject::isChildOf(const GameObject& other) const {
    for (const GameObject* g = this; g; g = g->parent_)
        if (g == &other) return true;
    return false;
}

void GameObject::clearLayoutDirtyTree() {
    std::vector<GameObject*> stack{this};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        g->clearLayoutDirty();
        for (GameObject* ch : g->children_) stack.push_back(ch);
    }
}

void GameObject::attach(std::shared_ptr<Component> c) {
    c->owner_ = this;
    components_.push_back(c);
    markLayoutDirty();
    engine_->componentAttached(*c);
}

}  // namespace engine
