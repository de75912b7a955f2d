#pragma once
// The scenes the game can load: a name, a build index and a function that builds its objects.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Engine;

struct SceneInfo {
    std::string name;
    int buildIndex = -1;
    std::function<void(Engine&)> build;
    /// Empty for the game's own scenes; the name of the asset bundle that brought a data scene.
    std::string source;
};

class SceneRegistry {
  public:
    /// Registers or replaces a scene. A negative index takes the next free one.
    void add(std::string name, int buildIndex, std::function<void(Engine&)> build, std::string source = {});
    /// Forgets a scene; false when there was none of that name.
    bool remove(std::string_view name);
    const SceneInfo* find(std::string_view name) const;
    const SceneInfo* find(int buildIndex) const;
    const std::vector<SceneInfo>& all() const { return scenes_; }
    /// The names in build-index order, joined by ", " ("HomeScene, LevelScene, PlayScene"), for
    /// errors that tell which scenes there are.
    std::string namesText() const;
    /// The scene of the lowest build index, or null when none is registered.
    const SceneInfo* first() const;

  private:
    std::vector<SceneInfo> scenes_;
};

}  // namespace engine
