#pragma once
// One web request (http, https or a file address) and, once finished, its outcome. Requests are
// made and driven by the Web module (engine/web/Web.h); a routine waits for one with
// `co_await request;`. Main thread only.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/render/Texture.h"

namespace engine {

/// The protective limits a request runs under; read from the settings when the request starts.
struct WebLimits {
    double connectTimeoutSeconds = 10;
    double timeoutSeconds = 60;                // the whole transfer, redirects included
    long lowSpeedBytesPerSecond = 100;         // abort when slower than this ...
    long lowSpeedSeconds = 20;                 // ... for this long
    std::uint64_t maxBodyBytes = 64ull << 20;  // with or without Content-Length
    long maxRedirects = 5;                     // followed only to http and https
    bool verifyTls = true;
    ImageSizeLimit maxImage;  // texture requests: the largest picture decoded
};

class WebRequest {
  public:
    enum class Method { Get, Post };
    /// What the body is decoded into when the request finishes.
    enum class Kind { Data, Texture };

    WebRequest(std::string url, Method method, Kind kind)
        : url_(std::move(url)), method_(method), kind_(kind) {}
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    /// The address asked for.
    const std::string& url() const { return url_; }
    Method method() const { return method_; }
    Kind kind() const { return kind_; }

    /// True once the request has finished, whatever the outcome.
    bool isDone() const { return done_; }
    /// Empty on success; otherwise why it failed: the transport error, the HTTP status line for a
    /// status of 400 or more, a refused address, a body over the limit, an image that does not
    /// decode, a file that could not be saved.
    const std::string& error() const { return error_; }
    bool succeeded() const { return done_ && error_.empty(); }
    /// The HTTP status of the final response (0 for file addresses and when nothing answered).
    long responseCode() const { return responseCode_; }

    /// The body as received. A transfer that broke off hands out no partial body (empty);
    /// an HTTP error keeps the server's error body.
    std::string_view bytes() const { return body_; }
    const std::string& text() const { return body_; }
    std::uint64_t downloadedBytes() const { return received_; }
    /// Fraction of the body received: 0 while the size is unknown, below 1 while running, 1 when done.
    float progress() const;

    /// Texture requests: the decoded image (PNG or JPEG, as RGBA pixels) once succeeded, else null.
    const std::shared_ptr<Texture>& texture() const { return texture_; }
    /// The texture's pixels, or null.
    SDL_Surface* surface() const { return texture_ ? &texture_->surface() : nullptr; }

    /// Download requests: where a successful body is saved (atomically, never partially).
    const std::filesystem::path& saveTo() const { return saveTo_; }

    /// Stops the request: it is done at once with the error "Request aborted".
    void abort();

  private:
    friend class Web;
    void finish(std::string error) {
        error_ = std::move(error);
        done_ = true;
    }

    std::string url_;
    Method method_;
    Kind kind_;
    std::filesystem::path saveTo_;
    bool done_ = false;
    std::string error_;
    long responseCode_ = 0;
    std::string body_;
    std::uint64_t received_ = 0;
    std::int64_t expected_ = -1;  // Content-Length when known
    std::shared_ptr<Texture> texture_;
};

using WebRequestPtr = std::shared_ptr<WebRequest>;

}  // namespace engine
