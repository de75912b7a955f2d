#pragma once
// The state the automation driver reports: scene, frame, time, stored settings, analytics events,
// log lines, inspected values, and on request every scene object.

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Engine.h"

namespace tessaro::app {

/// The analytics events sent during the run, once an analytics service reports them.
using EventsSource = std::function<nlohmann::json()>;
/// Keys of the printed state that the layers add (events, ads, dialogs, ...), by key.
using StateParts = std::map<std::string, std::function<nlohmann::json()>>;

/// The built-in keys (scene, frame, time, prefs, events, log, values) and the layers' parts; a
/// part may fill a built-in key ("events" is [] until one does).
nlohmann::json describeState(engine::Engine& engine, const StateParts& parts);
/// Every object of the loaded scenes, survivors included, in creation order.
nlohmann::json describeObjects(engine::Engine& engine);

}  // namespace tessaro::app
