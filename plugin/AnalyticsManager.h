#pragma once
// AnalyticsManager: the plugin's analytics service (the root's `analytics`). It starts the
// analytics SDK with the Android key of the settings and sends the game's events, by name,
// with parameters given as a flat array of alternating names and values, or timed:
//
//   root->analytics()->LogEvent("Level Started", {"Action", "12"});
//
// Development builds send nothing (the setting development_build switches that for a run). Each
// send runs as a routine on the plugin root and has finished when LogEvent returns. Error lines of
// the engine log are reported to the SDK as errors. Main thread: a call from another thread is
// posted to the next frame.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sdk/analytics/AnalyticsClient.h"

namespace TobrelPlugin {
class PluginManager;
}

namespace TobrelPlugin::Analytics {

class AnalyticsManager {
  public:
    /// Creates the SDK client and starts it, unless either API key setting is empty.
    explicit AnalyticsManager(PluginManager& root);
    ~AnalyticsManager();
    AnalyticsManager(const AnalyticsManager&) = delete;
    AnalyticsManager& operator=(const AnalyticsManager&) = delete;

    void LogEvent(const std::string& eventName);
    /// Parameters taken pairwise; a trailing name without a value is left out of the map (but
    /// kept in the log line). A name given twice fails only this event, with an engine log line.
    void LogEvent(const std::string& eventName, const std::vector<std::string>& parameters);
    void LogEvent(const std::string& eventName, bool isTimed);
    /// A text literal is a parameter array's item, never a timed flag: write {"name", "value"}.
    void LogEvent(const std::string& eventName, const char* parameter) = delete;

    /// The SDK client (started or not).
    sdk::analytics::AnalyticsClient& client() { return *flurry; }

  private:
    /// Runs `send` on the root when called on the main thread; otherwise posts the call.
    bool onMainThread(std::function<void(AnalyticsManager&)> call);

    PluginManager& root_;
    std::unique_ptr<sdk::analytics::AnalyticsClient> flurry;
    int logListener_ = 0;
};

}  // namespace TobrelPlugin::Analytics
