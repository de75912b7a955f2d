// The studio dev server program, started on a free port of 127.0.0.1: it serves its content
// folder (and nothing outside it), stores feedback posts and analytics batches one file each,
// listens on the loopback address only, and stops cleanly on SIGTERM.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "LocalServers.h"
#include "engine/core/AtomicFile.h"
#include "support/TestEngine.h"

extern char** environ;

using namespace engine;
namespace fs = std::filesystem;

namespace {

class StudioServerProcess {
  public:
    StudioServerProcess(const fs::path& content, const fs::path& inbox) {
        const std::string bin = std::string(TESSARO_BINARY_DIR) + "/tools/studio-server/studio-server";
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        std::vector<std::string> args = {bin,      "--content", content.string(), "--inbox", inbox.string(),
                                         "--port", "0"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, bin.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        out_ = fds[0];
        // The first line names the port; wait for it at most 5 s.
        std::string line;
        for (int i = 0; i < 500 && pid_ > 0 && line.find('\n') == std::string::npos; ++i) {
            pollfd p{out_, POLLIN, 0};
            if (::poll(&p, 1, 10) <= 0) continue;
            char c;
            if (::read(out_, &c, 1) != 1) break;
            line += c;
        }
        firstLine = line;
        const auto at = line.find("127.0.0.1:");
        if (at != std::string::npos) port = std::atoi(line.c_str() + at + 10);
    }
    ~StudioServerProcess() {
        if (pid_ > 0 && exitCode < 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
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

    int port = 0;
    int exitCode = -1;
    std::string firstLine;

  private:
    pid_t pid_ = -1;
    int out_ = -1;
};

std::vector<fs::path> filesIn(const fs::path& dir) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) out.push_back(e.path());
    return out;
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

        const auto stored = filesIn(inbox / "feedback");
        ASSERT_EQ(stored.size(), 1u);
        std::string text;
        ASSERT_TRUE(readFile(stored[0], text));
        const auto doc = nlohmann::json::parse(text);
        EXPECT_EQ(doc["message"], "It crashed\n\n\nApp Name - Tessaro");
        EXPECT_EQ(doc["mail"], "support@example.com");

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
        for (const auto& f : batches) {
            ASSERT_TRUE(readFile(f, text));
            bodies.push_back(text);
        }
        std::sort(bodies.begin(), bodies.end());
        // The raw path, not normalised by a client library, must not leave the content folder.
        for (const char* path : {"/../secret.txt", "/versionInfo/../../secret.txt", "/%2e%2e/secret.txt"}) {
            auto res = client.Get(path);
            ASSERT_TRUE(res) << path;
            EXPECT_GE(res->status, 400) << path;
            EXPECT_EQ(res->body.find("outside"), std::string::npos) << path;
        }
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
