/*
 * Runs the server as a child process whose log file is also the channel back: the constructor
 * polls it for the listening line and takes the port from there. The process id is above zero only
 * while there is a child still to be reaped, and both the destructor and the hard stop do nothing
 * otherwise.
 */
#include "StudioProcess.h"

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

#include "engine/core/AtomicFile.h"
#include "support/StudioServerRun.h"

extern char** environ;

namespace studio_tests {

std::string StudioProcess::program() {
    return std::string(TESSARO_BINARY_DIR) + "/tools/studio-server/studio-server";
}

StudioProcess::StudioProcess(const std::filesystem::path& work, const std::vector<std::string>& extra) {
    // The server takes a port of its own choosing and says which: a port found free here could be
    // taken by another test's server before this one binds it.
    std::filesystem::create_directories(work);
    std::vector<std::string> args = {
        program(),
        "--content",
        std::string(TESSARO_SOURCE_DIR) + "/assets/dev-server",
        "--port",
        "0",
        "--quiet",
        "--solutions",
        std::string(TESSARO_SOURCE_DIR) + "/assets/Resources/Json/solutions.json"};
    args.insert(args.end(), extra.begin(), extra.end());
    log_ = work / "server.log";
    // A work folder used before keeps its earlier logs: after server.log come server-1.log,
    // server-2.log and so on.
    for (int n = 1; std::filesystem::exists(log_); ++n)
        log_ = work / ("server-" + std::to_string(n) + ".log");
    // These pointers lead into the strings of args, which must stay unchanged until the spawn; the
    // null ends the list.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // The actions run in the order added: stderr becomes a copy of the stdout just opened, so both
    // share one file position and do not overwrite each other.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // Started once it says where it listens, however long a loaded machine takes; given up when it
    // ended (a bad option, a database it cannot open).
    const std::string listening = "studio-server listening on http://127.0.0.1:";
    while (pid_ > 0) {
        std::string said;
        engine::readFile(log_, said);
        if (const auto at = said.find(listening); at != std::string::npos) {
            const int port = std::atoi(said.c_str() + at + listening.size());
            // If no connection is accepted the port stays 0, though the child still runs until the
            // destructor or kill() ends it.
            if (port > 0 && testing_support::acceptsConnections(port)) port_ = port;
            return;
        }
        int status = 0;
        // WNOHANG returns 0 while the child runs; its own id means it has ended and is now reaped.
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
    // Up to 500 waits of 10 ms, about 5 s, for an orderly end before SIGKILL.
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
    // Keeps the destructor from signalling an id the system may have given to another process.
    pid_ = -1;
}

std::string StudioProcess::output() const {
    std::string text;
    engine::readFile(log_, text);
    return text;
}

}  // namespace studio_tests
