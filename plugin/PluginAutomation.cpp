#include "plugin/PluginAutomation.h"

#include "sdk/analytics/AnalyticsAutomation.h"
#include "sdk/android/AndroidAutomation.h"

namespace TobrelPlugin {

void AddPluginAutomation(engine::Engine& engine, engine::Automation& driver) {
    sdk::analytics::AddAnalyticsAutomation(engine, driver);
    sdk::android::AddAndroidAutomation(engine, driver);
}

}  // namespace TobrelPlugin
