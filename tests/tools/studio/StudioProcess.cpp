#include "StudioProcess.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "engine/core/AtomicFile.h"
#include "support/StudioServerRun.h"

extern char** environ;

namespace studio_tests {

int freePort() {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

std::string StudioProcess::program() {
    return std::string(TESSARO_BINARY_DIR) + "/tools/studio-server/studio-server";
}

StudioProcess::StudioProcess(const std::filesystem::path& work, const std::vector<std::string>& extra) {
    const int port = freePort();
    if (port == 0) return;
    std::filesystem::create_directories(work);
    std::vector<std::string> args = {
        program(),
        "--content",
        std::string(TESSARO_SOURCE_DIR) + "/assets/dev-server",
        "--port",
        std::to_string(port),
        "--quiet",
        "--solutions",
        std::string(TESSARO_SOURCE_DIR) + "/assets/Resources/Json/solutions.json"};
    args.insert(args.end(), extra.begin(), extra.end());
    log_ = work / ("server-" + std::to_string(port) + ".log");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // Started once it listens; given up when it ended (a bad option, a database it cannot open).
    for (int i = 0; i < 1000 && pid_ > 0; ++i) {
        if (testing_support::acceptsConnections(port)) {
            port_ = port;
            return;
        }
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

StudioProcess::~StudioProcess() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    for (int i = 0; i < 500; ++i) {
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
}

void StudioProcess::kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

std::string StudioProcess::output() const {
    std::string text;
    engine::readFile(log_, text);
    return text;
}

}  // namespace studio_tests
