#include "sdk/android/WebViewAutomation.h"

#include <chrono>
#include <thread>

#include "engine/core/Automation.h"
#include "engine/core/Engine.h"
#include "sdk/android/WebViewHost.h"

namespace sdk::android {

void AddWebViewAutomation(engine::Engine& engine, engine::Automation& driver) {
    WebViewHost& host = engine.require<WebViewHost>();
    driver.addStep("webview", [&engine, &host](const nlohmann::json& arg, std::string& error) {
        if (arg.is_string() && arg.get<std::string>() == "close") {
            // The person's close, as with the web view's own close key: the page's owner hears of it
            // (on the web view's thread) before the web view ends; bounded by wall time.
            host.closeByUser();
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (host.state()["state"] != "none" && std::chrono::steady_clock::now() < end) {
                engine.frame();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            engine.frame();  // what the close set in motion is acted on here
            if (host.state()["state"] != "none") {
                error = "the web view did not close";
                return false;
            }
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
