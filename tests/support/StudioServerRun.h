#pragma once
// The studio dev server program (tools/studio-server) run by a test on a port of its own: a copy
// of the dev-server content whose own addresses (written for 127.0.0.1:8765) name that port, so a
// server left running on the default port never joins the test. Stopped when the object goes.
// Its request lines ("GET /path 200") are kept in a log file that the test can read.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

/// Whether a server on 127.0.0.1:`port` takes a connection now.
bool acceptsConnections(int port);

class StudioServerRun {
  public:
    /// Copies `content` into `work`/content with its addresses moved to a free port and starts the
    /// server there, with the `more` content folders (not copied) searched after it; `port()` is 0
    /// when it did not start.
    StudioServerRun(const std::filesystem::path& content, const std::filesystem::path& work,
                    const std::vector<std::filesystem::path>& more = {});
    ~StudioServerRun();
    StudioServerRun(const StudioServerRun&) = delete;
    StudioServerRun& operator=(const StudioServerRun&) = delete;

    int port() const { return port_; }
    /// "http://127.0.0.1:PORT".
    std::string origin() const;
    /// What the server has printed so far: one line per request.
    std::string output() const;
    /// How many requests so far were answered with this line ("GET /health 200").
    int requests(const std::string& line) const;

  private:
    pid_t pid_ = -1;
    int port_ = 0;
    std::filesystem::path log_;
};

}  // namespace testing_support
