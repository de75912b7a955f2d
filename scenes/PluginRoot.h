#pragma once
// The plugin root's scene object: "PluginManager" with its PluginResources and PluginManager
// components, the localisation table (assets/Resources/localization.csv) and the four dialog
// templates below it (scenes/PluginDialogs.h). It belongs in the first scene; any scene may carry
// one, since a root created while another exists removes itself (and is built without them).

#include "engine/core/Engine.h"

namespace tessaro {

/// Adds the plugin root object to the scene being built (a root object, not under a parent) and
/// returns it.
engine::GameObject& AddPluginRoot(engine::Engine& engine);

}  // namespace tessaro
