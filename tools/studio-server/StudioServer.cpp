#include "StudioServer.h"

#include <chrono>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/AtomicFile.h"

namespace studio {

namespace fs = std::filesystem;

namespace {

std::string utcNow() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

/// A batch is one JSON document, or JSON lines (one document per non-empty line).
std::string batchExtension(const std::string& body) {
    if (nlohmann::json::accept(body)) return ".json";
    std::istringstream in(body);
    std::string line;
    bool any = false;
    while (std::getline(in, line)) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        if (!nlohmann::json::accept(line)) return {};
        any = true;
    }
    return any ? ".jsonl" : std::string();
}

}  // namespace

StudioServer::StudioServer(StudioServerOptions options) : options_(std::move(options)) {
    server_.set_payload_max_length(options_.maxBodyBytes);
    server_.set_keep_alive_timeout(2);

    server_.Post(kFeedbackPath, [this](const httplib::Request& req, httplib::Response& res) {
        if (!req.has_param("message")) {
            res.status = 400;
            res.set_content("the form needs a message field\n", "text/plain");
            return;
        }
        nlohmann::ordered_json doc;
        doc["received"] = utcNow();
        doc["message"] = req.get_param_value("message");
        doc["mail"] = req.get_param_value("mail");
        for (const auto& [k, v] : req.params)
            if (k != "message" && k != "mail") doc[k] = v;
        std::string name;
        if (!store("feedback", ".json", doc.dump(2) + "\n", &name)) {
            res.status = 500;
            res.set_content("cannot store the feedback\n", "text/plain");
            return;
        }
        res.set_content("OK\n", "text/plain");
    });

    server_.Post(kAnalyticsPath, [this](const httplib::Request& req, httplib::Response& res) {
        const std::string ext = batchExtension(req.body);
        if (ext.empty()) {
            res.status = 400;
            res.set_content("a batch is a JSON document or JSON lines\n", "text/plain");
            return;
        }
        std::string name;
        if (!store("analytics", ext, req.body, &name)) {
            res.status = 500;
            res.set_content("cannot store the batch\n", "text/plain");
            return;
        }
        res.set_content("{\"stored\":\"" + name + "\"}\n", "application/json");
    });

    server_.Get("/health", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("ok\n", "text/plain");
    });

    if (options_.logRequests)
        server_.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
            log(req.method + " " + req.path + " " + std::to_string(res.status));
        });
}

int StudioServer::bind(std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return -1;
    };
    std::error_code ec;
    if (!fs::is_directory(options_.content, ec))
        return fail("content folder not found: " + options_.content.string());
    fs::create_directories(options_.inbox / "feedback", ec);
    fs::create_directories(options_.inbox / "analytics", ec);
    if (!fs::is_directory(options_.inbox / "analytics", ec))
        return fail("cannot create the inbox folder " + options_.inbox.string());
    if (!server_.set_mount_point("/", options_.content.string()))
        return fail("cannot serve the content folder " + options_.content.string());
    if (options_.port == 0) {
        const int port = server_.bind_to_any_port("127.0.0.1");
        if (port <= 0) return fail("cannot bind 127.0.0.1");
        return port;
    }
    if (!server_.bind_to_port("127.0.0.1", options_.port))
        return fail("cannot bind 127.0.0.1:" + std::to_string(options_.port) + " (in use?)");
    return options_.port;
}

bool StudioServer::run() {
    return server_.listen_after_bind();
}

bool StudioServer::store(const std::string& kind, const std::string& extension, const std::string& bytes,
                         std::string* name) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    char seq[16];
    std::snprintf(seq, sizeof seq, "%06u", sequence_.fetch_add(1) + 1);
    *name = kind + "/" + std::to_string(ms) + "-" + seq + extension;
    std::string why;
    if (!engine::writeFileAtomically(options_.inbox / *name, bytes, &why)) {
        log("cannot store " + *name + ": " + why);
        return false;
    }
    return true;
}

void StudioServer::log(const std::string& line) {
    std::lock_guard lock(logMutex_);
    std::cout << line << std::endl;
}

}  // namespace studio
