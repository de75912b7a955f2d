#pragma once
// The native plugin's part of the automation driver: the printed "dialogs" (every native dialog of
// the run: kind, title, message, buttons, whether it is still open and the label tapped) and the
// step {"dialog": "Button label"}, which taps that button of the dialog on screen through the
// real input path and waits until the plugin's thread has reported it.

namespace engine {
class Automation;
class Engine;
}  // namespace engine

namespace sdk::android {

void AddAndroidAutomation(engine::Engine& engine, engine::Automation& driver);

}  // namespace sdk::android
