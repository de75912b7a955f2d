#pragma once
// AnalyticsService: the analytics SDK's side in the process (an engine module, one per engine).
// Started clients hand it their records; it keeps them in the durable queue of the data folder
// (analytics/queue.jsonl) and uploads them in batches, as one JSON POST each, to the setting
// analytics_ingest_url whenever that is set and the network is reachable (an address on this
// machine always is). A batch leaves the queue only after a 2xx answer; a failed upload is tried
// again later, waiting longer after each failure. Uploads never block a frame (engine/web).
//
// Settings: analytics_ingest_url, analytics_batch_size (50), analytics_upload_seconds (2: how long
// new events gather before a batch goes), analytics_retry_seconds (5, doubling per failure up to
// 300), analytics_queue_limit (10000 events). All waits are real time. Main thread only.
//
// Batch body: {"sdk": ..., "app": ..., "appVersion": ..., "installId": ..., "sentAt": ...,
// "dropped": N, "events": [record, ...]}, the API key in the header X-Api-Key (never in a log
// line). The install id is random, made on the first start and kept in analytics/install-id of the
// data folder, so that the studio can count players apart from sessions.

#include <deque>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>

#include "engine/core/Module.h"
#include "engine/web/WebRequest.h"
#include "sdk/analytics/EventQueue.h"
#include "sdk/analytics/LogLevel.h"

namespace engine {
class Engine;
}

namespace sdk::analytics {

/// An event that a started client logged in this run, as the automation driver prints it.
struct SentEvent {
    std::string name;
    nlohmann::json parameters = nlohmann::json::object();
    bool timed = false;
};

class AnalyticsService : public engine::Module {
  public:
    static constexpr std::size_t kSentRecordLimit = 2000;

    explicit AnalyticsService(engine::Engine& engine);
    ~AnalyticsService() override;
    AnalyticsService(const AnalyticsService&) = delete;
    AnalyticsService& operator=(const AnalyticsService&) = delete;

    /// Opens the queue of the data folder for a started session (once per engine; later calls
    /// only change the key and the log level).
    void open(std::string apiKey, LogLevel level);
    bool isOpen() const { return queue_ != nullptr; }
    /// This run's session id (random, made when the module is).
    const std::string& sessionId() const { return session_; }
    /// This installation's id (empty until open()).
    const std::string& installId() const { return install_; }

    /// Queues a record (the service adds "id", "time" and "session").
    void enqueue(nlohmann::json record);
    /// Events that started clients logged in this run, oldest first.
    const std::deque<SentEvent>& sent() const { return sent_; }
    /// The events as the driver prints them: [{"name": ..., "parameters": {...}}, ...].
    nlohmann::json sentAsJson() const;

    /// Records waiting in the queue.
    std::size_t queued() const { return queue_ ? queue_->size() : 0; }
    bool uploading() const { return static_cast<bool>(upload_); }
    int batchesUploaded() const { return batchesUploaded_; }
    int failedUploads() const { return failedUploads_; }

    void endFrame() override { pump(); }
    /// Starts or finishes an upload when one is due (called once per frame).
    void pump();

  private:
    void startUpload();
    void say(LogLevel level, const std::string& line) const;
    void finishUpload();
    double now() const;

    engine::Engine& engine_;
    std::string session_;
    std::string install_;
    std::string apiKey_;
    LogLevel level_ = LogLevel::Warn;
    std::unique_ptr<EventQueue> queue_;
    std::deque<SentEvent> sent_;
    engine::WebRequestPtr upload_;
    std::set<std::string> uploadIds_;
    std::uint64_t uploadDropped_ = 0;
    double nextUpload_ = 0;  // real time before which no upload starts
    int failuresInARow_ = 0;
    int batchesUploaded_ = 0;
    int failedUploads_ = 0;
    bool warnedOffline_ = false;
};

}  // namespace sdk::analytics
