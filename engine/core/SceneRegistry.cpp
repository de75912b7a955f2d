#include "engine/core/SceneRegistry.h"

#include <algorithm>

namespace engine {

void SceneRegistry::add(std::string name, int buildIndex, std::function<void(Engine&)> build,
                        std::string source) {
    if (buildIndex < 0) {
        int highest = -1;
        for (auto& s : scenes_) highest = std::max(highest, s.buildIndex);
        buildIndex = highest + 1;
    }
    for (auto& s : scenes_)
        if (s.name == name) {
            s.buildIndex = buildIndex;
            s.build = std::move(build);
            s.source = std::move(source);
            return;
        }
    scenes_.push_back({std::move(name), buildIndex, std::move(build), std::move(source)});
}

bool SceneRegistry::remove(std::string_view name) {
    auto it =
        std::find_if(scenes_.begin(), scenes_.end(), [&](const SceneInfo& s) { return s.name == name; });
    if (it == scenes_.end()) return false;
    scenes_.erase(it);
    return true;
}

const SceneInfo* SceneRegistry::find(std::string_view name) const {
    for (auto& s : scenes_)
        if (s.name == name) return &s;
    return nullptr;
}

std::string SceneRegistry::namesText() const {
    std::vector<const SceneInfo*> sorted;
    for (auto& s : scenes_) sorted.push_back(&s);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const SceneInfo* a, const SceneInfo* b) { return a->buildIndex < b->buildIndex; });
    std::string out;
    for (const SceneInfo* s : sorted) out += (out.empty() ? "" : ", ") + s->name;
    return out;
}

const SceneInfo* SceneRegistry::first() const {
    const SceneInfo* lowest = nullptr;
    for (auto& s : scenes_)
        if (!lowest || s.buildIndex < lowest->buildIndex) lowest = &s;
    return lowest;
}

const SceneInfo* SceneRegistry::find(int buildIndex) const {
    for (auto& s : scenes_)
        if (s.buildIndex == buildIndex) return &s;
    return nullptr;
}

}  // namespace engine
