#pragma once
// The automation driver: runs a script of steps (a JSON array) against a headless engine and
// reports the state as one JSON object.

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "app/StateDump.h"
#include "engine/core/Automation.h"
#include "engine/core/Engine.h"

namespace tessaro::app {

class ScriptDriver final : public engine::Automation {
  public:
    explicit ScriptDriver(engine::Engine& engine);

    /// Adds or replaces a kind of step.
    void addStep(std::string name, Step step) override;
    bool hasStep(const std::string& name) const { return steps_.count(name) != 0; }
    /// Adds or replaces a key of the printed state beside the built-in ones.
    void addStatePart(std::string key, StatePart part) override { parts_[std::move(key)] = std::move(part); }
    void setEventsSource(EventsSource source) { addStatePart("events", std::move(source)); }

    /// Runs every step in order and stops at the first that fails. Returns 0 when all ran, 1 when a
    /// step failed (`failure` names its index and the reason).
    int run(const nlohmann::json& script, std::string& failure);
    nlohmann::json state() const;

    /// Runs frames until the condition holds, at most `limit` frames. False when it never held.
    bool runUntil(const std::function<bool()>& condition, int limit) override;

  private:
    void addBuiltInSteps();
    engine::Engine& engine_;
    std::map<std::string, Step> steps_;
    StateParts parts_;
    nlohmann::json memory_ = nlohmann::json::array();  // the samples of the memory steps
};

/// Reads the text of a script: a JSON array within the limits outside JSON gets. Returns false with
/// a reason that starts with `name` ("script steps.json is not valid JSON at byte ...").
bool parseScript(std::string_view text, const std::string& name, nlohmann::json& out, std::string& error);
/// Reads a script file: a JSON array. Returns false with a reason for an unreadable file or a
/// document that is not an array of objects.
bool readScript(const std::filesystem::path& file, nlohmann::json& out, std::string& error);

}  // namespace tessaro::app
