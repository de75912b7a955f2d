#pragma once
// NativePluginManager (web view): the handles of the studio's native Android plugin that the web
// view calls, independent of the dialog bridge's pair. The class handle is made on first use, and
// then, once, the class's static field "mainActivity" receives the app's current activity; the
// plugin singleton comes from its static "getInstance" on first use. Both are kept from then on
// (as long as the engine's Java side). A missing class or method is a bridge error: the handle is
// null and the engine log says why. Main thread only.

#include <memory>

#include "sdk/android/JavaClass.h"
#include "sdk/android/JavaObject.h"

namespace engine {
class Engine;
}

namespace TobrelPlugin::WebView {

class NativePluginManager {
  public:
    static constexpr const char* packageName = "com.tobrel.vexel";
    static constexpr const char* pluginName = "com.tobrel.vexel.TobrelPlugin";

    static std::shared_ptr<sdk::android::JavaClass> PluginClass(engine::Engine& engine);
    static std::shared_ptr<sdk::android::JavaObject> PluginInstance(engine::Engine& engine);

  private:
    // Kept while the Java side that made them exists.
    static inline std::weak_ptr<sdk::android::JavaClass> _pluginClass;
    static inline std::weak_ptr<sdk::android::JavaObject> _pluginInstance;
};

}  // namespace TobrelPlugin::WebView
