#include "support/StudioServerRun.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "engine/core/AtomicFile.h"

extern char** environ;

namespace fs = std::filesystem;

namespace testing_support {

bool acceptsConnections(int port) {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

StudioServerRun::StudioServerRun(const fs::path& content, const fs::path& work,
                                 const std::vector<fs::path>& more) {
    // The server takes a port of its own choosing (a port found free here could be taken by another
    // test's server before this one binds it, and the sockets of the HTTP library share a port, so
    // both would listen) and says which; its content, read at each request, then names that port.
    const fs::path copy = work / "content";
    fs::create_directories(copy);
    fs::copy(content, copy, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const std::string bin = std::string(TESSARO_BINARY_DIR) + "/tools/studio-server/studio-server";
    std::vector<std::string> args = {
        bin, "--content", copy.string(), "--inbox", (work / "inbox").string(), "--port", "0"};
    for (const auto& m : more) args.insert(args.end(), {"--content", m.string()});
    log_ = work / "server.log";
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    if (posix_spawn(&pid_, bin.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    const std::string listening = "studio-server listening on http://127.0.0.1:";
    // However long a loaded machine takes to start it, until it says or ends (a fixed wait failed
    // runs that were merely slow).
    int port = 0;
    while (pid_ > 0 && port == 0) {
        std::string said;
        engine::readFile(log_, said);
        if (const auto at = said.find(listening); at != std::string::npos) {
            port = std::atoi(said.c_str() + at + listening.size());
        } else if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    if (port <= 0) return;
    const std::string from = "127.0.0.1:8765", to = "127.0.0.1:" + std::to_string(port);
    for (auto& f : fs::recursive_directory_iterator(copy)) {
        const std::string ext = f.path().extension().string();
        if (!f.is_regular_file() || (ext != ".xml" && ext != ".html" && ext != ".txt" && ext != ".json"))
            continue;
        std::string text;
        if (!engine::readFile(f.path(), text)) continue;
        bool changed = false;
        for (size_t at; (at = text.find(from)) != std::string::npos; changed = true)
            text.replace(at, from.size(), to);
        if (changed) engine::writeFileAtomically(f.path(), text);
    }
    if (acceptsConnections(port)) port_ = port;
}

StudioServerRun::~StudioServerRun() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    for (int i = 0; i < 300; ++i) {
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
}

std::string StudioServerRun::origin() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

std::string StudioServerRun::output() const {
    std::string text;
    engine::readFile(log_, text);
    return text;
}

int StudioServerRun::requests(const std::string& line) const {
    const std::string text = "\n" + output();
    int count = 0;
    for (size_t at = text.find("\n" + line + "\n"); at != std::string::npos;
         at = text.find("\n" + line + "\n", at + 1))
        ++count;
    return count;
}

}  // namespace testing_support
