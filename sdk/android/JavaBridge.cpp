#include "sdk/android/JavaBridge.h"

#include "engine/core/Engine.h"
#include "sdk/android/DesktopTobrelPlugin.h"

namespace sdk::android {

JavaBridge::JavaBridge(engine::Engine& engine) : engine_(engine) {
    activity_ = defineClass(kActivityClass).newObject();
    plugin_ = std::make_unique<DesktopTobrelPlugin>(*this);
}

JavaBridge::~JavaBridge() {
    plugin_.reset();  // stops the plugin's thread while the classes it calls still exist
}

JavaClass& JavaBridge::defineClass(const std::string& name) {
    auto& slot = classes_[name];
    if (!slot) slot = std::make_shared<JavaClass>(name);
    return *slot;
}

std::shared_ptr<JavaClass> JavaBridge::findClass(const std::string& name, std::string* error) {
    auto it = classes_.find(name);
    if (it != classes_.end()) return it->second;
    const std::string why = "java.lang.ClassNotFoundException: " + name;
    reportError(why);
    if (error) *error = why;
    return nullptr;
}

void JavaBridge::reportError(const std::string& text) {
    if (engine_.isMainThread()) {
        engine_.log().error("Java bridge: " + engine::logSafe(text, 1024));
        return;
    }
    engine_.post(
        [&e = engine_, line = "Java bridge: " + engine::logSafe(text, 1024)] { e.log().error(line); });
}

}  // namespace sdk::android
