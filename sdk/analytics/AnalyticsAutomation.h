#pragma once
// The analytics SDK's part of the automation driver's printed state: "events", every event that a
// started client logged in this run, each with its name and parameters.

namespace engine {
class Automation;
class Engine;
}  // namespace engine

namespace sdk::analytics {

void AddAnalyticsAutomation(engine::Engine& engine, engine::Automation& driver);

}  // namespace sdk::analytics
