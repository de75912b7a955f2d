#include "plugin/webview/NativePluginManager.h"

#include "engine/core/Engine.h"
#include "sdk/android/JavaBridge.h"
#include "sdk/android/WebViewHost.h"

namespace TobrelPlugin::WebView {

std::shared_ptr<sdk::android::JavaClass> NativePluginManager::PluginClass(engine::Engine& engine) {
    if (auto cls = _pluginClass.lock()) return cls;
    // The native plugin's web view (its methods on the plugin's class) comes with the host.
    engine.require<sdk::android::WebViewHost>();
    auto& bridge = engine.require<sdk::android::JavaBridge>();
    auto cls = bridge.findClass(pluginName);
    if (!cls) return nullptr;
    _pluginClass = cls;
    _pluginInstance.reset();
    auto set = cls->setStatic("mainActivity", bridge.currentActivity());
    if (!set.ok()) bridge.reportError(set.error);
    return cls;
}

std::shared_ptr<sdk::android::JavaObject> NativePluginManager::PluginInstance(engine::Engine& engine) {
    auto cls = PluginClass(engine);
    if (!cls) return nullptr;
    if (auto obj = _pluginInstance.lock()) return obj;
    auto res = cls->callStatic("getInstance", {});
    auto* obj = std::get_if<std::shared_ptr<sdk::android::JavaObject>>(&res.value);
    if (!res.ok() || !obj || !*obj) {
        engine.require<sdk::android::JavaBridge>().reportError(
            res.ok() ? std::string("getInstance of ") + pluginName + " gave no object" : res.error);
        return nullptr;
    }
    _pluginInstance = *obj;
    return *obj;
}

}  // namespace TobrelPlugin::WebView
