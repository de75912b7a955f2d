#pragma once
// The state the automation driver reports: scene, frame, time, stored settings, analytics events,
// log lines, inspected values, and on request every scene object.

#include <functional>
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"

namespace tessaro::app {

/// The analytics events sent during the run, once an analytics service reports them.
using EventsSource = std::function<nlohmann::json()>;

nlohmann::json describeState(engine::Engine& engine, const EventsSource& events);
/// Every object of the loaded scenes, survivors included, in creation order.
nlohmann::json describeObjects(engine::Engine& engine);

}  // namespace tessaro::app
