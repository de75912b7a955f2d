#pragma once
// The studio dev server program (tools/studio-server) run by a test on a port of its own: a copy
// of the dev-server content whose own addresses (written for 127.0.0.1:8765) name that port, so a
// server left running on the default port never joins the test. Stopped when the object goes.

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace testing_support {

class StudioServerRun {
  public:
    /// Copies `content` into `work`/content with its addresses moved to a free port and starts the
    /// server there; `port()` is 0 when it did not start.
    StudioServerRun(const std::filesystem::path& content, const std::filesystem::path& work);
    ~StudioServerRun();
    StudioServerRun(const StudioServerRun&) = delete;
    StudioServerRun& operator=(const StudioServerRun&) = delete;

    int port() const { return port_; }
    /// "http://127.0.0.1:PORT".
    std::string origin() const;

  private:
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace testing_support
