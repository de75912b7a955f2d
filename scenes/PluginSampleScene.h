#pragma once
// "PluginSampleScene": the studio's showcase of its plugin (`tessaro --scene PluginSampleScene`).
// A canvas "Canvas" with a localised label ("LocalizedLabel") and its language switch
// ("LanguageButton"), a grid "Services" of one button per service (named "<Service>Button", such
// as "ParentalGateButton"), a "BackButton" to "HomeScene", and an outcome card ("Outcome", "History",
// "ProgressBar") that shows each button's result, which the engine log repeats as "PluginSample: <service>:
// <outcome>".

#include <functional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/render/Color.h"

namespace TobrelPlugin {
class PluginSample;
}

namespace tessaro {

/// Registers the scene (build index kPluginSampleSceneIndex).
void RegisterPluginSampleScene(engine::Engine& engine);
inline constexpr int kPluginSampleSceneIndex = 5;

/// Builds the scene.
void BuildPluginSampleScene(engine::Engine& engine);

/// Adds one more service button to the scene's grid (up to 18 fit, above the outcome card): `name` is the
/// object's name, `press` runs on each click with the scene's sample component (report through its Report,
/// and SetProgress for work that takes a while).
void AddSampleButton(engine::Engine& engine, const std::string& name, const std::string& caption,
                     std::function<void(TobrelPlugin::PluginSample&)> press);

}  // namespace tessaro
