#include "plugin/moreapps/MoreAppsThumb.h"

#include "engine/io/Files.h"
#include "plugin/PluginManager.h"

namespace TobrelPlugin::MoreApps {

MoreAppsThumb::MoreAppsThumb(PluginManager& root) {
    auto& files = root.engine().require<engine::Files>();
    localMoreAppsPath = (files.persistentDataPath() / "MoreApps").string();
    files.createFolder(localMoreAppsPath);
}

}  // namespace TobrelPlugin::MoreApps
