#include "sdk/analytics/AnalyticsService.h"

#include <algorithm>
#include <cmath>

#include "engine/core/AtomicFile.h"
#include "engine/core/Engine.h"
#include "engine/core/JsonSafe.h"
#include "engine/core/RandomId.h"
#include "engine/core/TimeText.h"
#include "engine/platform/Platform.h"
#include "engine/web/Web.h"

namespace sdk::analytics {

namespace {

constexpr double kMaxRetrySeconds = 300;

/// True for an http(s) address whose host is this machine.
bool isLoopbackAddress(const std::string& url) {
    const auto scheme = url.find("://");
    if (scheme == std::string::npos) return false;
    std::string host = url.substr(scheme + 3);
    host = host.substr(0, host.find_first_of("/?#"));
    if (auto at = host.rfind('@'); at != std::string::npos) host = host.substr(at + 1);
    if (!host.empty() && host.front() == '[') {
        host = host.substr(1, host.find(']') - 1);
    } else if (auto colon = host.find(':'); colon != std::string::npos) {
        host = host.substr(0, colon);
    }
    std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return std::tolower(c); });
    return host == "localhost" || host == "::1" || host.starts_with("127.");
}

}  // namespace

AnalyticsService::AnalyticsService(engine::Engine& engine) : engine_(engine), session_(engine::randomUuid()) {
    engine.require<engine::Web>();  // made first, so it outlives the upload in flight
}

AnalyticsService::~AnalyticsService() {
    if (upload_) upload_->abort();  // the batch stays in the queue for the next run
}

double AnalyticsService::now() const {
    return engine_.time().realtimeSinceStartup;
}

void AnalyticsService::say(LogLevel level, const std::string& line) const {
    if (level < level_) return;
    if (level >= LogLevel::Warn)
        engine_.log().warning(line);  // never an error line: those are reported to analytics again
    else
        engine_.log().info(line);
}

void AnalyticsService::open(std::string apiKey, LogLevel level) {
    apiKey_ = std::move(apiKey);
    level_ = level;
    if (queue_) return;
    const auto limit = engine_.config().getInt("analytics_queue_limit", 10000, 1, 10000000);
    queue_ = std::make_unique<EventQueue>(engine_.dataDir() / "analytics" / "queue.jsonl",
                                          static_cast<std::size_t>(std::max<long long>(1, limit)),
                                          engine_.log(), &engine_.durableWriter());
    queue_->load();
    // The installation's id: made once, kept beside the queue.
    const auto idFile = engine_.dataDir() / "analytics" / "install-id";
    std::string id;
    if (engine::readFile(idFile, id)) id = id.substr(0, id.find_first_of("\r\n"));
    if (!engine::isUuidText(id)) {
        id = engine::randomUuid();
        // Kept through the engine's writer: its fsyncs run beside the start instead of holding
        // it up. A failure comes back as a warning line ("Analytics: cannot keep the install
        // id: ..."), and the next run makes a new id.
        engine_.durableWriter().replace(idFile, id + "\n", "Analytics: cannot keep the install id");
    }
    install_ = id;
    // Events left by an earlier run go out soon, without waiting for new ones.
    nextUpload_ = now();
}

void AnalyticsService::enqueue(nlohmann::json record) {
    if (!queue_) return;
    nlohmann::json full = nlohmann::json::object();
    full["id"] = engine::randomUuid();
    full["time"] = engine::formatIso8601Utc(engine::WallClock::now(), true);
    full["session"] = session_;
    for (auto& [k, v] : record.items()) full[k] = v;
    if (full.value("type", "") == "event") {
        SentEvent e;
        e.name = full.value("name", "");
        if (full.contains("parameters")) e.parameters = full["parameters"];
        e.timed = full.value("timed", false);
        sent_.push_back(std::move(e));
        while (sent_.size() > kSentRecordLimit) sent_.pop_front();
    }
    const bool wasEmpty = queue_->empty();
    queue_->append(full);
    // New events gather for a while, so that one batch carries many.
    if (wasEmpty && !upload_ && failuresInARow_ == 0)
        nextUpload_ = std::max(nextUpload_,
                               now() + engine_.config().getDouble("analytics_upload_seconds", 2.0, 0, 86400));
}

nlohmann::json AnalyticsService::sentAsJson() const {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& e : sent_) {
        nlohmann::json j = {{"name", e.name}, {"parameters", e.parameters}};
        if (e.timed) j["timed"] = true;
        out.push_back(std::move(j));
    }
    return out;
}

void AnalyticsService::pump() {
    if (upload_) {
        if (upload_->isDone()) finishUpload();
        return;
    }
    if (!queue_ || queue_->empty() || now() + 1e-9 < nextUpload_) return;
    startUpload();
}

void AnalyticsService::startUpload() {
    const std::string url = engine_.config().getString("analytics_ingest_url");
    if (url.empty()) return;  // nowhere to send: the queue keeps everything
    auto& web = engine_.require<engine::Web>();
    if (!isLoopbackAddress(url) && !web.internetReachable()) {
        if (!warnedOffline_)
            say(LogLevel::Info, "Analytics: offline; events are kept until the network is back");
        warnedOffline_ = true;
        nextUpload_ = now() + engine_.config().getDouble("analytics_retry_seconds", 5.0, 0, 86400);
        return;
    }
    warnedOffline_ = false;
    const auto size = static_cast<std::size_t>(engine_.config().getInt("analytics_batch_size", 50, 1, 10000));
    auto batch = queue_->front(size);
    nlohmann::json events = nlohmann::json::array();
    uploadIds_.clear();
    for (const auto& e : batch) {
        std::string why;
        auto doc = engine::JsonSafe::Parse<nlohmann::json>(e.line, why);
        if (!doc) continue;
        events.push_back(std::move(*doc));
        uploadIds_.insert(e.id);
    }
    auto& platform = engine_.require<engine::Platform>();
    uploadDropped_ = queue_->dropped();
    nlohmann::json body = {{"sdk", "tessaro-analytics/1"},
                           {"app", platform.packageIdentifier()},
                           {"appVersion", platform.version()},
                           {"installId", install_},
                           {"sentAt", engine::formatIso8601Utc(engine::WallClock::now(), true)},
                           {"dropped", uploadDropped_},
                           {"events", std::move(events)}};
    upload_ = web.post(url, engine::JsonSafe::Dump(body), "application/json", {"X-Api-Key: " + apiKey_});
}

void AnalyticsService::finishUpload() {
    auto req = std::move(upload_);
    upload_.reset();
    const long code = req->responseCode();
    if (req->error().empty() && code >= 200 && code < 300) {
        queue_->remove(uploadIds_);
        queue_->forgetDropped(uploadDropped_);  // drops counted meanwhile go with the next batch
        ++batchesUploaded_;
        failuresInARow_ = 0;
        say(LogLevel::Verbose, "Analytics: uploaded " + std::to_string(uploadIds_.size()) + " events");
        nextUpload_ = now();  // more may wait: the next batch goes at once
    } else {
        ++failedUploads_;
        ++failuresInARow_;
        const double base =
            std::max(0.0, engine_.config().getDouble("analytics_retry_seconds", 5.0, 0, 86400));
        const double wait =
            std::min(kMaxRetrySeconds, base * std::pow(2.0, std::min(failuresInARow_ - 1, 16)));
        const std::string why = req->error().empty() ? "HTTP " + std::to_string(code) : req->error();
        say(LogLevel::Warn, "Analytics: upload failed (" + why + "); " + std::to_string(queue_->size()) +
                                " events kept for a later try");
        nextUpload_ = now() + wait;
    }
    uploadIds_.clear();
}

}  // namespace sdk::analytics
