#include "plugin/ui/DialogCallback.h"

#include "engine/core/Engine.h"

namespace TobrelPlugin::UI {

DialogCallback::DialogCallback(engine::Engine& engine, std::function<void(std::string)> handler)
    : sdk::android::JavaProxy(kInterface), alertHandler(std::move(handler)), engine_(engine) {}

sdk::android::JavaResult DialogCallback::invoke(const std::string& method,
                                                const sdk::android::JavaArgs& args) {
    if (method == "onButtonTapped" && args.size() == 1)
        if (const auto* btn = std::get_if<std::string>(&args[0])) {
            onButtonTapped(*btn);
            return sdk::android::JavaResult::success();
        }
    return sdk::android::JavaResult::failure("java.lang.AbstractMethodError: " + interfaceName() + "." +
                                             method + sdk::android::javaArgumentsText(args));
}

void DialogCallback::onButtonTapped(const std::string& btn) {
    const std::string line = "Button tapped: " + btn;
    if (engine_.isMainThread())
        engine_.log().info(line);
    else
        engine_.post([&e = engine_, line] { e.log().info(line); });
    if (alertHandler) alertHandler(btn);
}

}  // namespace TobrelPlugin::UI
