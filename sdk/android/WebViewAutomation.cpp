#include "sdk/android/WebViewAutomation.h"

#include "engine/core/Automation.h"
#include "engine/core/Engine.h"
#include "sdk/android/WebViewHost.h"

namespace sdk::android {

void AddWebViewAutomation(engine::Engine& engine, engine::Automation& driver) {
    WebViewHost& host = engine.require<WebViewHost>();
    driver.addStep("webview", [&engine, &host](const nlohmann::json& arg, std::string& error) {
        if (arg.is_string() && arg.get<std::string>() == "close") {
            host.closeWebView();
            engine.frame();
            return true;
        }
        if (arg.is_object() && arg.size() == 1 && arg.contains("follow") && arg["follow"].is_string() &&
            !arg["follow"].get<std::string>().empty())
            return host.follow(arg["follow"].get<std::string>(), error);
        error = "\"webview\" needs {\"follow\": \"link text or address\"} or \"close\"";
        return false;
    });
    driver.addStatePart("webview", [&host] { return host.state(); });
}

}  // namespace sdk::android
