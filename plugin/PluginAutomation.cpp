#include "plugin/PluginAutomation.h"

#include "sdk/analytics/AnalyticsAutomation.h"

namespace TobrelPlugin {

void AddPluginAutomation(engine::Engine& engine, engine::Automation& driver) {
    sdk::analytics::AddAnalyticsAutomation(engine, driver);
}

}  // namespace TobrelPlugin
