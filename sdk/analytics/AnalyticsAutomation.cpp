#include "sdk/analytics/AnalyticsAutomation.h"

#include "engine/core/Automation.h"
#include "engine/core/Engine.h"
#include "sdk/analytics/AnalyticsService.h"

namespace sdk::analytics {

void AddAnalyticsAutomation(engine::Engine& engine, engine::Automation& driver) {
    driver.addStatePart("events", [&engine] {
        const auto* service = engine.find<AnalyticsService>();
        return service ? service->sentAsJson() : nlohmann::json::array();
    });
}

}  // namespace sdk::analytics
