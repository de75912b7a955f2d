#pragma once
// DialogCallback: the proxy a native dialog reports its tapped button through. It implements the
// Java interface com.tobrel.vexel.AlertViewCallback; the native plugin calls "onButtonTapped"(btn)
// on a thread of its own. The line "Button tapped: <btn>" is posted to the engine log (which
// belongs to the main thread) and the handler is called right there, on the plugin's thread: a
// handler given to a native dialog must touch no scene objects (set a flag, post to the engine).

#include <functional>
#include <string>

#include "sdk/android/JavaProxy.h"

namespace engine {
class Engine;
}

namespace TobrelPlugin::UI {

class DialogCallback : public sdk::android::JavaProxy {
  public:
    static constexpr const char* kInterface = "com.tobrel.vexel.AlertViewCallback";

    DialogCallback(engine::Engine& engine, std::function<void(std::string)> alertHandler);

    sdk::android::JavaResult invoke(const std::string& method, const sdk::android::JavaArgs& args) override;
    void onButtonTapped(const std::string& btn);

    std::function<void(std::string)> alertHandler;

  private:
    engine::Engine& engine_;
};

}  // namespace TobrelPlugin::UI
