#pragma once
// The studio dev server: serves a content folder (catalogues, version files, thumbnails, videos,
// asset bundles) and stores every feedback post and analytics batch as one file in an inbox
// folder. Listens on 127.0.0.1 only.

#include <httplib.h>

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <mutex>
#include <string>

namespace studio {

struct StudioServerOptions {
    std::filesystem::path content;  // served as the site's root
    std::filesystem::path inbox;    // feedback/ and analytics/ files go below it
    int port = 8765;                // 0: any free port
    std::size_t maxBodyBytes = 16u << 20;
    bool logRequests = true;  // one line per request on stdout (no bodies)
};

class StudioServer {
  public:
    static constexpr const char* kFeedbackPath = "/vexel/pp_feedback.php";
    static constexpr const char* kAnalyticsPath = "/analytics/batch";

    explicit StudioServer(StudioServerOptions options);
    StudioServer(const StudioServer&) = delete;
    StudioServer& operator=(const StudioServer&) = delete;

    /// Checks the folders and binds 127.0.0.1. Returns the port, or -1 with the reason in `error`.
    int bind(std::string* error);
    /// Serves until stop() is called (from any thread). False when it could not serve.
    bool run();
    void stop() { server_.stop(); }

  private:
    /// Writes one received item atomically as inbox/<kind>/<time>-<sequence><extension>.
    bool store(const std::string& kind, const std::string& extension, const std::string& bytes,
               std::string* name);
    void log(const std::string& line);

    StudioServerOptions options_;
    httplib::Server server_;
    std::atomic<unsigned> sequence_{0};
    std::mutex logMutex_;
};

}  // namespace studio
