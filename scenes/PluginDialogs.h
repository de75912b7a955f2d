#pragma once
// The templates of the plugin's four in-game dialogs, built under the plugin root's object and
// handed to its PluginResources: the two-button rate dialog "RateUsDialog", the star-rating dialog
// "RateUsStar", the feedback form "Feedback" and the parental gate "ParentalGate". Each is a
// full-screen canvas on the "PopUp" layer, inactive until the dialog façade clones it.

#include "engine/core/Engine.h"

namespace TobrelPlugin {
class PluginResources;
}

namespace tessaro {

/// The sorting order of the plugin's dialogs on the "PopUp" layer: above the game's pop-ups,
/// below the outside packages' overlays (ads, native dialogs).
inline constexpr int kPluginDialogOrder = 20000;

/// Builds the four templates under `root` (inactive) and sets the handles of `resources`.
void AddPluginDialogTemplates(engine::Engine& engine, engine::GameObject& root,
                              TobrelPlugin::PluginResources& resources);

}  // namespace tessaro
