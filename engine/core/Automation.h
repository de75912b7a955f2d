#pragma once
// Automation: what a layer adds to the automation driver (`tessaro --headless --script`). The
// driver implements it; each layer registers the steps that act on what it owns and the parts of
// the printed state that describe it, so the driver never reaches into a subsystem.
//
//   void AddAdSteps(engine::Engine& engine, engine::Automation& driver) {
//       driver.addStep("ad", [&](const nlohmann::json& arg, std::string& error) { ... });
//       driver.addStatePart("ads", [&] { return ...; });
//   }
//
// Step names and printed keys are a contract with the scripts: add new ones, never rename or drop.

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace engine {

class Automation {
  public:
    /// A step: its argument (the value under the step's key). Returns false and sets `error`.
    using Step = std::function<bool(const nlohmann::json& arg, std::string& error)>;
    /// One key of the printed state, read when the state is printed.
    using StatePart = std::function<nlohmann::json()>;

    virtual ~Automation() = default;
    /// Adds or replaces a kind of step.
    virtual void addStep(std::string name, Step step) = 0;
    /// Adds or replaces a key of the printed state.
    virtual void addStatePart(std::string key, StatePart part) = 0;
    /// Runs frames until the condition holds, at most `limit` frames. False when it never held.
    virtual bool runUntil(const std::function<bool()>& condition, int limit) = 0;
};

}  // namespace engine
