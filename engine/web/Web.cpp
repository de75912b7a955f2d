#include "engine/web/Web.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "engine/core/AtomicFile.h"
#include "engine/core/Engine.h"
#include "engine/web/Address.h"

#ifndef TESSARO_VERSION
#define TESSARO_VERSION "0.0.0"
#endif

namespace engine {

namespace fs = std::filesystem;

// WebRequest ------------------------------------------------------------------------------------

float WebRequest::progress() const {
    if (done_) return 1.0f;
    if (expected_ <= 0) return 0.0f;
    const double f = static_cast<double>(received_) / static_cast<double>(expected_);
    // Stays below 1 until the request has finished, so "100 %" always means done.
    return static_cast<float>(std::clamp(f, 0.0, 0.999));
}

void WebRequest::abort() {
    if (done_) return;
    body_.clear();
    texture_.reset();
    finish("Request aborted");
}

// Helpers ---------------------------------------------------------------------------------------

namespace {

struct EasyCleanup {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistFree {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

/// The scheme of an address of the form "<scheme>://...", else empty.
std::string schemeOf(std::string_view url) {
    std::string scheme = addressScheme(url);
    if (scheme.empty() || url.substr(scheme.size(), 3) != "://") return {};
    return scheme;
}

std::string forLog(std::string_view url) {
    return addressForLog(url);
}

std::string limitText(std::uint64_t bytes) {
    return "Response body is larger than the limit of " + std::to_string(bytes) + " bytes";
}

}  // namespace

// Transfers -------------------------------------------------------------------------------------

struct Web::CurlMulti {
    CURLM* handle = nullptr;
    CurlMulti() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        handle = curl_multi_init();
    }
    ~CurlMulti() {
        if (handle) curl_multi_cleanup(handle);
        curl_global_cleanup();
    }
    CurlMulti(const CurlMulti&) = delete;
    CurlMulti& operator=(const CurlMulti&) = delete;
};

struct Web::Transfer {
    WebRequestPtr request;
    WebLimits limits;
    std::unique_ptr<CURL, EasyCleanup> easy;
    std::unique_ptr<curl_slist, SlistFree> headers;
    std::string postBody;
    std::string statusLine;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    bool overLimit = false;

    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
        auto& t = *static_cast<Transfer*>(user);
        const std::size_t len = size * count;
        WebRequest& r = *t.request;
        if (r.body_.size() + len > t.limits.maxBodyBytes) {
            t.overLimit = true;
            return CURL_WRITEFUNC_ERROR;
        }
        r.body_.append(data, len);
        r.received_ += len;
        return len;
    }

    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
        auto& t = *static_cast<Transfer*>(user);
        const std::size_t len = size * count;
        std::string_view line(data, len);
        if (line.substr(0, 5) == "HTTP/") {
            while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
            t.statusLine.assign(line);
            t.request->expected_ = -1;  // a new response (after a redirect) starts over
        }
        return len;
    }

    static int onProgress(void* user, curl_off_t dlTotal, curl_off_t, curl_off_t, curl_off_t) {
        auto& t = *static_cast<Transfer*>(user);
        if (dlTotal > 0) t.request->expected_ = dlTotal;
        return 0;
    }
};

Web::Web(Engine& engine) : engine_(engine) {}

bool Web::startCurl() {
    // libcurl (and the TLS library under it) starts at the first web request: a run that makes
    // none never pays for it.
    if (multi_) return multi_->handle != nullptr;
    multi_ = std::make_unique<CurlMulti>();
    if (!multi_->handle) {
        engine_.log().error("Web requests are unavailable: libcurl could not start");
        return false;
    }
    // Like a browser: a few connections per host, reused; further requests wait their turn
    // instead of flooding one server with connections.
    curl_multi_setopt(multi_->handle, CURLMOPT_MAX_HOST_CONNECTIONS, kMaxHostConnections);
    return true;
}

Web::~Web() {
    for (auto& t : transfers_) {
        curl_multi_remove_handle(multi_->handle, t->easy.get());
        if (!t->request->isDone()) t->request->abort();
    }
    transfers_.clear();
    for (auto& [r, l] : fileQueue_)
        if (!r->isDone()) r->abort();
    fileQueue_.clear();
}

WebLimits Web::limits() const {
    const Config& c = engine_.config();
    // Each limit within a range that keeps it protective and its conversion defined; a value
    // outside it is reported once and the default used.
    const WebLimits d;
    WebLimits l;
    l.connectTimeoutSeconds = c.getDouble("web_connect_timeout", d.connectTimeoutSeconds, 0.001, 3600);
    l.timeoutSeconds = c.getDouble("web_timeout", d.timeoutSeconds, 0.001, 86400);
    l.lowSpeedBytesPerSecond =
        static_cast<long>(c.getInt("web_low_speed_limit", d.lowSpeedBytesPerSecond, 1, 1LL << 40));
    l.lowSpeedSeconds = static_cast<long>(c.getInt("web_low_speed_time", d.lowSpeedSeconds, 1, 86400));
    l.maxBodyBytes = static_cast<std::uint64_t>(
        c.getInt("web_max_body_bytes", static_cast<long long>(d.maxBodyBytes), 1, 1LL << 40));
    l.maxRedirects = static_cast<long>(c.getInt("web_max_redirects", d.maxRedirects, 0, 20));
    l.verifyTls = c.getBool("web_verify_tls", d.verifyTls);
    const auto side = [&](const char* key, std::uint32_t def) {
        const long long v = c.getInt(key, def);
        if (v < 1 || v > 65535) {
            engine_.log().warning(std::string("Setting ") + key +
                                  " must be a whole number of pixels from 1 to " + "65535; using " +
                                  std::to_string(def));
            return def;
        }
        return static_cast<std::uint32_t>(v);
    };
    l.maxImage.maxWidth = side("web_max_image_width", d.maxImage.maxWidth);
    l.maxImage.maxHeight = side("web_max_image_height", d.maxImage.maxHeight);
    return l;
}

NetworkReachability Web::reachability() const {
    const std::string mode = engine_.config().getString("network", "auto");
    if (mode == "off") return NetworkReachability::NotReachable;
    if (mode == "on") return NetworkReachability::ReachableViaLocalAreaNetwork;
    if (mode != "auto" && !mode.empty())
        engine_.log().warning("Setting network must be auto, on or off, not \"" + mode + "\"; using auto");
    return classifyInterfaces(listNetworkInterfaces());
}

WebRequestPtr Web::get(std::string url) {
    return start(
        std::make_shared<WebRequest>(std::move(url), WebRequest::Method::Get, WebRequest::Kind::Data), {});
}

WebRequestPtr Web::getTexture(std::string url) {
    return start(
        std::make_shared<WebRequest>(std::move(url), WebRequest::Method::Get, WebRequest::Kind::Texture), {});
}

WebRequestPtr Web::post(std::string url, const WebForm& form) {
    return start(
        std::make_shared<WebRequest>(std::move(url), WebRequest::Method::Post, WebRequest::Kind::Data),
        form.encoded());
}

WebRequestPtr Web::post(std::string url, std::string body, std::string contentType,
                        std::vector<std::string> headers) {
    auto r = std::make_shared<WebRequest>(std::move(url), WebRequest::Method::Post, WebRequest::Kind::Data);
    auto bad = [](const std::string& h) {
        return h.find_first_of("\r\n") != std::string::npos || h.find('\0') != std::string::npos;
    };
    if (contentType.empty() || bad(contentType)) {
        engine_.log().error("Web request refused, the content type is empty or spans lines: " +
                            forLog(r->url()));
        r->finish("Invalid content type");
        return r;
    }
    for (const auto& h : headers) {
        const auto colon = h.find(':');
        if (bad(h) || colon == std::string::npos || colon == 0) {
            engine_.log().error("Web request refused, a header is not one \"Name: value\" line: " +
                                forLog(r->url()));
            r->finish("Invalid header");
            return r;
        }
    }
    headers.insert(headers.begin(), "Content-Type: " + contentType);
    return start(std::move(r), std::move(body), std::move(headers));
}

WebRequestPtr Web::download(std::string url, fs::path file) {
    auto r = std::make_shared<WebRequest>(std::move(url), WebRequest::Method::Get, WebRequest::Kind::Data);
    r->saveTo_ = std::move(file);
    return start(std::move(r), {});
}

std::size_t Web::activeCount() const {
    std::size_t n = 0;
    for (const auto& t : transfers_) n += t->request->isDone() ? 0 : 1;
    for (const auto& [r, l] : fileQueue_) n += r->isDone() ? 0 : 1;
    return n;
}

WebRequestPtr Web::start(WebRequestPtr request, std::string postBody, std::vector<std::string> headers) {
    WebRequest& r = *request;
    const std::string scheme = schemeOf(r.url());
    const WebLimits lim = limits();
    if (scheme == "file") {
        if (r.method() == WebRequest::Method::Post) {
            engine_.log().error("Web request refused, a file address cannot take a post: " + forLog(r.url()));
            r.finish("A file address cannot take a post");
            return request;
        }
        fileQueue_.emplace_back(request, lim);
        return request;
    }
    if (scheme != "http" && scheme != "https") {
        engine_.log().error("Web request refused, only http, https and file addresses are allowed: " +
                            forLog(r.url()));
        r.finish(scheme.empty() ? "Malformed address: " + forLog(r.url())
                                : "Unsupported address scheme: " + scheme);
        return request;
    }
    if (!startCurl()) {
        r.finish("Web requests are unavailable");
        return request;
    }

    auto t = std::make_unique<Transfer>();
    t->request = request;
    t->limits = lim;
    t->postBody = std::move(postBody);
    t->easy.reset(curl_easy_init());
    CURL* e = t->easy.get();
    if (!e) {
        r.finish("Web request could not be created");
        return request;
    }
    // Addresses are often made by joining names ("Levels/My Pack.json"); what may not appear in a
    // web address is encoded here, once, so that such a request is made instead of refused.
    const std::string address = encodeAddress(r.url());
    curl_easy_setopt(e, CURLOPT_URL, address.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, lim.maxRedirects);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(std::ceil(lim.connectTimeoutSeconds * 1000)));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(std::ceil(lim.timeoutSeconds * 1000)));
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, lim.lowSpeedBytesPerSecond);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, lim.lowSpeedSeconds);
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(lim.maxBodyBytes));
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, lim.verifyTls ? 1L : 0L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, lim.verifyTls ? 2L : 0L);
    curl_easy_setopt(e, CURLOPT_USERAGENT, "Tessaro/" TESSARO_VERSION);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, t.get());
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    if (r.method() == WebRequest::Method::Post) {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->postBody.c_str());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->postBody.size()));
        // "Expect: 100-continue" would hold larger bodies back for a second with some servers.
        headers.emplace_back("Expect:");
        for (const auto& h : headers) {
            // curl_slist_append returns the list's head (the same one after the first line).
            curl_slist* head = curl_slist_append(t->headers.get(), h.c_str());
            if (!head) {
                r.finish("Web request could not be created");
                return request;
            }
            if (head != t->headers.get()) t->headers.reset(head);
        }
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers.get());
    }
    if (!lim.verifyTls) engine_.log().warning("TLS verification is off for " + forLog(r.url()));
    if (curl_multi_add_handle(multi_->handle, e) != CURLM_OK) {
        r.finish("Web request could not be started");
        return request;
    }
    transfers_.push_back(std::move(t));
    return request;
}

void Web::pump() {
    if (!fileQueue_.empty()) {
        auto queue = std::move(fileQueue_);
        fileQueue_.clear();
        for (auto& [r, l] : queue)
            if (!r->isDone()) readFileAddress(*r, l);
    }
    if (transfers_.empty()) return;

    int running = 0;
    curl_multi_perform(multi_->handle, &running);
    std::vector<std::pair<CURL*, CURLcode>> finished;
    int left = 0;
    while (CURLMsg* m = curl_multi_info_read(multi_->handle, &left))
        if (m->msg == CURLMSG_DONE) finished.emplace_back(m->easy_handle, m->data.result);
    for (const auto& done : finished) {
        CURL* easy = done.first;  // a plain variable: older compilers cannot capture structured bindings
        CURLcode code = done.second;
        auto it = std::find_if(transfers_.begin(), transfers_.end(),
                               [&](auto& t) { return t->easy.get() == easy; });
        if (it != transfers_.end() && !(*it)->request->isDone()) complete(**it, code);
    }
    // Finished and aborted transfers leave the multi handle.
    std::erase_if(transfers_, [&](const std::unique_ptr<Transfer>& t) {
        if (!t->request->isDone()) return false;
        curl_multi_remove_handle(multi_->handle, t->easy.get());
        return true;
    });
}

void Web::complete(Transfer& t, int curlCode) {
    WebRequest& r = *t.request;
    long status = 0;
    curl_easy_getinfo(t.easy.get(), CURLINFO_RESPONSE_CODE, &status);
    r.responseCode_ = status;
    const auto code = static_cast<CURLcode>(curlCode);
    if (code != CURLE_OK) {
        std::string why;
        if (t.overLimit || code == CURLE_FILESIZE_EXCEEDED)
            why = limitText(t.limits.maxBodyBytes);
        else if (t.errorBuffer[0])
            why = t.errorBuffer;
        else
            why = curl_easy_strerror(code);
        // A body that broke off is never handed out as if it were whole.
        r.body_.clear();
        r.finish(why);
        engine_.log().warning("Web request to " + forLog(r.url()) + " failed: " + why);
        return;
    }
    if (status >= 400) {
        r.finish(t.statusLine.empty() ? "HTTP error " + std::to_string(status) : t.statusLine);
        engine_.log().warning("Web request to " + forLog(r.url()) + " failed: " + r.error());
        return;
    }
    conclude(r, t.limits);
}

void Web::readFileAddress(WebRequest& r, const WebLimits& limits) {
    // "file:///abs/path" and "file://path" both name the path after the scheme's two slashes.
    const fs::path file(r.url().substr(std::strlen("file://")));
    std::error_code ec;
    auto fail = [&](const std::string& why) {
        r.finish(why);
        engine_.log().info("File request " + forLog(r.url()) + " failed: " + why);
    };
    if (!fs::is_regular_file(file, ec)) {
        fail((fs::exists(file, ec) ? "Not a file: " : "File not found: ") + file.string());
        return;
    }
    const auto size = fs::file_size(file, ec);
    if (!ec && size > limits.maxBodyBytes) {
        fail(limitText(limits.maxBodyBytes));
        return;
    }
    std::string data;
    if (!readFile(file, data)) {
        fail("Cannot read file: " + file.string());
        return;
    }
    if (data.size() > limits.maxBodyBytes) {  // grew while being read
        fail(limitText(limits.maxBodyBytes));
        return;
    }
    r.received_ = data.size();
    r.expected_ = static_cast<std::int64_t>(data.size());
    r.body_ = std::move(data);
    conclude(r, limits);
}

void Web::conclude(WebRequest& r, const WebLimits& limits) {
    if (r.kind() == WebRequest::Kind::Texture) {
        std::string why;
        const auto* data = reinterpret_cast<const std::uint8_t*>(r.body_.data());
        const std::span bytes(data, r.body_.size());
        // A picture over the size limit is refused from its header: a small file can name one of
        // gigabytes, which would stall the frame while it is decoded.
        if (auto header = ImageHeader::read(bytes))
            if (auto tooLarge = Texture::exceedsLimit(*header, limits.maxImage)) {
                r.finish("Image refused: " + *tooLarge +
                         " (settings web_max_image_width, web_max_image_height)");
                engine_.log().warning("Web request to " + forLog(r.url()) + " failed: " + r.error());
                return;
            }
        r.texture_ = Texture::fromBytes(bytes, &why, r.url(), limits.maxImage);
        if (!r.texture_) {
            r.finish("Cannot decode the image: " + why);
            engine_.log().warning("Web request to " + forLog(r.url()) + " failed: " + r.error());
            return;
        }
    }
    if (!r.saveTo_.empty()) {
        std::string why;
        if (!writeFileAtomically(r.saveTo_, r.body_, &why)) {
            r.finish("Cannot save " + r.saveTo_.string() + ": " + why);
            engine_.log().error("Web request to " + forLog(r.url()) + " could not be saved: " + why);
            return;
        }
    }
    r.finish({});
}

}  // namespace engine
