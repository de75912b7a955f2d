#include "plugin/moreapps/MoreApps.h"

#include "engine/ui/Canvas.h"
#include "plugin/PluginManager.h"
#include "plugin/moreapps/MoreAppsThumb.h"

namespace TobrelPlugin::MoreApps {

void MoreApps::awake() {
    if (!engine().prefs().hasKey("FirstOpen")) return;
    PluginManager* root = PluginManager::Instance();
    if (!root || !root->moreAppsThumb()) return;
    root->moreAppsThumb()->DisplayMoreAppsThumb(gameObject().getComponent<engine::Canvas>(), 0);
}

}  // namespace TobrelPlugin::MoreApps
