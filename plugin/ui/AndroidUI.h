#pragma once
// AndroidUI: one Java call per native dialog operation, to the studio's native plugin singleton.
// Each dialog gets a new DialogCallback for its handler. A bridge error (no such class or method)
// comes back as the result's error, already written to the engine log. Main thread only.

#include <functional>
#include <string>
#include <vector>

#include "sdk/android/JavaValue.h"

namespace engine {
class Engine;
}

namespace TobrelPlugin::UI {

class AndroidUI {
  public:
    explicit AndroidUI(engine::Engine& engine) : engine_(engine) {}

    sdk::android::JavaResult showDialog(const std::vector<std::string>& strings,
                                        std::function<void(std::string)> handler);
    sdk::android::JavaResult showParentalDialog(const std::vector<std::string>& strings,
                                                std::function<void(std::string)> handler);
    sdk::android::JavaResult showConsentDialog(const std::string& serviceUrl, const std::string& privacyUrl,
                                               std::function<void(std::string)> handler);
    sdk::android::JavaResult showConsentUpdateDialog(const std::string& url, const std::string& status,
                                                     std::function<void(std::string)> handler);
    sdk::android::JavaResult sendEmail(const std::string& body, const std::string& subject,
                                       const std::string& sendTo);

  private:
    sdk::android::JavaResult call(const std::string& method, sdk::android::JavaArgs args);
    std::shared_ptr<sdk::android::JavaProxy> callback(std::function<void(std::string)> handler);

    engine::Engine& engine_;
};

}  // namespace TobrelPlugin::UI
