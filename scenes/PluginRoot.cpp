#include "scenes/PluginRoot.h"

#include "plugin/PluginManager.h"
#include "plugin/PluginResources.h"
#include "plugin/TobrelPluginConfig.h"
#include "scenes/PluginDialogs.h"

namespace tessaro {

engine::GameObject& AddPluginRoot(engine::Engine& engine) {
    auto& root = engine.createObject("PluginManager");
    // The resources come first: the root takes them in its creation step.
    auto& resources = root.addComponent<TobrelPlugin::PluginResources>();
    root.addComponent<TobrelPlugin::PluginManager>();
    // A root made while the single instance exists removes itself at once: it needs no table and
    // no templates.
    if (TobrelPlugin::PluginManager::IsReady()) return root;
    // Looked up first, so that an installation without a table logs nothing.
    if (!engine.resourceFile(TobrelPlugin::TobrelPluginConfig::LOCALIZATION_FILE).empty())
        resources.Localization = engine.loadTextResource(TobrelPlugin::TobrelPluginConfig::LOCALIZATION_FILE);
    AddPluginDialogTemplates(engine, root, resources);
    return root;
}

}  // namespace tessaro
