#include "plugin/PluginResources.h"

namespace TobrelPlugin {

engine::GameObject* PluginResources::GetSceneObject(std::string_view sceneObjectName) const {
    if (sceneObjectName.empty()) return nullptr;
    return gameObject().findChild(sceneObjectName);
}

void PluginResources::awake() {
    // Clones made from the templates start inactive; the façade activates each clone it makes.
    for (auto* t : {&RateUsDialog, &ParentalGate, &Feedback, &RateUsStar})
        if (engine::GameObject* o = t->get()) o->setActive(false);
}

void PluginResources::visitRefs(engine::RefVisitor& v) {
    v(RateUsDialog);
    v(ParentalGate);
    v(Feedback);
    v(RateUsStar);
}

}  // namespace TobrelPlugin
