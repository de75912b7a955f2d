#pragma once
// The studio dev server: serves a content folder (catalogues, version files, thumbnails, videos,
// asset bundles) and stores every feedback post and analytics batch as one file in an inbox
// folder. Listens on 127.0.0.1 only.
//
// Guarded against clients that misbehave: bodies are counted while they stream in (chunked ones
// too) and cut at the limit, an over-limit Content-Length is refused before any body is read (no
// "100 Continue"), slow clients are timed out (GuardedHttpServer), a content path is resolved with
// its symlinks and served only when it stays inside the content folder, paths holding NUL or other
// control bytes are refused, log lines are escaped, and the inbox has a disk quota.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Console.h"
#include "EventStore.h"
#include "GuardedHttpServer.h"

namespace studio {

struct StudioServerOptions {
    std::filesystem::path content;  // served as the site's root
    // Further folders served at the root, searched after `content` (generated content such as the
    // demo bundles of a build); one that does not exist is skipped with a line.
    std::vector<std::filesystem::path> moreContent;
    std::filesystem::path inbox;  // feedback/ and analytics/ files go below it
    int port = 8765;              // 0: any free port
    std::size_t maxBodyBytes = 16u << 20;
    std::size_t maxFormFields = 256;               // fields of one feedback form; more get 413
    std::uint64_t inboxQuotaBytes = 256ull << 20;  // all stored files together
    bool logRequests = true;                       // one line per request on stdout (no bodies)
    GuardOptions guard;
    // When set, batches and feedback go into this database instead of inbox files, and the console
    // is served at /console behind `consoleToken`, with the solver's figures from `solutions`.
    std::shared_ptr<EventStore> store;
    std::string consoleToken;
    std::filesystem::path solutions;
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

    /// A text as one log line: control bytes, backslashes and bytes outside ASCII as \xNN.
    static std::string escapeForLog(std::string_view text);

  private:
    /// Why a request is refused before its body is read (status and text), or status 0.
    struct Refusal {
        int status = 0;
        std::string text;
    };
    Refusal refuseEarly(const httplib::Request& req) const;

    /// Reads the body as it streams in, at most maxBodyBytes; false with the answer set when the
    /// body is over the limit or could not be read.
    bool readBody(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader,
                  std::string& body) const;
    void serveContent(const httplib::Request& req, httplib::Response& res) const;
    void storeFeedback(const std::string& body, httplib::Response& res);
    void storeBatch(const std::string& body, httplib::Response& res);
    void storeFeedbackInDatabase(const std::string& message, const std::string& mail,
                                 const std::string& fields, httplib::Response& res);
    void storeBatchInDatabase(const httplib::Request& req, const std::string& body, httplib::Response& res);

    /// Writes one received item atomically as inbox/<kind>/<time>-<sequence><extension>, within
    /// the quota. False with the answer set on `res` when it cannot.
    bool store(const std::string& kind, const std::string& extension, const std::string& bytes,
               std::string* name, httplib::Response& res);
    std::uint64_t measureInbox() const;
    void log(const std::string& line);

    StudioServerOptions options_;
    std::unique_ptr<Console> console_;
    // The content folders in search order, each with every symlink resolved.
    std::vector<std::filesystem::path> contentRoots_;
    GuardedHttpServer server_;
    std::mutex storeMutex_;  // the sequence and the inbox's size
    unsigned sequence_ = 0;
    std::uint64_t inboxBytes_ = 0;
    std::mutex logMutex_;
};

}  // namespace studio
