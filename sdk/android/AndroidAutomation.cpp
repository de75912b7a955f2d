#include "sdk/android/AndroidAutomation.h"

#include <chrono>
#include <thread>

#include "engine/core/Automation.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "sdk/android/DesktopTobrelPlugin.h"
#include "sdk/android/JavaBridge.h"

namespace sdk::android {

namespace {
constexpr int kTapFrameLimit = 600;
constexpr auto kCallbackWait = std::chrono::seconds(5);
}  // namespace

void AddAndroidAutomation(engine::Engine& engine, engine::Automation& driver) {
    driver.addStatePart("dialogs", [&engine] {
        auto* bridge = engine.find<JavaBridge>();
        return bridge ? bridge->tobrelPlugin().dialogsAsJson() : nlohmann::json::array();
    });
    driver.addStep("dialog", [&engine, &driver](const nlohmann::json& arg, std::string& error) {
        if (!arg.is_string() || arg.get<std::string>().empty()) {
            error = "\"dialog\" needs the label of a button";
            return false;
        }
        const std::string label = arg.get<std::string>();
        auto* bridge = engine.find<JavaBridge>();
        NativeDialogView* view = bridge ? bridge->tobrelPlugin().topDialog() : nullptr;
        if (!view) {
            error = "no native dialog is on screen";
            return false;
        }
        engine::GameObject* button = view->button(label);
        if (!button) {
            std::string have;
            for (const auto& b : view->content().buttons) have += (have.empty() ? "\"" : ", \"") + b + "\"";
            error = "the dialog on screen has no button \"" + label + "\" (it has " + have + ")";
            return false;
        }
        DesktopTobrelPlugin& plugin = bridge->tobrelPlugin();
        const int before = plugin.callbacksDelivered();
        auto& input = engine.require<engine::Input>();
        if (!input.tapObject(*button, error)) return false;
        if (!driver.runUntil([&] { return input.isPointerQueueEmpty(); }, kTapFrameLimit)) {
            error = "the tap did not finish";
            return false;
        }
        engine.frame();  // the release is handled in this frame
        // The answer comes from the plugin's own thread; wait for it, then let its posted work run.
        const auto end = std::chrono::steady_clock::now() + kCallbackWait;
        while (plugin.callbacksDelivered() == before) {
            if (std::chrono::steady_clock::now() > end) {
                error = "the dialog's answer never came back from the native plugin";
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        engine.frame();
        return true;
    });
}

}  // namespace sdk::android
