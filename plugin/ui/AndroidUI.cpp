#include "plugin/ui/AndroidUI.h"

#include "engine/core/Engine.h"
#include "plugin/ui/DialogCallback.h"
#include "plugin/ui/NativePluginManager.h"
#include "sdk/android/JavaBridge.h"

namespace TobrelPlugin::UI {

using sdk::android::JavaResult;

std::shared_ptr<sdk::android::JavaProxy> AndroidUI::callback(std::function<void(std::string)> handler) {
    return std::make_shared<DialogCallback>(engine_, std::move(handler));
}

JavaResult AndroidUI::call(const std::string& method, sdk::android::JavaArgs args) {
    auto plugin = NativePluginManager::PluginInstance(engine_);
    if (!plugin) return JavaResult::failure(std::string("no instance of ") + NativePluginManager::pluginName);
    JavaResult r = plugin->call(method, args);
    if (!r.ok()) engine_.require<sdk::android::JavaBridge>().reportError(r.error);
    return r;
}

JavaResult AndroidUI::showDialog(const std::vector<std::string>& strings,
                                 std::function<void(std::string)> handler) {
    return call("showDialog", {strings, callback(std::move(handler))});
}

JavaResult AndroidUI::showParentalDialog(const std::vector<std::string>& strings,
                                         std::function<void(std::string)> handler) {
    return call("showParentalDialog", {strings, callback(std::move(handler))});
}

JavaResult AndroidUI::showConsentDialog(const std::string& serviceUrl, const std::string& privacyUrl,
                                        std::function<void(std::string)> handler) {
    return call("showConsentDialog", {serviceUrl, privacyUrl, callback(std::move(handler))});
}

JavaResult AndroidUI::showConsentUpdateDialog(const std::string& url, const std::string& status,
                                              std::function<void(std::string)> handler) {
    return call("showConsentUpdateDialog", {url, status, callback(std::move(handler))});
}

JavaResult AndroidUI::sendEmail(const std::string& body, const std::string& subject,
                                const std::string& sendTo) {
    engine_.log().info("sendEmail android ui");
    return call("sendEmail", {body, subject, sendTo});
}

}  // namespace TobrelPlugin::UI
