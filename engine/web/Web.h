#pragma once
// Web: the engine module that runs web requests on libcurl's multi interface, polled once per frame
// at the beginning of the frame and never blocking it. File addresses ("file:///path" and
// "file://path") are read from disk through the same request type on the next poll.
//
//   auto req = engine.require<Web>().get(url);
//   co_await req;                        // in a routine
//   if (req->error().empty()) use(req->text());
//
// Limits come from the settings (engine.config()) when a request starts:
//   web_connect_timeout (s, 10), web_timeout (s, 60), web_low_speed_limit (bytes/s, 100),
//   web_low_speed_time (s, 20), web_max_body_bytes (64 MiB), web_max_redirects (5),
//   web_verify_tls (true), web_max_image_width and web_max_image_height (pixels, 4096: larger
//   pictures are refused from their header, before decoding); network = auto | on | off forces
//   the reachability.
// Main thread only.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Module.h"
#include "engine/web/Reachability.h"
#include "engine/web/WebForm.h"
#include "engine/web/WebRequest.h"

namespace engine {

class Engine;

class Web : public Module {
  public:
    explicit Web(Engine& engine);
    ~Web() override;
    Web(const Web&) = delete;
    Web& operator=(const Web&) = delete;

    /// Connections kept open to one host at a time; more requests to it wait for a free one.
    static constexpr long kMaxHostConnections = 8;

    /// Early in the frame, before anything that reads results.
    int order() const override { return -100; }
    void beginFrame() override { pump(); }
    /// Every frame while a transfer is in flight (it moves on only when pumped).
    double secondsUntilWork() const override { return activeCount() > 0 ? 0 : kNoWork; }

    /// GET of a body as text and bytes.
    WebRequestPtr get(std::string url);
    /// GET of an image (PNG or JPEG), decoded into an SDL surface when it finishes.
    WebRequestPtr getTexture(std::string url);
    /// POST of a URL-encoded form, fields in order.
    WebRequestPtr post(std::string url, const WebForm& form);
    /// POST of a body as it is, with its content type ("application/json") and any extra header
    /// lines ("Name: value"). A content type or header with a line break, or a header without a
    /// name, is refused: the request fails at once with the reason.
    WebRequestPtr post(std::string url, std::string body, std::string contentType,
                       std::vector<std::string> headers = {});
    /// GET whose body, on success only, is written to `file` atomically (folders made as needed).
    WebRequestPtr download(std::string url, std::filesystem::path file);

    /// Moves every running request on without waiting; finished ones get their outcome. Called
    /// by the frame loop; tools without a frame loop may call it themselves.
    void pump();
    /// Requests started and not finished yet.
    std::size_t activeCount() const;

    /// The limits a request started now would run under.
    WebLimits limits() const;
    /// The setting `network` when it is "on" or "off", otherwise the machine's interfaces.
    NetworkReachability reachability() const;
    bool internetReachable() const { return reachability() != NetworkReachability::NotReachable; }

  private:
    struct Transfer;
    struct CurlMulti;
    WebRequestPtr start(WebRequestPtr request, std::string postBody,
                        std::vector<std::string> headers = {
                            "Content-Type: application/x-www-form-urlencoded"});
    void readFileAddress(WebRequest& request, const WebLimits& limits);
    bool startCurl();
    void complete(Transfer& t, int curlCode);
    void conclude(WebRequest& request, const WebLimits& limits);

    Engine& engine_;
    std::unique_ptr<CurlMulti> multi_;
    std::vector<std::unique_ptr<Transfer>> transfers_;
    std::vector<std::pair<WebRequestPtr, WebLimits>> fileQueue_;
};

}  // namespace engine
