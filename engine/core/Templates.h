#pragma once
// Templates: objects that game code clones by resource path ("ShockWave", "Effects/Confetti"), as a
// built-in resource is loaded and instantiated. A template is registered with a builder that makes
// it (in code, or from data it reads); it is built on first use, under an inactive holder object
// that survives scene loads, so that the template itself never wakes, draws or collides, and every
// clone starts from the same object. A path nobody registered is logged once
// ("Template not found: <path>") and gives null. Main thread only.
//
//   engine.require<Templates>().add("ShockWave", [](Engine& e, GameObject& root) {
//       root.addComponent<ParticleSystem>() ...;
//   });
//   if (GameObject* burst = engine.require<Templates>().instantiate("ShockWave", at)) ...

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "engine/core/Engine.h"

namespace engine {

class Templates : public Module {
  public:
    /// Fills the template's root object (already named after the last part of the path).
    using Builder = std::function<void(Engine&, GameObject& root)>;
    /// The holder's name; the templates are its children.
    static constexpr std::string_view kHolderName = "Templates";

    explicit Templates(Engine& engine) : engine_(engine) {}

    /// Registers (or replaces, when not built yet) the builder of a path.
    void add(std::string path, Builder build);
    bool has(std::string_view path) const;
    /// The template object, built on first use; null (logged once per path) when none is registered.
    GameObject* load(std::string_view path);
    /// A clone of the template at a world place, or under a parent keeping the template's local
    /// values; null (logged once per path) when the path is unknown.
    GameObject* instantiate(std::string_view path, Vec3 position, const Quat& rotation = {},
                            GameObject* parent = nullptr);
    GameObject* instantiate(std::string_view path, GameObject* parent = nullptr);

  private:
    GameObject& holder();

    Engine& engine_;
    std::map<std::string, Builder, std::less<>> builders_;
    std::map<std::string, Ref<GameObject>, std::less<>> built_;
    std::set<std::string, std::less<>> reported_;
    Ref<GameObject> holder_;
};

}  // namespace engine
