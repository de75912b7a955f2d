#include "plugin/AnalyticsManager.h"

#include <map>

#include "engine/platform/Platform.h"
#include "plugin/PluginManager.h"
#include "plugin/TobrelPluginConfig.h"

namespace TobrelPlugin::Analytics {

namespace {
constexpr const char* kPrefix = "Analytics Event : ";

std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out += ", ";
        out += items[i];
    }
    return out;
}
}  // namespace

AnalyticsManager::AnalyticsManager(PluginManager& root)
    : root_(root), flurry(std::make_unique<sdk::analytics::AnalyticsClient>(root.engine())) {
    const engine::Config& config = root.engine().config();
    const std::string android = TobrelPluginConfig::FLURRY_ANDROID(config);
    if (android.empty() || TobrelPluginConfig::FLURRY_IOS(config).empty()) return;  // never started
    flurry->setLogLevel(sdk::analytics::LogLevel::Verbose);
    flurry->start(android);  // result codes are ignored
    // Error lines (not warnings or exceptions) go to the analytics service as error reports.
    logListener_ = root.engine().log().addListener([client = flurry.get()](const engine::LogEntry& entry) {
        if (entry.kind == engine::LogKind::Error) client->onError("Error", entry.text);
    });
}

AnalyticsManager::~AnalyticsManager() {
    if (logListener_) root_.engine().log().removeListener(logListener_);
}

bool AnalyticsManager::onMainThread(std::function<void(AnalyticsManager&)> call) {
    engine::Engine& e = root_.engine();
    if (e.isMainThread()) return true;
    // Routines and the SDK belong to the main thread: the call waits for the next frame, and
    // then goes to whatever analytics service the root has by then.
    e.post([call = std::move(call)] {
        if (PluginManager* root = PluginManager::Instance())
            if (AnalyticsManager* a = root->analytics()) call(*a);
    });
    return false;
}

void AnalyticsManager::LogEvent(const std::string& eventName) {
    if (!onMainThread([eventName](AnalyticsManager& a) { a.LogEvent(eventName); })) return;
    if (root_.engine().require<engine::Platform>().isDevelopmentBuild()) return;
    root_.RunAsCoroutine([this, eventName] {
        root_.Log(kPrefix + eventName);
        flurry->logEvent(eventName);
    });
}

void AnalyticsManager::LogEvent(const std::string& eventName, const std::vector<std::string>& parameters) {
    if (!onMainThread([eventName, parameters](AnalyticsManager& a) { a.LogEvent(eventName, parameters); }))
        return;
    if (PluginManager::IsDebugBuild) return;
    root_.RunAsCoroutine([this, eventName, parameters] {
        std::map<std::string, std::string> map;
        for (std::size_t i = 0; i + 1 < parameters.size(); i += 2) {
            if (!map.emplace(parameters[i], parameters[i + 1]).second) {
                root_.engine().log().error("Analytics event \"" + eventName +
                                           "\" was not sent: the parameter \"" + parameters[i] +
                                           "\" is given twice");
                return;
            }
        }
        root_.Log(kPrefix + eventName + ", " + joined(parameters));
        flurry->logEvent(eventName, map);
    });
}

void AnalyticsManager::LogEvent(const std::string& eventName, bool isTimed) {
    if (!onMainThread([eventName, isTimed](AnalyticsManager& a) { a.LogEvent(eventName, isTimed); })) return;
    if (root_.engine().require<engine::Platform>().isDevelopmentBuild()) return;
    root_.RunAsCoroutine([this, eventName, isTimed] {
        root_.Log(kPrefix + eventName + ", " + (isTimed ? "True" : "False"));
        flurry->logEvent(eventName, isTimed);
    });
}

}  // namespace TobrelPlugin::Analytics
