#include "sdk/analytics/AnalyticsClient.h"

#include <algorithm>

#include "engine/core/Engine.h"

namespace sdk::analytics {

AnalyticsClient::AnalyticsClient(engine::Engine& engine) : engine_(engine) {}

bool AnalyticsClient::isValidApiKey(const std::string& key) {
    return key.size() == 20 && std::all_of(key.begin(), key.end(), [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
           });
}

void AnalyticsClient::say(LogLevel level, const std::string& line) const {
    if (level < level_) return;
    if (level >= LogLevel::Warn)
        engine_.log().warning(line);
    else
        engine_.log().info(line);
}

ResultCode AnalyticsClient::start(const std::string& apiKey) {
    if (started_) return ResultCode::AlreadyStarted;
    if (!isValidApiKey(apiKey)) {
        say(LogLevel::Error,
            "Analytics: the API key is not 20 upper-case letters and digits; the session was not started");
        return ResultCode::InvalidApiKey;
    }
    auto& service = engine_.require<AnalyticsService>();
    service.open(apiKey, level_);
    started_ = true;
    say(LogLevel::Info, "Analytics: session " + service.sessionId() + " started");
    return ResultCode::Success;
}

ResultCode AnalyticsClient::submit(nlohmann::json record) {
    if (!started_) {
        memory_.push_back(std::move(record));
        return ResultCode::NotStarted;
    }
    engine_.require<AnalyticsService>().enqueue(std::move(record));
    return ResultCode::Success;
}

ResultCode AnalyticsClient::logEvent(const std::string& name) {
    return logEvent(name, std::map<std::string, std::string>{});
}

ResultCode AnalyticsClient::logEvent(const std::string& name,
                                     const std::map<std::string, std::string>& parameters) {
    if (name.empty()) return ResultCode::InvalidArgument;
    nlohmann::json params = nlohmann::json::object();
    for (const auto& [k, v] : parameters) params[k] = v;
    return submit({{"type", "event"}, {"name", name}, {"parameters", std::move(params)}});
}

ResultCode AnalyticsClient::logEvent(const std::string& name, bool timed) {
    if (name.empty()) return ResultCode::InvalidArgument;
    nlohmann::json record = {{"type", "event"}, {"name", name}, {"parameters", nlohmann::json::object()}};
    if (timed) {
        record["timed"] = true;
        timedStarts_[name] = engine_.time().realtimeSinceStartup;
    }
    return submit(std::move(record));
}

ResultCode AnalyticsClient::endTimedEvent(const std::string& name) {
    auto it = timedStarts_.find(name);
    if (it == timedStarts_.end()) return ResultCode::InvalidArgument;
    const double seconds = engine_.time().realtimeSinceStartup - it->second;
    timedStarts_.erase(it);
    return submit({{"type", "timedEnd"}, {"name", name}, {"seconds", seconds}});
}

ResultCode AnalyticsClient::onError(const std::string& errorId, const std::string& message) {
    return submit({{"type", "error"}, {"name", errorId}, {"message", message}});
}

}  // namespace sdk::analytics
