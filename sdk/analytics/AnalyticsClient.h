#pragma once
// AnalyticsClient: the analytics SDK's client object, as the game's analytics service holds it.
// Start it with an API key (20 upper-case letters and digits); then every event by name, with a
// map of string parameters, or timed, and every error report is handed to the SDK's queue and
// uploaded in batches (AnalyticsService). A client that was never started keeps what it is given
// in memory only, where nothing reads it but tests. The log level decides which of the SDK's own
// lines reach the engine log ("Analytics: ..."); keys never do. Main thread only.

#include <map>
#include <string>
#include <vector>

#include "sdk/analytics/AnalyticsService.h"
#include "sdk/analytics/LogLevel.h"

namespace engine {
class Engine;
}

namespace sdk::analytics {

enum class ResultCode { Success, NotStarted, InvalidApiKey, InvalidArgument, AlreadyStarted };

class AnalyticsClient {
  public:
    explicit AnalyticsClient(engine::Engine& engine);
    AnalyticsClient(const AnalyticsClient&) = delete;
    AnalyticsClient& operator=(const AnalyticsClient&) = delete;

    void setLogLevel(LogLevel level) { level_ = level; }
    LogLevel logLevel() const { return level_; }
    /// Starts the session. InvalidApiKey (and a log line without the key) for a key that is not
    /// 20 upper-case letters and digits.
    ResultCode start(const std::string& apiKey);
    bool started() const { return started_; }

    ResultCode logEvent(const std::string& name);
    ResultCode logEvent(const std::string& name, const std::map<std::string, std::string>& parameters);
    ResultCode logEvent(const std::string& name, bool timed);
    /// Ends a timed event; its record carries the seconds since it began.
    ResultCode endTimedEvent(const std::string& name);
    /// An error report: an id (a short kind) and the message.
    ResultCode onError(const std::string& errorId, const std::string& message);

    /// What an unstarted client was given, oldest first (records without id, time or session).
    const std::vector<nlohmann::json>& unsent() const { return memory_; }

    /// True for 20 upper-case letters and digits.
    static bool isValidApiKey(const std::string& key);

  private:
    ResultCode submit(nlohmann::json record);
    void say(LogLevel level, const std::string& line) const;

    engine::Engine& engine_;
    LogLevel level_ = LogLevel::Warn;
    bool started_ = false;
    std::vector<nlohmann::json> memory_;
    std::map<std::string, double> timedStarts_;  // real time at which each timed event began
};

}  // namespace sdk::analytics
