// The studio dev server program, started on a free port of 127.0.0.1: it serves its content
// folder (and nothing outside it, symlinks included), stores feedback posts and analytics batches
// one file each within a quota, listens on the loopback address only, stops cleanly on SIGTERM,
// and holds out against hostile clients: chunked and over-limit uploads, slow clients, control
// bytes in paths, server fields in forms, text that is not UTF-8.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "LocalServers.h"
#include "engine/core/AtomicFile.h"
#include "support/TestEngine.h"

extern char** environ;

using namespace engine;
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

/// The server program with its own arguments; everything it prints is collected.
class StudioServerProcess {
  public:
    /// On a free port (`onPort` 0) or on the one given; `withErrors` collects what it prints on
    /// stderr too.
    StudioServerProcess(const fs::path& content, const fs::path& inbox, std::vector<std::string> extra = {},
                        int onPort = 0, bool withErrors = false) {
        const std::string bin = std::string(TESSARO_BINARY_DIR) + "/tools/studio-server/studio-server";
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        if (withErrors) posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
        std::vector<std::string> args = {
            bin, "--content", content.string(), "--inbox", inbox.string(), "--port", std::to_string(onPort)};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, bin.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        out_ = fds[0];
        reader_ = std::thread([this] {
            char buf[4096];
            ssize_t n;
            while ((n = ::read(out_, buf, sizeof buf)) > 0) {
                std::lock_guard lock(mutex_);
                output_.append(buf, static_cast<size_t>(n));
            }
            ended_ = true;
        });
        // The first line names the port; wait for it (or for the program's end) however long a loaded
        // machine takes to start it.
        while (pid_ > 0) {
            const bool over = ended_;  // read before the output, so that a last line is not missed
            {
                std::lock_guard lock(mutex_);
                if (const auto end = output_.find('\n'); end != std::string::npos)
                    firstLine = output_.substr(0, end);
            }
            if (!firstLine.empty() || over) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        const auto at = firstLine.find("listening on http://127.0.0.1:");
        if (at != std::string::npos) port = std::atoi(firstLine.c_str() + at + 30);
    }
    ~StudioServerProcess() {
        if (pid_ > 0 && exitCode < 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (reader_.joinable()) reader_.join();
        if (out_ >= 0) ::close(out_);
    }
    /// SIGTERM, then waits (at most 5 s) for it to end; the exit code, or -1 when it did not.
    int terminate() {
        ::kill(pid_, SIGTERM);
        for (int i = 0; i < 500; ++i) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_)
                return exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }
    std::string output() {
        std::lock_guard lock(mutex_);
        return output_;
    }
    /// Waits (at most 5 s) until the output holds `text`.
    bool waitForOutput(const std::string& text) {
        for (int i = 0; i < 500; ++i) {
            if (output().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    int port = 0;
    int exitCode = -1;
    std::string firstLine;

  private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::thread reader_;
    std::atomic<bool> ended_{false};
    std::mutex mutex_;
    std::string output_;
};

/// A raw connection to 127.0.0.1, for requests no client library would send.
class Socket {
  public:
    explicit Socket(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(port));
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        timeval tv{5, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    }
    ~Socket() {
        if (fd_ >= 0) ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    bool connected() const { return connected_; }
    int fd() const { return fd_; }
    bool send(const std::string& bytes) const {
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    /// True when the server has answered or closed (something to read, or the end).
    bool readable(int ms = 0) const {
        pollfd p{fd_, POLLIN, 0};
        return ::poll(&p, 1, ms) > 0;
    }
    /// Everything until the server closes, at most `ms` milliseconds.
    std::string readAll(int ms = 5000) const {
        std::string out;
        char buf[4096];
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            if (!readable(20)) continue;
            const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n <= 0) break;
            out.append(buf, static_cast<size_t>(n));
        }
        return out;
    }

  private:
    int fd_ = -1;
    bool connected_ = false;
};

std::vector<fs::path> filesIn(const fs::path& dir) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) out.push_back(e.path());
    return out;
}

json onlyFeedback(const fs::path& inbox) {
    const auto stored = filesIn(inbox / "feedback");
    EXPECT_EQ(stored.size(), 1u);
    if (stored.size() != 1) return {};
    std::string text;
    EXPECT_TRUE(readFile(stored[0], text));
    return json::parse(text, nullptr, false);
}

/// True when /proc/net/tcp shows a listening socket on 127.0.0.1:port and none on another address.
bool listensOnLoopbackOnly(int port) {
    std::ifstream in("/proc/net/tcp");
    std::string line;
    char portHex[8];
    std::snprintf(portHex, sizeof portHex, "%04X", port);
    bool loopback = false, other = false;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::string slot, local, remote, state;
        ls >> slot >> local >> remote >> state;
        if (state != "0A" || local.size() < 13 || local.substr(9) != portHex) continue;  // 0A: listening
        (local.substr(0, 8) == "0100007F" ? loopback : other) = true;
    }
    return loopback && !other;
}

const char* kFeedbackHead =
    "POST /vexel/pp_feedback.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
    "Content-Type: application/x-www-form-urlencoded\r\n";

}  // namespace

TEST(StudioServer, ServesContentAndStoresPosts) {
    testing_support::TempDir dir;
    const fs::path content = dir.path() / "content", inbox = dir.path() / "inbox";
    ASSERT_TRUE(writeFileAtomically(content / "versionInfo" / "Tessaro_Android.txt", "3\n"));
    ASSERT_TRUE(writeFileAtomically(dir.path() / "secret.txt", "outside"));
    StudioServerProcess server(content, inbox);
    ASSERT_GT(server.port, 0) << "first line: " << server.firstLine;
    EXPECT_TRUE(listensOnLoopbackOnly(server.port));

    {  // the clients go before the server is stopped, so that it does not wait for idle connections
        testing_support::TestEngine t;
        Web& web = t->require<Web>();
        auto version = web.get(server.url("/versionInfo/Tessaro_Android.txt"));
        auto outside = web.get(server.url("/../secret.txt"));
        auto missing = web.get(server.url("/nothing.xml"));
        WebForm form;
        form.addField("message", "It crashed\n\n\nApp Name - Tessaro");
        form.addField("mail", "support@example.com");
        auto feedback = web.post(server.url("/vexel/pp_feedback.php"), form);
        for (auto* r : {&version, &outside, &missing, &feedback})
            ASSERT_TRUE(web_test::runUntilDone(*t, **r));

        EXPECT_EQ(version->error(), "");
        EXPECT_EQ(version->text(), "3\n");
        EXPECT_NE(outside->error(), "");
        EXPECT_EQ(outside->text().find("outside"), std::string::npos);
        EXPECT_EQ(missing->responseCode(), 404);
        EXPECT_EQ(feedback->error(), "");

        const json doc = onlyFeedback(inbox);
        EXPECT_EQ(doc["message"], "It crashed\n\n\nApp Name - Tessaro");
        EXPECT_EQ(doc["mail"], "support@example.com");
        EXPECT_FALSE(doc.contains("body")) << "valid text needs no copy of the body";

        // Analytics batches: JSON documents or JSON lines are kept byte for byte; anything else is refused.
        httplib::Client client("127.0.0.1", server.port);
        struct Batch {
            std::string body;
            int status;
        };
        for (const Batch& b :
             {Batch{R"([{"event":"Level Started","Action":"1"}])", 200},
              Batch{"{\"event\":\"a\"}\n{\"event\":\"b\"}\n", 200}, Batch{"not json", 400}, Batch{"", 400}}) {
            auto res = client.Post("/analytics/batch", b.body, "application/json");
            ASSERT_TRUE(res) << b.body;
            EXPECT_EQ(res->status, b.status) << b.body;
        }
        const auto batches = filesIn(inbox / "analytics");
        ASSERT_EQ(batches.size(), 2u);
        std::vector<std::string> bodies;
        std::string text;
        for (const auto& f : batches) {
            ASSERT_TRUE(readFile(f, text));
            bodies.push_back(text);
        }
        std::sort(bodies.begin(), bodies.end());
        EXPECT_EQ(bodies, (std::vector<std::string>{R"([{"event":"Level Started","Action":"1"}])",
                                                    "{\"event\":\"a\"}\n{\"event\":\"b\"}\n"}));
    }
    EXPECT_EQ(server.terminate(), 0);
}

TEST(StudioServer, AMissingContentFolderIsAClearError) {
    testing_support::TempDir dir;
    StudioServerProcess server(dir.path() / "no-such-folder", dir.path() / "inbox");
    EXPECT_EQ(server.port, 0);
    EXPECT_EQ(server.terminate(), 2);
}

// A second server on a port that one already listens on does not start beside it (both would take
// connections): it says which port is taken and ends with an error.
TEST(StudioServer, ASecondServerOnATakenPortRefusesToStart) {
    testing_support::TempDir dir;
    StudioServerProcess first(dir.path(), dir.path() / "inbox");
    ASSERT_GT(first.port, 0) << first.firstLine;
    StudioServerProcess second(dir.path(), dir.path() / "inbox2", {}, first.port, /*withErrors=*/true);
    EXPECT_EQ(second.port, 0) << second.output();
    EXPECT_EQ(second.terminate(), 2);
    EXPECT_NE(second.output().find("port " + std::to_string(first.port) + " is taken"), std::string::npos)
        << second.output();
    httplib::Client client("127.0.0.1", first.port);
    auto health = client.Get("/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
}

// A Range is held to the file's size: one that starts past the end is answered 416 with the size,
// a last byte past the end is cut to the end, and several ranges get the whole file.
TEST(StudioServer, RangesAreHeldToTheFileSize) {
    testing_support::TempDir dir;
    ASSERT_TRUE(writeFileAtomically(dir.path() / "ten.txt", "0123456789"));
    ASSERT_TRUE(writeFileAtomically(dir.path() / "empty.txt", ""));
    StudioServerProcess server(dir.path(), dir.path() / "inbox");
    ASSERT_GT(server.port, 0) << server.firstLine;
    struct Case {
        const char* file;
        const char* range;
        int status;
        const char* contentRange;  // "" when there is none
        const char* body;
    };
    const Case cases[] = {
        {"/ten.txt", "bytes=99999999-", 416, "bytes */10", ""},
        {"/ten.txt", "bytes=10-", 416, "bytes */10", ""},
        {"/ten.txt", "bytes=10-20", 416, "bytes */10", ""},
        {"/ten.txt", "bytes=-0", 416, "bytes */10", ""},
        {"/empty.txt", "bytes=0-", 416, "bytes */0", ""},
        {"/ten.txt", "bytes=2-4", 206, "bytes 2-4/10", "234"},
        {"/ten.txt", "bytes=9-", 206, "bytes 9-9/10", "9"},
        {"/ten.txt", "bytes=5-99999", 206, "bytes 5-9/10", "56789"},
        {"/ten.txt", "bytes=-3", 206, "bytes 7-9/10", "789"},
        {"/ten.txt", "bytes=-30", 206, "bytes 0-9/10", "0123456789"},
        {"/ten.txt", "bytes=0-0,5-6", 200, "", "0123456789"},
        {"/ten.txt", "bytes=50-60,1-2", 200, "", "0123456789"},
    };
    httplib::Client client("127.0.0.1", server.port);
    for (const Case& c : cases) {
        auto res = client.Get(c.file, {{"Range", c.range}});
        ASSERT_TRUE(res) << c.range;
        EXPECT_EQ(res->status, c.status) << c.range;
        EXPECT_EQ(res->get_header_value("Content-Range"), c.contentRange) << c.range;
        EXPECT_EQ(res->body, c.body) << c.range;
        EXPECT_EQ(res->get_header_value("Content-Length"), std::to_string(std::string(c.body).size()))
            << c.range;
    }
}

// A path is resolved with its symlinks before it is served: nothing outside the content folders
// comes out, whatever the path or the links say; a NUL or other control byte is refused.
TEST(StudioServer, ContentStaysInsideItsFolder) {
    testing_support::TempDir dir;
    const fs::path content = dir.path() / "content", inbox = dir.path() / "inbox";
    ASSERT_TRUE(writeFileAtomically(content / "inside.txt", "inside"));
    ASSERT_TRUE(writeFileAtomically(content / "index.html", "<html>home</html>"));
    ASSERT_TRUE(writeFileAtomically(content / "sub" / "index.html", "<html>sub</html>"));
    ASSERT_TRUE(writeFileAtomically(dir.path() / "secret.txt", "outside"));
    ASSERT_TRUE(writeFileAtomically(dir.path() / "private" / "secret.txt", "outside"));
    fs::create_symlink("inside.txt", content / "link-inside.txt");
    fs::create_symlink("../secret.txt", content / "link-out.txt");
    fs::create_symlink(dir.path() / "private", content / "dir-out");
    fs::create_symlink(dir.path() / "secret.txt", content / "sub" / "absolute-out.txt");
    // A second content folder is searched after the first, with the same rule.
    const fs::path more = dir.path() / "more";
    ASSERT_TRUE(writeFileAtomically(more / "bundle.txt", "from the second folder"));
    ASSERT_TRUE(writeFileAtomically(more / "inside.txt", "hidden by the first folder"));
    fs::create_symlink("../secret.txt", more / "second-out.txt");
    StudioServerProcess server(content, inbox, {"--content", more.string()});
    ASSERT_GT(server.port, 0) << server.firstLine;

    struct Case {
        const char* path;
        int status;
        const char* body;  // the body, or "" when refused
        const char* type;  // the content type when served
    };
    const Case cases[] = {
        {"/inside.txt", 200, "inside", "text/plain"},
        {"/link-inside.txt", 200, "inside", "text/plain"},
        {"/index.html", 200, "<html>home</html>", "text/html"},
        {"/", 200, "<html>home</html>", "text/html"},
        {"/sub/", 200, "<html>sub</html>", "text/html"},
        {"/link-out.txt", 404, "", ""},
        {"/dir-out/secret.txt", 404, "", ""},
        {"/sub/absolute-out.txt", 404, "", ""},
        {"/../secret.txt", 404, "", ""},
        {"/sub/../../secret.txt", 404, "", ""},
        {"/%2e%2e/secret.txt", 404, "", ""},
        {"/index.html%00.png", 400, "", ""},
        {"/inside.txt%0a", 400, "", ""},
        {"/nothing.xml", 404, "", ""},
        {"/bundle.txt", 200, "from the second folder", "text/plain"},
        {"/second-out.txt", 404, "", ""},
    };
    httplib::Client client("127.0.0.1", server.port);
    const std::string absolute = "/" + (dir.path() / "secret.txt").string();  // "//tmp/.../secret.txt"
    std::vector<Case> all(std::begin(cases), std::end(cases));
    all.push_back({absolute.c_str(), 404, "", ""});
    for (const Case& c : all) {
        auto res = client.Get(c.path);
        ASSERT_TRUE(res) << c.path;
        EXPECT_EQ(res->status, c.status) << c.path;
        EXPECT_EQ(res->body.find("outside"), std::string::npos) << c.path;
        if (c.status == 200) {
            EXPECT_EQ(res->body, c.body) << c.path;
            EXPECT_EQ(res->get_header_value("Content-Type"), c.type) << c.path;
        } else {
            EXPECT_EQ(res->body.find("<html>"), std::string::npos) << c.path;
            EXPECT_NE(res->get_header_value("Content-Type"), "image/png") << c.path;
        }
    }
}

// A line break in a path cannot forge a log line: every request is one escaped line.
TEST(StudioServer, LogLinesCannotBeForged) {
    testing_support::TempDir dir;
    StudioServerProcess server(dir.path(), dir.path() / "inbox");
    ASSERT_GT(server.port, 0) << server.firstLine;
    httplib::Client client("127.0.0.1", server.port);
    auto res = client.Get("/a%0aGET%20/forged%20200");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 400);
    ASSERT_TRUE(server.waitForOutput("GET /a\\x0aGET /forged 200 400\n")) << server.output();
    EXPECT_EQ(server.output().find("\nGET /forged 200"), std::string::npos) << server.output();
}

// Feedback is kept as it came: the server's own fields are not the client's to set, and text that
// is not UTF-8 is stored (with the body as received beside it), never answered with a 500.
TEST(StudioServer, FeedbackIsStoredAsReceived) {
    testing_support::TempDir dir;
    const fs::path inbox = dir.path() / "inbox";
    StudioServerProcess server(dir.path(), inbox);
    ASSERT_GT(server.port, 0) << server.firstLine;
    httplib::Client client("127.0.0.1", server.port);

    const std::string body =
        "message=%FF%FEbroken+text&mail=a%40b.c&received=1999-01-01&received=again&os=Linux";
    auto res = client.Post("/vexel/pp_feedback.php", body, "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body, "OK\n");
    EXPECT_FALSE(res->has_header("EXCEPTION_WHAT"));
    const json doc = onlyFeedback(inbox);
    ASSERT_TRUE(doc.is_object());
    const std::string received = doc.value("received", "");
    EXPECT_EQ(received.size(), 20u) << received;  // 2024-01-31T12:00:00Z: the server's clock
    EXPECT_NE(received, "1999-01-01");
    EXPECT_EQ(doc["fields"]["received"], json::array({"1999-01-01", "again"}));
    EXPECT_EQ(doc["fields"]["os"], "Linux");
    EXPECT_EQ(doc["mail"], "a@b.c");
    EXPECT_EQ(doc["message"],
              "\xEF\xBF\xBD\xEF\xBF\xBD"
              "broken text")
        << "readable, with replacement characters";
    EXPECT_EQ(doc["body"], body) << "the bytes as received";

    // Bodies as no client library sends them: raw bytes outside ASCII, and a multipart form.
    const std::string raw = std::string("message=") + "\xC3\x28 raw";
    res = client.Post("/vexel/pp_feedback.php", raw, "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    httplib::MultipartFormDataItems items = {{"message", "hello", "", ""}};
    res = client.Post("/vexel/pp_feedback.php", items);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 415);
    EXPECT_EQ(filesIn(inbox / "feedback").size(), 2u);
}

// A form's fields are counted before it is parsed: past the bound it is refused with nothing
// stored; within it every field is kept, names in the order they came, values of a repeated name
// in order.
TEST(StudioServer, FeedbackFormsHaveABoundedFieldCount) {
    testing_support::TempDir dir;
    const fs::path inbox = dir.path() / "inbox";
    StudioServerProcess server(dir.path(), inbox, {"--max-form-fields", "40"});
    ASSERT_GT(server.port, 0) << server.firstLine;
    httplib::Client client("127.0.0.1", server.port);
    auto form = [](int fields) {
        std::string body = "message=hi";
        for (int i = 1; i < fields; ++i) body += "&f" + std::to_string(fields - i) + "=" + std::to_string(i);
        return body;
    };
    struct Case {
        std::string body;
        int status;
    };
    const Case cases[] = {{form(41), 413}, {form(100000), 413}, {form(40), 200}};
    for (const Case& c : cases) {
        auto res = client.Post("/vexel/pp_feedback.php", c.body, "application/x-www-form-urlencoded");
        ASSERT_TRUE(res) << c.body.size();
        EXPECT_EQ(res->status, c.status) << c.body.size() << ": " << res->body;
    }
    const auto stored = filesIn(inbox / "feedback");
    ASSERT_EQ(stored.size(), 1u);
    std::string text;
    ASSERT_TRUE(readFile(stored[0], text));
    const auto doc = nlohmann::ordered_json::parse(text, nullptr, false);
    ASSERT_TRUE(doc.contains("fields"));
    const auto& fields = doc["fields"];
    ASSERT_EQ(fields.size(), 39u);
    EXPECT_EQ(fields.begin().key(), "f39") << "in the order they came";
    EXPECT_EQ(fields["f39"], "1");
    EXPECT_EQ(fields["f1"], "39");

    const std::string repeated = "b=1&message=hello&a=x&b=2&=nameless&c&b=3&mail=m%40x";
    auto res = client.Post("/vexel/pp_feedback.php", repeated, "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    nlohmann::ordered_json second;
    for (const auto& f : filesIn(inbox / "feedback")) {
        ASSERT_TRUE(readFile(f, text));
        if (text.find("hello") != std::string::npos)
            second = nlohmann::ordered_json::parse(text, nullptr, false);
    }
    EXPECT_EQ(second["message"], "hello");
    EXPECT_EQ(second["mail"], "m@x");
    EXPECT_EQ(second["fields"].dump(), R"({"b":["1","2","3"],"a":"x","c":""})");
}

// The inbox holds at most its quota; past it a post is refused with a clear answer and a log line,
// and taking files out makes room again.
TEST(StudioServer, InboxQuotaRefusesWithAClearAnswer) {
    testing_support::TempDir dir;
    const fs::path inbox = dir.path() / "inbox";
    StudioServerProcess server(dir.path(), inbox, {"--inbox-quota", "1000"});
    ASSERT_GT(server.port, 0) << server.firstLine;
    httplib::Client client("127.0.0.1", server.port);
    const std::string batch = "[" + std::string(280, ' ') + "]";
    int stored = 0, lastStatus = 0;
    std::string lastBody;
    for (int i = 0; i < 10 && lastStatus != 507; ++i) {
        auto res = client.Post("/analytics/batch", batch, "application/json");
        ASSERT_TRUE(res);
        lastStatus = res->status;
        lastBody = res->body;
        stored += res->status == 200;
    }
    EXPECT_EQ(stored, 3) << "three batches of 282 bytes fit in 1000";
    EXPECT_EQ(lastStatus, 507);
    EXPECT_NE(lastBody.find("the inbox is full"), std::string::npos) << lastBody;
    EXPECT_TRUE(server.waitForOutput("inbox full: 846 of 1000 bytes used")) << server.output();
    auto refused =
        client.Post("/vexel/pp_feedback.php", "message=hello", "application/x-www-form-urlencoded");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 200) << "a small item still fits";

    for (const auto& f : filesIn(inbox / "analytics")) fs::remove(f);
    auto again = client.Post("/analytics/batch", batch, "application/json");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 200) << "room again once files are taken out";
}

// Bodies are counted as they stream in: a chunked upload is cut at the limit (nothing kept), and a
// Content-Length over the limit is refused before any body is sent, without "100 Continue".
TEST(StudioServer, UploadsAreCutAtTheLimit) {
    testing_support::TempDir dir;
    const fs::path inbox = dir.path() / "inbox";
    StudioServerProcess server(dir.path(), inbox);
    ASSERT_GT(server.port, 0) << server.firstLine;
    const size_t limit = 16u << 20;

    {  // chunked, 1 MiB a chunk, up to 256 MiB, stopping once the server answers
        Socket s(server.port);
        ASSERT_TRUE(s.connected());
        ASSERT_TRUE(s.send(std::string(kFeedbackHead) + "Transfer-Encoding: chunked\r\n\r\n"));
        const std::string chunk = "100000\r\n" + std::string(1u << 20, 'a') + "\r\n";
        size_t sent = 0;
        for (int i = 0; i < 256 && !s.readable() && s.send(chunk); ++i) sent += 1u << 20;
        const std::string answer = s.readAll();
        EXPECT_EQ(answer.rfind("HTTP/1.1 413", 0), 0u) << answer.substr(0, 200);
        EXPECT_GE(sent, limit - (1u << 20)) << "the limit's worth was read";
        EXPECT_LT(sent, 3 * limit) << "the upload was cut near the limit, not read whole";
    }
    struct Case {
        const char* name;
        std::string head;
        const char* answer;  // how the first response begins
    };
    const Case cases[] = {
        {"ExpectTenGigabytes",
         std::string(kFeedbackHead) + "Content-Length: 10737418240\r\nExpect: 100-continue\r\n\r\n",
         "HTTP/1.1 413"},
        {"TenGigabytes", std::string(kFeedbackHead) + "Content-Length: 10737418240\r\n\r\n", "HTTP/1.1 413"},
        {"OneByteOver",
         std::string(kFeedbackHead) + "Content-Length: " + std::to_string(limit + 1) + "\r\n\r\n",
         "HTTP/1.1 413"},
        {"LengthNotANumber", std::string(kFeedbackHead) + "Content-Length: lots\r\n\r\n", "HTTP/1.1 400"},
        {"PostElsewhere", "POST /upload HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\n", "HTTP/1.1 404"},
        {"PutChunked", "PUT /vexel/pp_feedback.php HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n",
         "HTTP/1.1 405"},
        {"ExpectWithinLimit",
         std::string(kFeedbackHead) + "Content-Length: 13\r\nExpect: 100-continue\r\n\r\n",
         "HTTP/1.1 100 Continue"},
    };
    for (const Case& c : cases) {
        Socket s(server.port);
        ASSERT_TRUE(s.connected()) << c.name;
        ASSERT_TRUE(s.send(c.head)) << c.name;
        ASSERT_TRUE(s.readable(5000)) << c.name << ": no answer before the body";
        char buf[256];
        const ssize_t n = ::recv(s.fd(), buf, sizeof buf, 0);
        const std::string first = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
        EXPECT_EQ(first.rfind(c.answer, 0), 0u) << c.name << ": " << first;
        if (std::string(c.answer) == "HTTP/1.1 100 Continue") {
            ASSERT_TRUE(s.send("message=hello"));
            const std::string rest = s.readAll();
            EXPECT_NE(rest.find("HTTP/1.1 200"), std::string::npos) << rest;
        }
    }
    EXPECT_EQ(filesIn(inbox / "feedback").size(), 1u) << "only the post within the limit was stored";
    httplib::Client client("127.0.0.1", server.port);
    auto health = client.Get("/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
}

namespace {

/// Connections that send a request head byte by byte (one every 100 ms) until they are destroyed.
class Tricklers {
  public:
    Tricklers(int port, int count) {
        for (int i = 0; i < count; ++i) sockets_.push_back(std::make_unique<Socket>(port));
        for (auto& s : sockets_)
            threads_.emplace_back([this, socket = s.get()] {
                socket->send("GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n");
                while (!stop_ && socket->send("X"))
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
            });
    }
    ~Tricklers() {
        stop_ = true;
        for (auto& t : threads_) t.join();
    }
    Tricklers(const Tricklers&) = delete;
    Tricklers& operator=(const Tricklers&) = delete;
    const std::vector<std::unique_ptr<Socket>>& sockets() const { return sockets_; }

  private:
    std::vector<std::unique_ptr<Socket>> sockets_;
    std::vector<std::thread> threads_;
    std::atomic<bool> stop_{false};
};

}  // namespace

// Clients that trickle their request head hold no worker for long and do not lock others out: the
// head has a time-out of its own, and past the pool's queue a connection is refused at once.
TEST(StudioServer, SlowClientsDoNotLockOthersOut) {
    testing_support::TempDir dir;
    {  // 16 slow clients against a long head time-out: a normal client is still served at once
        StudioServerProcess server(dir.path(), dir.path() / "inbox", {"--header-timeout", "60"});
        ASSERT_GT(server.port, 0) << server.firstLine;
        Tricklers slow(server.port, 16);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        httplib::Client client("127.0.0.1", server.port);
        client.set_read_timeout(10, 0);
        auto res = client.Get("/health");
        ASSERT_TRUE(res) << "a normal client was locked out";
        EXPECT_EQ(res->status, 200);
        for (auto& s : slow.sockets())
            EXPECT_FALSE(s->readable()) << "the slow clients are still being waited for";
    }
    {  // a short head time-out: a client that keeps trickling is answered 408 and cut off
        StudioServerProcess server(dir.path(), dir.path() / "inbox", {"--header-timeout", "0.5"});
        ASSERT_GT(server.port, 0) << server.firstLine;
        Tricklers slow(server.port, 1);
        const std::string answer = slow.sockets()[0]->readAll(10000);
        EXPECT_EQ(answer.rfind("HTTP/1.1 408", 0), 0u) << answer;
        EXPECT_TRUE(server.waitForOutput("a request's head did not arrive in time: 408")) << server.output();
    }
    {  // room for three arriving requests: the fourth slow connection is refused at once
        StudioServerProcess server(dir.path(), dir.path() / "inbox",
                                   {"--header-timeout", "60", "--workers", "2", "--arriving", "3"});
        ASSERT_GT(server.port, 0) << server.firstLine;
        std::vector<std::unique_ptr<Tricklers>> slow;
        // Connections are taken in the order they were made: the three come first.
        for (int i = 0; i < 3; ++i) slow.push_back(std::make_unique<Tricklers>(server.port, 1));
        Socket extra(server.port);
        const std::string answer = extra.readAll(5000);
        EXPECT_EQ(answer.rfind("HTTP/1.1 503", 0), 0u) << answer;
        EXPECT_TRUE(server.waitForOutput("refused a connection: 3 requests already arriving: 503"))
            << server.output();
    }
}

namespace {

/// Connections that send a post's body a byte at a time (one every 100 ms) until destroyed.
class BodyTricklers {
  public:
    BodyTricklers(int port, int count) {
        for (int i = 0; i < count; ++i) sockets_.push_back(std::make_unique<Socket>(port));
        thread_ = std::thread([this] {
            for (auto& s : sockets_)
                s->send(
                    "POST /analytics/batch HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100000\r\n\r\n[");
            while (!stop_) {
                for (auto& s : sockets_) s->send(" ");
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
    }
    ~BodyTricklers() {
        stop_ = true;
        thread_.join();
    }
    BodyTricklers(const BodyTricklers&) = delete;
    BodyTricklers& operator=(const BodyTricklers&) = delete;

  private:
    std::vector<std::unique_ptr<Socket>> sockets_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
};

}  // namespace

// Many slow clients at once (heads and bodies sent a byte at a time) hold no worker while their
// requests arrive: with four workers, a normal request among a hundred of each is still answered,
// and so is a whole post, and the slow ones are still waited for.
TEST(StudioServer, ManySlowClientsHoldNoWorker) {
    testing_support::TempDir dir;
    StudioServerProcess server(dir.path(), dir.path() / "inbox",
                               {"--header-timeout", "60", "--workers", "4", "--queue", "8"});
    ASSERT_GT(server.port, 0) << server.firstLine;
    Tricklers heads(server.port, 100);
    BodyTricklers bodies(server.port, 100);
    httplib::Client client("127.0.0.1", server.port);
    client.set_read_timeout(10, 0);
    auto health = client.Get("/health");
    ASSERT_TRUE(health) << "a normal client was locked out";
    EXPECT_EQ(health->status, 200);
    auto post = client.Post("/analytics/batch", "[1,2,3]", "application/json");
    ASSERT_TRUE(post);
    EXPECT_EQ(post->status, 200) << post->body;
    // A chunked post trickled in pieces arrives whole too.
    Socket chunked(server.port);
    ASSERT_TRUE(
        chunked.send("POST /analytics/batch HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"));
    for (const char* piece : {"3\r\n[4,", "\r\n2;ext=1\r\n5]\r\n", "0\r\n", "\r\n"}) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(chunked.send(piece));
    }
    const std::string answer = chunked.readAll(10000);
    EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
    EXPECT_EQ(heads.sockets().front()->readable(), false) << "the slow clients are still being waited for";
}

// Further content folders are searched after the first; one that was not built is skipped.
TEST(StudioServer, ServesFurtherContentFoldersAfterTheFirst) {
    testing_support::TempDir dir;
    const fs::path content = dir.path() / "content", built = dir.path() / "built";
    ASSERT_TRUE(writeFileAtomically(content / "both.txt", "from the first"));
    ASSERT_TRUE(writeFileAtomically(built / "both.txt", "from the second"));
    ASSERT_TRUE(writeFileAtomically(built / "bundles" / "demo.bundle", "PK"));
    StudioServerProcess server(
        content, dir.path() / "inbox",
        {"--content", built.string(), "--content", (dir.path() / "not-built").string()});
    ASSERT_GT(server.port, 0) << "first line: " << server.firstLine;
    {
        testing_support::TestEngine t;
        Web& web = t->require<Web>();
        auto both = web.get(server.url("/both.txt"));
        auto bundle = web.get(server.url("/bundles/demo.bundle"));
        for (auto* r : {&both, &bundle}) ASSERT_TRUE(web_test::runUntilDone(*t, **r));
        EXPECT_EQ(both->text(), "from the first");
        EXPECT_EQ(bundle->error(), "");
        EXPECT_EQ(bundle->text(), "PK");
    }
    EXPECT_EQ(server.terminate(), 0);
}
