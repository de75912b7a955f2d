#include "tools/levels/TrialPool.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>

#include "tools/levels/FastBoard.h"

namespace tessaro::levels {

namespace {

// One result as a worker writes it: fixed-size records in a file of its own.
struct Record {
    int index;
    int outcome;
    int shotsPlayed;
    float coinToPocket, strikerToCoin, pixelsPerUnit;
};

// Plays every `stride`-th entry from `first`. A one-shot play of the level whose board the pool
// copied before the workers were forked (`shared`) runs on that copy. Otherwise the level is opened
// once per run of plays on it, as a fresh game does, and its board copied for the fast path; a play
// the fast board cannot take runs in a child forked from the opened game, so that it starts from
// exactly the state a fresh game has when its first shot comes, without paying for the start-up
// again.
int work(const std::vector<Play>& plays, size_t first, size_t stride, const std::filesystem::path& out,
         const std::filesystem::path& assets, const std::filesystem::path& data, bool fast,
         const FastBoard* shared, int sharedLevel, bool keepBoards) {
    int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return 1;
    std::unique_ptr<PlayTrial> trial;
    std::optional<FastBoard> board;
    int openLevel = 0;
    auto record = [&](size_t i, const TrialResult& r) {
        Record rec{static_cast<int>(i), static_cast<int>(r.outcome),
                   r.shotsPlayed,       r.coinToPocket,
                   r.strikerToCoin,     r.pixelsPerUnit};
        return write(fd, &rec, sizeof rec) == static_cast<ssize_t>(sizeof rec);
    };
    for (size_t i = first; i < plays.size(); i += stride) {
        const auto& shots = plays[i].shots;
        const bool oneShot = fast && shots.size() == 1 && FastBoard::Playable(shots[0]);
        if (oneShot && shared && sharedLevel == plays[i].level) {
            if (!record(i, shared->play(shots[0], plays[i].waitFrames))) return 1;
            continue;
        }
        if (!trial || openLevel != plays[i].level) {
            board.reset();
            trial.reset();
            trial = std::make_unique<PlayTrial>(TrialSetup{assets, data});
            std::string error;
            openLevel = plays[i].level;
            if (!trial->open(openLevel, error)) {
                TrialResult failed;
                failed.outcome = Outcome::Failed;
                if (!record(i, failed)) return 1;
                trial.reset();
                continue;
            }
            // A board the copy cannot take is played by the full game.
            if (fast) board = FastBoard::Capture(trial->engine(), error);
            if (board) board->setKeepBoards(keepBoards);
        }
        if (oneShot && board) {
            if (!record(i, board->play(shots[0], plays[i].waitFrames))) return 1;
            continue;
        }
        std::fflush(nullptr);
        pid_t pid = fork();
        if (pid == 0) {
            // A play that hangs is ended; its result stays missing and reads as failed.
            alarm(120);
            _exit(record(i, trial->play(plays[i].shots, plays[i].waitFrames)) ? 0 : 1);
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
    shared_.reset();
    sharedGame_.reset();
    std::error_code ec;
    if (!scratch_.empty()) std::filesystem::remove_all(scratch_, ec);
}

const FastBoard* TrialPool::board(int level) {
    if (sharedLevel_ != level) {
        shared_.reset();
        sharedGame_.reset();
        sharedLevel_ = level;
        sharedGame_ = std::make_unique<PlayTrial>(TrialSetup{assetsDir_, scratch_ / "data-shared"});
        std::string error;
        if (sharedGame_->open(sharedLevel_, error))
            shared_ = FastBoard::Capture(sharedGame_->engine(), error);
        if (shared_) shared_->setKeepBoards(keepBoards_);
    }
    return shared_ ? &*shared_ : nullptr;
}

std::vector<TrialResult> TrialPool::run(const std::vector<Play>& plays, bool fullGame) {
    std::vector<TrialResult> results(plays.size());
    for (auto& r : results) {
        r.outcome = Outcome::Failed;
        r.error = "the worker playing it stopped";
    }
    if (plays.empty() || scratch_.empty()) return results;
    auto started = std::chrono::steady_clock::now();
    int workers = std::min<int>(workers_, static_cast<int>(plays.size()));
    // A batch on one level (the solver's grids) copies that level's board here once, and keeps it
    // for the next batch on the same level; the workers share it.
    const bool fast = fast_ && !fullGame;
    const bool oneLevel =
        std::all_of(plays.begin(), plays.end(), [&](const Play& p) { return p.level == plays[0].level; });
    if (fast && oneLevel) board(plays[0].level);
    const FastBoard* shared = fast && oneLevel && shared_ ? &*shared_ : nullptr;
    std::vector<pid_t> pids;
    std::fflush(nullptr);
    for (int k = 0; k < workers; ++k) {
        std::filesystem::path out = scratch_ / ("results-" + std::to_string(k));
        pid_t pid = fork();
        if (pid == 0)
            _exit(work(plays, static_cast<size_t>(k), static_cast<size_t>(workers), out, assetsDir_,
                       scratch_ / ("data-" + std::to_string(k)), fast, shared, sharedLevel_, keepBoards_));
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
