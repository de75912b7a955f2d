#pragma once
// PluginResources: the second component of the plugin root's scene object. It holds the
// localisation table and the templates of the plugin's four in-game dialogs (kept inactive: the
// dialog façade clones one into the current scene and activates the clone), and finds child
// objects of the root by name or "/" path. Main thread only.

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Engine.h"

namespace TobrelPlugin {

class PluginResources : public engine::ComponentOf<PluginResources> {
  public:
    /// The localisation table's text (semicolon-separated); empty when the scene has none.
    std::optional<std::string> Localization;
    /// Dialog templates: scene objects below the root, deactivated when this component is created.
    engine::Ref<engine::GameObject> RateUsDialog;
    engine::Ref<engine::GameObject> ParentalGate;
    engine::Ref<engine::GameObject> Feedback;
    engine::Ref<engine::GameObject> RateUsStar;

    /// A child of the resources' scene object by name, or by a path of names separated by "/";
    /// inactive ones included. Null when there is none.
    engine::GameObject* GetSceneObject(std::string_view sceneObjectName) const;
    /// The component of type T on the object GetSceneObject finds; null when the object is not
    /// found or has no such component.
    template <class T>
    T* GetChildComponent(std::string_view sceneObjectName) const {
        engine::GameObject* o = GetSceneObject(sceneObjectName);
        return o ? o->getComponent<T>() : nullptr;
    }

    void awake() override;
    void visitRefs(engine::RefVisitor& v) override;
};

}  // namespace TobrelPlugin
