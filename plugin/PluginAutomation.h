#pragma once
// The plugin's part of the automation driver: the printed "events" (analytics), and, with their
// services, the ad and dialog steps and the printed "ads" and "dialogs", and the step that asks for
// the bottom more-apps strip. app/ calls this once.

namespace engine {
class Automation;
class Engine;
}  // namespace engine

namespace TobrelPlugin {

void AddPluginAutomation(engine::Engine& engine, engine::Automation& driver);

}  // namespace TobrelPlugin
