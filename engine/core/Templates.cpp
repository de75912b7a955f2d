#include "engine/core/Templates.h"

namespace engine {

void Templates::add(std::string path, Builder build) {
    if (auto it = built_.find(path); it != built_.end() && it->second) return;  // clones keep matching
    reported_.erase(path);
    builders_[std::move(path)] = std::move(build);
}

bool Templates::has(std::string_view path) const {
    return builders_.find(path) != builders_.end();
}

GameObject& Templates::holder() {
    if (GameObject* h = holder_.get(); h && !h->destroyRequested()) return *h;
    GameObject& h = engine_.createObject(std::string(kHolderName));
    h.setActive(false);
    engine_.dontDestroyOnLoad(h);
    holder_ = h.ref();
    return h;
}

GameObject* Templates::load(std::string_view path) {
    if (auto it = built_.find(path); it != built_.end())
        if (GameObject* t = it->second.get(); t && !t->destroyRequested()) return t;
    auto b = builders_.find(path);
    if (b == builders_.end()) {
        if (reported_.insert(std::string(path)).second)
            engine_.log().error("Template not found: " + std::string(path));
        return nullptr;
    }
    std::string name(path.substr(path.rfind('/') == std::string_view::npos ? 0 : path.rfind('/') + 1));
    GameObject& root = engine_.createObject(name, &holder());
    b->second(engine_, root);
    built_[std::string(path)] = root.ref();
    return &root;
}

GameObject* Templates::instantiate(std::string_view path, Vec3 position, const Quat& rotation,
                                   GameObject* parent) {
    GameObject* t = load(path);
    return t ? &engine_.instantiate(*t, position, rotation, parent) : nullptr;
}

GameObject* Templates::instantiate(std::string_view path, GameObject* parent) {
    GameObject* t = load(path);
    return t ? &engine_.instantiate(*t, parent) : nullptr;
}

}  // namespace engine
