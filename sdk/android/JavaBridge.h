#pragma once
// JavaBridge: the in-process registry that stands for the Java side of the app (one per engine).
// It holds classes by name, the engine's current activity object, and the studio's native plugin
// (com.tobrel.vexel.TobrelPlugin, drawn on the desktop by DesktopTobrelPlugin). A lookup of a class
// that does not exist is a bridge error: the caller gets it back and the engine log gets a line
// ("Java bridge: ..."); nothing is thrown and the process goes on.
//
//   auto& bridge = engine.require<sdk::android::JavaBridge>();
//   std::string error;
//   if (auto cls = bridge.findClass("com.tobrel.vexel.TobrelPlugin", &error))
//       cls->callStatic("getInstance", {});
//
// Set up and called on the main thread; reportError may be called from any thread.

#include <map>
#include <memory>
#include <string>

#include "engine/core/Module.h"
#include "sdk/android/JavaClass.h"

namespace engine {
class Engine;
}

namespace sdk::android {

class DesktopTobrelPlugin;

class JavaBridge : public engine::Module {
  public:
    static constexpr const char* kActivityClass = "android.app.Activity";

    explicit JavaBridge(engine::Engine& engine);
    ~JavaBridge() override;
    JavaBridge(const JavaBridge&) = delete;
    JavaBridge& operator=(const JavaBridge&) = delete;

    /// The class of that name, made empty on first use (setting up the Java side).
    JavaClass& defineClass(const std::string& name);
    /// The class of that name, or null with `error` set (and a log line) when it does not exist.
    std::shared_ptr<JavaClass> findClass(const std::string& name, std::string* error = nullptr);
    /// The app's activity as the Java side sees it.
    const std::shared_ptr<JavaObject>& currentActivity() const { return activity_; }
    /// The desktop stand-in of the studio's native plugin.
    DesktopTobrelPlugin& tobrelPlugin() { return *plugin_; }

    /// Writes "Java bridge: <text>" to the engine log as an error; from another thread the line
    /// is posted to the next frame.
    void reportError(const std::string& text);

    engine::Engine& engine() { return engine_; }

  private:
    engine::Engine& engine_;
    std::map<std::string, std::shared_ptr<JavaClass>, std::less<>> classes_;
    std::shared_ptr<JavaObject> activity_;
    std::unique_ptr<DesktopTobrelPlugin> plugin_;
};

}  // namespace sdk::android
