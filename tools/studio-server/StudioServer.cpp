#include "StudioServer.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unordered_map>

#include "BatchReader.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/RandomId.h"

namespace studio {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace {

std::string utcNow(bool milliseconds = false) {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    std::string out = buf;
    if (milliseconds) {
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
        std::snprintf(buf, sizeof buf, ".%03d", static_cast<int>(ms));
        out += buf;
    }
    return out + "Z";
}

/// An analytics key as the SDK accepts one: 20 upper-case letters and digits.
bool isApiKey(const std::string& key) {
    if (key.size() != 20) return false;
    for (const char c : key)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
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

const char* mimeType(const fs::path& file) {
    static const std::map<std::string, const char*> types = {
        {".html", "text/html"},      {".htm", "text/html"},         {".css", "text/css"},
        {".js", "text/javascript"},  {".txt", "text/plain"},        {".csv", "text/csv"},
        {".xml", "application/xml"}, {".json", "application/json"}, {".png", "image/png"},
        {".jpg", "image/jpeg"},      {".jpeg", "image/jpeg"},       {".gif", "image/gif"},
        {".svg", "image/svg+xml"},   {".webp", "image/webp"},       {".ico", "image/x-icon"},
        {".mp4", "video/mp4"},       {".webm", "video/webm"},       {".mp3", "audio/mpeg"},
        {".ogg", "audio/ogg"},       {".wav", "audio/wav"},         {".ttf", "font/ttf"},
        {".zip", "application/zip"}, {".pdf", "application/pdf"},   {".wasm", "application/wasm"},
    };
    const auto it = types.find(file.extension().string());
    return it == types.end() ? "application/octet-stream" : it->second;
}

bool hasControlBytes(std::string_view text) {
    for (const unsigned char c : text)
        if (c < 0x20 || c == 0x7f) return true;
    return false;
}

/// True when `path` is `root` or lies below it (both already free of symlinks and dots).
bool isInside(const fs::path& path, const fs::path& root) {
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p)
        if (p == path.end() || *p != *r) return false;
    return true;
}

/// The form's bytes with every byte outside printable ASCII written as %XX: for a URL-encoded
/// body, exactly what was received, and always valid text.
std::string percentEncoded(const std::string& bytes) {
    std::string out;
    char hex[4];
    for (const unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7f) {
            out.push_back(static_cast<char>(c));
        } else {
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

/// What a Range header asks of a file of `size` bytes.
struct ByteRange {
    bool unsatisfiable = false;  // 416: no range of it starts inside the file
    bool partial = false;        // 206 with [first, first + length)
    std::uint64_t first = 0, length = 0;
};

/// One range is served as asked, its last byte cut to the end of the file. Several ranges are
/// answered with the whole file, which a client must accept in place of parts.
ByteRange satisfiableRange(const httplib::Ranges& ranges, std::uint64_t size) {
    ByteRange out;
    bool any = false;
    for (const auto& [from, to] : ranges) {
        if (from >= 0 && static_cast<std::uint64_t>(from) < size) any = true;  // "N-" or "N-M"
        if (from < 0 && to > 0 && size > 0) any = true;                        // "-N", N > 0
    }
    if (!any) {
        out.unsatisfiable = true;
        return out;
    }
    if (ranges.size() != 1) return out;
    const auto [from, to] = ranges.front();
    if (from < 0) {  // the last `to` bytes
        const auto n = std::min<std::uint64_t>(static_cast<std::uint64_t>(to), size);
        out.first = size - n;
        out.length = n;
    } else {
        out.first = static_cast<std::uint64_t>(from);
        const std::uint64_t last =
            to < 0 ? size - 1 : std::min<std::uint64_t>(static_cast<std::uint64_t>(to), size - 1);
        out.length = last - out.first + 1;
    }
    out.partial = true;
    return out;
}

/// A body within the limit is gathered whole before a worker takes it.
GuardOptions gatheringBodiesUpTo(GuardOptions guard, std::size_t maxBody) {
    guard.gatherBytes = maxBody;
    return guard;
}

void answer(httplib::Response& res, int status, const std::string& text) {
    res.status = status;
    res.set_content(text, "text/plain");
}

}  // namespace

std::string StudioServer::escapeForLog(std::string_view text) {
    std::string out;
    char hex[5];
    for (const unsigned char c : text) {
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            out.push_back(static_cast<char>(c));
        } else {
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    return out;
}

StudioServer::StudioServer(StudioServerOptions options)
    : options_(std::move(options)), server_(gatheringBodiesUpTo(options_.guard, options_.maxBodyBytes)) {
    server_.set_payload_max_length(options_.maxBodyBytes);
    server_.setEventLog([this](const std::string& line) { log(line); });
    // Only the two kinds of post take a body; any other request is answered once its head is in.
    server_.setGatherBody([](std::string_view method, std::string_view path) {
        return method == "POST" && (path == kFeedbackPath || path == kAnalyticsPath);
    });

    // Refusals that need no body are given before one is read: to a client that asked for
    // "100 Continue" (which it then does not get), and to every other one.
    server_.set_expect_100_continue_handler([this](const httplib::Request& req, httplib::Response& res) {
        const Refusal r = refuseEarly(req);
        if (r.status == 0) return 100;
        answer(res, r.status, r.text);
        return r.status;
    });
    server_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        const Refusal r = refuseEarly(req);
        if (r.status == 0) return httplib::Server::HandlerResponse::Unhandled;
        answer(res, r.status, r.text);
        return httplib::Server::HandlerResponse::Handled;
    });
    // A fault inside a handler is logged; the client gets a plain 500, never the exception's text.
    server_.set_exception_handler(
        [this](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
            std::string what = "unknown exception";
            try {
                if (ep) std::rethrow_exception(ep);
            } catch (const std::exception& e) {
                what = e.what();
            } catch (...) {
            }
            log("error in " + escapeForLog(req.method + " " + req.path) + ": " + escapeForLog(what));
            answer(res, 500, "the server could not handle the request\n");
        });

    server_.Post(kFeedbackPath, [this](const httplib::Request& req, httplib::Response& res,
                                       const httplib::ContentReader& reader) {
        std::string body;
        if (readBody(req, res, reader, body)) storeFeedback(body, res);
    });
    server_.Post(kAnalyticsPath, [this](const httplib::Request& req, httplib::Response& res,
                                        const httplib::ContentReader& reader) {
        std::string body;
        if (!readBody(req, res, reader, body)) return;
        if (options_.store)
            storeBatchInDatabase(req, body, res);
        else
            storeBatch(body, res);
    });
    server_.Get("/health", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("ok\n", "text/plain");
    });
    if (options_.store) {
        console_ = std::make_unique<Console>(*options_.store, options_.consoleToken, options_.solutions);
        console_->attach(server_);
    }
    server_.Get(".*",
                [this](const httplib::Request& req, httplib::Response& res) { serveContent(req, res); });

    if (options_.logRequests)
        server_.setRequestLog([this](const httplib::Request& req, const httplib::Response& res) {
            log(escapeForLog(req.method) + " " + escapeForLog(req.path) + " " + std::to_string(res.status));
        });
}

StudioServer::Refusal StudioServer::refuseEarly(const httplib::Request& req) const {
    // The decoded path: a NUL would cut the file name short while the extension still named
    // another type ("/index.html%00.png"), and a line break would forge log lines.
    if (hasControlBytes(req.path)) return {400, "a path may not hold control characters\n"};
    if (req.method == "GET" || req.method == "HEAD") return {};
    if (req.method != "POST") return {405, "only GET, HEAD and POST are served\n"};
    if (req.path != kFeedbackPath && req.path != kAnalyticsPath) return {404, "nothing takes posts here\n"};
    if (req.has_header("Content-Length")) {
        const std::string length = req.get_header_value("Content-Length");
        char* end = nullptr;
        errno = 0;
        const unsigned long long n = std::strtoull(length.c_str(), &end, 10);
        if (length.empty() || *end != '\0' || errno == ERANGE || length[0] == '-')
            return {400, "the Content-Length is not a number\n"};
        if (n > options_.maxBodyBytes)
            return {413, "the body is larger than the limit of " + std::to_string(options_.maxBodyBytes) +
                             " bytes\n"};
    }
    return {};
}

bool StudioServer::readBody(const httplib::Request& req, httplib::Response& res,
                            const httplib::ContentReader& reader, std::string& body) const {
    if (req.is_multipart_form_data()) {
        answer(res, 415, "send the form URL-encoded (application/x-www-form-urlencoded)\n");
        return false;
    }
    // Counted as it streams in, chunked or not: past the limit the reading stops and nothing is
    // kept.
    bool over = false;
    const bool read = reader([&](const char* data, size_t n) {
        if (body.size() + n > options_.maxBodyBytes) {
            over = true;
            return false;
        }
        body.append(data, n);
        return true;
    });
    if (over || res.status == 413) {
        body.clear();
        answer(res, 413,
               "the body is larger than the limit of " + std::to_string(options_.maxBodyBytes) + " bytes\n");
        return false;
    }
    if (!read) {
        answer(res, 400, "the body could not be read\n");
        return false;
    }
    return true;
}

void StudioServer::serveContent(const httplib::Request& req, httplib::Response& res) const {
    // The path is resolved with every symlink and dot, then served only when it is still inside
    // the content folder it was looked up in; the folders are tried in order.
    std::string rel = req.path;
    if (rel.empty() || rel[0] != '/') {
        answer(res, 400, "a path starts with /\n");
        return;
    }
    if (rel.back() == '/') rel += "index.html";
    const fs::path relative(rel.substr(1));
    for (const fs::path& root : contentRoots_) {
        std::error_code ec;
        const fs::path file = fs::canonical(root / relative, ec);
        if (ec || !isInside(file, root) || !fs::is_regular_file(file, ec)) continue;
        auto in = std::make_shared<std::ifstream>(file, std::ios::binary);
        const auto size = fs::file_size(file, ec);
        if (!*in || ec) continue;
        // The library would apply the ranges after this handler without holding them to the
        // file's size (a first byte past the end underflows the length), so they are answered
        // here and taken off the request, which the library owns and does not share.
        std::uint64_t first = 0, length = size;
        if (!req.ranges.empty()) {
            const ByteRange range = satisfiableRange(req.ranges, size);
            const_cast<httplib::Request&>(req).ranges.clear();
            if (range.unsatisfiable) {
                res.status = 416;
                res.set_header("Content-Range", "bytes */" + std::to_string(size));
                return;
            }
            if (range.partial) {
                first = range.first;
                length = range.length;
                res.status = 206;
                res.set_header("Content-Range", "bytes " + std::to_string(first) + "-" +
                                                    std::to_string(first + length - 1) + "/" +
                                                    std::to_string(size));
            }
        }
        res.set_content_provider(static_cast<size_t>(length), mimeType(file),
                                 [in, first](size_t offset, size_t wanted, httplib::DataSink& sink) {
                                     char buf[65536];
                                     in->clear();
                                     in->seekg(static_cast<std::streamoff>(first + offset));
                                     in->read(buf,
                                              static_cast<std::streamsize>(std::min(wanted, sizeof buf)));
                                     const auto got = in->gcount();
                                     if (got <= 0) return false;
                                     return sink.write(buf, static_cast<size_t>(got));
                                 });
        return;
    }
    answer(res, 404, "not found\n");
}

void StudioServer::storeFeedback(const std::string& body, httplib::Response& res) {
    // The fields are counted before anything is parsed, so that a body of many tiny fields costs
    // one pass over its bytes.
    const size_t fieldCount = static_cast<size_t>(std::count(body.begin(), body.end(), '&')) + 1;
    if (fieldCount > options_.maxFormFields) {
        answer(res, 413, "the form has more than " + std::to_string(options_.maxFormFields) + " fields\n");
        return;
    }
    std::vector<std::pair<std::string, std::string>> params;
    params.reserve(fieldCount);
    for (size_t start = 0; start <= body.size();) {
        size_t end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        const std::string_view field(body.data() + start, end - start);
        if (!field.empty() && field.front() != '=') {  // a field without a name is dropped
            const size_t eq = field.find('=');
            const std::string_view key = field.substr(0, eq);
            const std::string_view value =
                eq == std::string_view::npos ? std::string_view() : field.substr(eq + 1);
            params.emplace_back(httplib::detail::decode_url(std::string(key), true),
                                httplib::detail::decode_url(std::string(value), true));
        }
        start = end + 1;
    }
    // Each name's values in order of arrival, names in order of first arrival (one pass, with an
    // index by name).
    std::vector<std::pair<std::string, std::vector<std::string>>> byName;
    std::unordered_map<std::string_view, size_t> index;
    byName.reserve(params.size());
    for (auto& [key, value] : params) {
        const auto [it, added] = index.try_emplace(key, byName.size());
        if (added) byName.push_back({key, {}});
        byName[it->second].second.push_back(std::move(value));
    }
    const auto valueOf = [&](std::string_view name) -> const std::vector<std::string>* {
        const auto it = index.find(name);
        return it == index.end() ? nullptr : &byName[it->second].second;
    };
    const auto* message = valueOf("message");
    if (!message) {
        answer(res, 400, "the form needs a message field\n");
        return;
    }
    // The server's own fields come first and cannot be set by the form: the client's other fields
    // go under "fields" (a name sent more than once keeps every value, in order).
    ordered_json doc;
    doc["received"] = utcNow();
    doc["message"] = message->front();
    const auto* mail = valueOf("mail");
    doc["mail"] = mail ? mail->front() : std::string();
    ordered_json fields = ordered_json::object();
    // The names are already distinct: appended to the object's list as they are, without the
    // search for an equal name that each insertion would otherwise make.
    auto& list = static_cast<ordered_json::object_t::Container&>(fields.get_ref<ordered_json::object_t&>());
    for (auto& [name, values] : byName) {
        if (name == "message" || name == "mail") continue;
        if (values.size() == 1)
            list.emplace_back(name, std::move(values.front()));
        else
            list.emplace_back(name, ordered_json(std::move(values)));
    }
    if (options_.store) {
        storeFeedbackInDatabase(message->front(), doc["mail"].get<std::string>(),
                                fields.dump(-1, ' ', false, ordered_json::error_handler_t::replace), res);
        return;
    }
    if (!fields.empty()) doc["fields"] = std::move(fields);

    // Text that is not UTF-8 cannot go into JSON as it is: it is kept readable with replacement
    // characters, and the body as received goes beside it, so that nothing is lost.
    std::string text;
    try {
        text = doc.dump(2);
    } catch (const nlohmann::json::exception&) {
        doc["body"] = percentEncoded(body);
        text = doc.dump(2, ' ', false, ordered_json::error_handler_t::replace);
    }
    std::string name;
    if (store("feedback", ".json", text + "\n", &name, res)) res.set_content("OK\n", "text/plain");
}

void StudioServer::storeBatch(const std::string& body, httplib::Response& res) {
    const std::string ext = batchExtension(body);
    if (ext.empty()) {
        answer(res, 400, "a batch is a JSON document or JSON lines\n");
        return;
    }
    std::string name;
    if (store("analytics", ext, body, &name, res))
        res.set_content("{\"stored\":\"" + name + "\"}\n", "application/json");
}

void StudioServer::storeFeedbackInDatabase(const std::string& message, const std::string& mail,
                                           const std::string& fields, httplib::Response& res) {
    // Text that is not UTF-8 is kept readable, with replacement characters.
    auto utf8 = [](const std::string& text) {
        return ordered_json(text).dump(-1, ' ', false, ordered_json::error_handler_t::replace);
    };
    FeedbackRow row{engine::randomUuid(), utcNow(true), ordered_json::parse(utf8(message)).get<std::string>(),
                    ordered_json::parse(utf8(mail)).get<std::string>(), fields};
    std::string why;
    if (!options_.store->addFeedback(row, nullptr, &why)) {
        log("cannot store a feedback post: " + escapeForLog(why));
        answer(res, 500, "cannot store the feedback item\n");
        return;
    }
    res.set_content("OK\n", "text/plain");
}

void StudioServer::storeBatchInDatabase(const httplib::Request& req, const std::string& body,
                                        httplib::Response& res) {
    if (!isApiKey(req.get_header_value("X-Api-Key"))) {
        answer(res, 401, "an analytics batch needs its API key in X-Api-Key\n");
        return;
    }
    const std::string received = utcNow(true);
    BatchReader::Batch batch = BatchReader::read(body, received.substr(0, 10));
    if (!batch.ok) {
        answer(res, 400, batch.error + "\n");
        return;
    }
    const IngestResult stored = options_.store->addEvents(batch.events, received);
    if (!stored.ok) {
        log("cannot store an analytics batch: " + escapeForLog(stored.error));
        answer(res, 503, "the batch could not be stored; send it again\n");
        return;
    }
    // Acknowledged: every event of the batch is in the database now (those sent before included).
    ordered_json reply = {
        {"acknowledged", batch.events.size()}, {"new", stored.fresh}, {"refused", batch.refused}};
    res.set_content(reply.dump() + "\n", "application/json");
}

int StudioServer::bind(std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return -1;
    };
    std::error_code ec;
    if (!fs::is_directory(options_.content, ec))
        return fail("content folder not found: " + options_.content.string());
    contentRoots_ = {fs::canonical(options_.content, ec)};
    if (ec) return fail("cannot resolve the content folder " + options_.content.string());
    for (const auto& more : options_.moreContent) {
        fs::path root = fs::canonical(more, ec);
        if (ec || !fs::is_directory(root, ec))
            std::cerr << "studio-server: content folder " << more.string()
                      << " not found; serving without it\n";
        else
            contentRoots_.push_back(std::move(root));
    }
    if (!options_.store) {  // with a database, nothing is written to the inbox
        fs::create_directories(options_.inbox / "feedback", ec);
        fs::create_directories(options_.inbox / "analytics", ec);
        if (!fs::is_directory(options_.inbox / "analytics", ec))
            return fail("cannot create the inbox folder " + options_.inbox.string());
        // Items half-written when a run was killed are swept before the inbox is measured.
        if (int n = engine::removeStaleTemporariesBelow(options_.inbox))
            std::cerr << "studio-server: removed " << n << " temporary file" << (n == 1 ? "" : "s")
                      << " left in the inbox by interrupted writes\n";
        inboxBytes_ = measureInbox();
    }
    int why = 0;
    const int port = server_.bindLoopback(options_.port, &why);
    if (port >= 0) return port;
    const std::string where =
        options_.port == 0 ? std::string("127.0.0.1") : "127.0.0.1:" + std::to_string(options_.port);
    if (why == EADDRINUSE)
        return fail("cannot listen on " + where + ": port " + std::to_string(options_.port) +
                    " is taken (another server listens there)");
    return fail("cannot listen on " + where + (why ? ": " + std::string(std::strerror(why)) : std::string()));
}

bool StudioServer::run() {
    const bool served = server_.listen_after_bind();
    server_.drain();  // no handler runs once this object's members start to go
    return served;
}

std::uint64_t StudioServer::measureInbox() const {
    std::uint64_t total = 0;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(options_.inbox, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code sizeError;
        if (it->is_regular_file(sizeError)) {
            const auto size = it->file_size(sizeError);
            if (!sizeError) total += size;
        }
    }
    return total;
}

bool StudioServer::store(const std::string& kind, const std::string& extension, const std::string& bytes,
                         std::string* name, httplib::Response& res) {
    std::lock_guard lock(storeMutex_);
    // Files may have been taken out of the inbox since it was measured: measure again before
    // refusing.
    if (inboxBytes_ + bytes.size() > options_.inboxQuotaBytes) inboxBytes_ = measureInbox();
    if (inboxBytes_ + bytes.size() > options_.inboxQuotaBytes) {
        log("inbox full: " + std::to_string(inboxBytes_) + " of " + std::to_string(options_.inboxQuotaBytes) +
            " bytes used; refused a " + kind + " item of " + std::to_string(bytes.size()) + " bytes");
        answer(res, 507,
               "the inbox is full (" + std::to_string(inboxBytes_) + " of " +
                   std::to_string(options_.inboxQuotaBytes) + " bytes used); nothing was stored\n");
        return false;
    }
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    char seq[16];
    std::snprintf(seq, sizeof seq, "%06u", ++sequence_);
    *name = kind + "/" + std::to_string(ms) + "-" + seq + extension;
    std::string why;
    if (!engine::writeFileAtomically(options_.inbox / *name, bytes, &why)) {
        log("cannot store " + *name + ": " + escapeForLog(why));
        answer(res, 500, "cannot store the " + kind + " item\n");
        return false;
    }
    inboxBytes_ += bytes.size();
    return true;
}

void StudioServer::log(const std::string& line) {
    std::lock_guard lock(logMutex_);
    std::cout << line << std::endl;
}

}  // namespace studio
