#include "tools/levels/TrialPool.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>

namespace tessaro::levels {

namespace {

// One result as a worker writes it: fixed-size records in a file of its own.
struct Record {
    int index;
    int outcome;
    int shotsPlayed;
    float coinToPocket, strikerToCoin, pixelsPerUnit;
};

// Plays every `stride`-th entry from `first`. The level is opened once per run of plays on it, as
// a fresh game does; each play then runs in a child forked from that state, so that every play
// starts from exactly the state a fresh game has when its first shot comes, without paying for the
// start-up again.
int work(const std::vector<Play>& plays, size_t first, size_t stride, const std::filesystem::path& out,
         const std::filesystem::path& assets, const std::filesystem::path& data) {
    int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return 1;
    std::unique_ptr<PlayTrial> trial;
    int openLevel = 0;
    for (size_t i = first; i < plays.size(); i += stride) {
        if (!trial || openLevel != plays[i].level) {
            trial.reset();
            trial = std::make_unique<PlayTrial>(TrialSetup{assets, data});
            std::string error;
            openLevel = plays[i].level;
            if (!trial->open(openLevel, error)) {
                Record rec{static_cast<int>(i), static_cast<int>(Outcome::Failed), 0, 0, 0, 0};
                if (write(fd, &rec, sizeof rec) != static_cast<ssize_t>(sizeof rec)) return 1;
                trial.reset();
                continue;
            }
        }
        std::fflush(nullptr);
        pid_t pid = fork();
        if (pid == 0) {
            // A play that hangs is ended; its result stays missing and reads as failed.
            alarm(120);
            TrialResult r = trial->play(plays[i].shots);
            Record rec{static_cast<int>(i), static_cast<int>(r.outcome),
                       r.shotsPlayed,       r.coinToPocket,
                       r.strikerToCoin,     r.pixelsPerUnit};
            bool ok = write(fd, &rec, sizeof rec) == static_cast<ssize_t>(sizeof rec);
            _exit(ok ? 0 : 1);
        }
        if (pid > 0) {
            int status = 0;
            waitpid(pid, &status, 0);
        }
    }
    close(fd);
    // The games' own threads are not waited for: this process ends here.
    return 0;
}

}  // namespace

TrialPool::TrialPool(int workers, std::filesystem::path assetsDir)
    : workers_(std::max(1, workers)), assetsDir_(std::move(assetsDir)) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tessaro-levels-XXXXXX").string();
    if (mkdtemp(pattern.data())) scratch_ = pattern;
}

TrialPool::~TrialPool() {
    std::error_code ec;
    if (!scratch_.empty()) std::filesystem::remove_all(scratch_, ec);
}

std::vector<TrialResult> TrialPool::run(const std::vector<Play>& plays) {
    std::vector<TrialResult> results(plays.size());
    for (auto& r : results) {
        r.outcome = Outcome::Failed;
        r.error = "the worker playing it stopped";
    }
    if (plays.empty() || scratch_.empty()) return results;
    auto started = std::chrono::steady_clock::now();
    int workers = std::min<int>(workers_, static_cast<int>(plays.size()));
    std::vector<pid_t> pids;
    std::fflush(nullptr);
    for (int k = 0; k < workers; ++k) {
        std::filesystem::path out = scratch_ / ("results-" + std::to_string(k));
        pid_t pid = fork();
        if (pid == 0)
            _exit(work(plays, static_cast<size_t>(k), static_cast<size_t>(workers), out, assetsDir_,
                       scratch_ / ("data-" + std::to_string(k))));
        if (pid > 0) pids.push_back(pid);
    }
    for (pid_t pid : pids) {
        int status = 0;
        waitpid(pid, &status, 0);
    }
    for (int k = 0; k < workers; ++k) {
        std::ifstream file(scratch_ / ("results-" + std::to_string(k)), std::ios::binary);
        Record rec{};
        while (file.read(reinterpret_cast<char*>(&rec), sizeof rec)) {
            if (rec.index < 0 || static_cast<size_t>(rec.index) >= results.size()) continue;
            TrialResult& r = results[static_cast<size_t>(rec.index)];
            r.outcome = static_cast<Outcome>(rec.outcome);
            r.error.clear();
            r.shotsPlayed = rec.shotsPlayed;
            r.coinToPocket = rec.coinToPocket;
            r.strikerToCoin = rec.strikerToCoin;
            r.pixelsPerUnit = rec.pixelsPerUnit;
            shots_ += rec.shotsPlayed;
        }
    }
    seconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return results;
}

}  // namespace tessaro::levels
