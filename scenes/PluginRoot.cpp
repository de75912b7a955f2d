#include "scenes/PluginRoot.h"

#include "plugin/PluginManager.h"
#include "plugin/PluginResources.h"

namespace tessaro {

engine::GameObject& AddPluginRoot(engine::Engine& engine) {
    auto& root = engine.createObject("PluginManager");
    // The resources come first: the root takes them in its creation step.
    root.addComponent<TobrelPlugin::PluginResources>();
    root.addComponent<TobrelPlugin::PluginManager>();
    return root;
}

}  // namespace tessaro
