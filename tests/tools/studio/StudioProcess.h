#pragma once
// The studio-server program run by a test with a database (--data, or --database) on a free port
// of 127.0.0.1 it picks itself; what it prints goes to a file the test can read. SIGTERM when the object
// goes, or kill() for a hard stop.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace studio_tests {

class StudioProcess {
  public:
    /// Starts `studio-server --content <dev-server> --port P --quiet` with `args` after it.
    StudioProcess(const std::filesystem::path& work, const std::vector<std::string>& args);
    ~StudioProcess();
    StudioProcess(const StudioProcess&) = delete;
    StudioProcess& operator=(const StudioProcess&) = delete;

    /// 0 when it did not start.
    int port() const { return port_; }
    std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::string output() const;
    /// SIGKILL: no chance to finish anything.
    void kill();

    static std::string program();

  private:
    pid_t pid_ = -1;
    int port_ = 0;
    std::filesystem::path log_;
};

}  // namespace studio_tests
