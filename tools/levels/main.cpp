// tessaro-levels: checks the level file, or makes the game's levels.
//   tessaro-levels check [FILE] [--levels N]
//   tessaro-levels generate --out FILE [--levels N]
//   tessaro-levels report [N...] [--solutions FILE] [--assets-dir DIR] [--write]
//   tessaro-levels solve [N...] [--workers W] [--out FILE] [--assets-dir DIR] [--full-game]

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <random>

#include <unistd.h>
#include "engine/core/AtomicFile.h"

#include "tools/levels/FastBoard.h"
#include "tools/levels/LevelCheck.h"
#include "tools/levels/LevelGenerator.h"
#include "tools/levels/LevelSolver.h"
#include "tools/levels/PlayTrial.h"
#include "tools/levels/SolutionsFile.h"

namespace {

using namespace tessaro::levels;

std::string aimText(const std::vector<Aim>& aims) {
    std::string out;
    char buf[64];
    for (auto& a : aims) {
        std::snprintf(buf, sizeof buf, "%s%.2f deg x %.3f after %.2f s", out.empty() ? "" : ", ", a.degrees,
                      a.length, a.waitFrames / 60.0);
        out += buf;
    }
    return out;
}

// Starts scanned for a timing window: six seconds of frames either side of the stored wait.
constexpr int kScanFrames = 6 * 60;

// The timing window in seconds as the file stores it: six seconds at most.
float windowSeconds(int frames) {
    return static_cast<float>(std::min(frames, kScanFrames)) / 60.0f;
}

// The solutions file's entry for a solution: each shot's wait as the solver played it, and for a
// one-shot solution its timing window around that wait, measured on the level's fast board.
SolutionEntry entryOf(const LevelSolution& s, const std::string& assets) {
    SolutionEntry e;
    e.shots = s.shots;
    e.forgiveness = s.forgiveness;
    for (size_t i = 0; i < s.shots.size(); ++i)
        e.waits.push_back(i < s.aims.size() ? s.aims[i].waitFrames / 60.0 : 0.0);
    if (s.shots.size() != 1 || !FastBoard::Playable(s.shots[0])) return e;
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("tessaro-levels-window-" + std::to_string(getpid()));
    {
        PlayTrial trial(TrialSetup{assets, data});
        std::string error;
        if (trial.open(s.level, error))
            if (auto board = FastBoard::Capture(trial.engine(), error))
                e.timingWindow =
                    windowSeconds(board->timingWindowFrames(s.shots[0], FramesOf(e.waits[0]), kScanFrames));
    }
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
    return e;
}

// Solves the levels, merges them into the solutions file and prints the table.
int solve(std::vector<int> levels, int count, int workers, const std::string& out, const std::string& assets,
          bool fullGame, bool fromLoad) {
    SolutionsFile::Levels file;
    std::string text, error;
    if (std::filesystem::exists(out)) {
        if (!engine::readFile(out, text)) {
            std::cerr << "tessaro-levels: cannot read " << out << "\n";
            return 2;
        }
        auto parsed = SolutionsFile::Parse(text, error);
        if (!parsed) {
            std::cerr << "tessaro-levels: " << out << ": " << error << "\n";
            return 2;
        }
        file = *parsed;
    }
    if (levels.empty())
        for (int n = 1; n <= count; ++n) levels.push_back(n);
    TrialPool pool(workers, assets);
    pool.setFast(!fullGame);
    pool.setKeepBoards(!fromLoad);
    LevelSolver solver(pool, {});
    auto started = std::chrono::steady_clock::now();
    int unsolved = 0;
    std::vector<LevelSolution> table;
    for (int n : levels) {
        LevelSolution s = solver.solve(n, &std::cerr);
        if (!s.error.empty()) std::cerr << "tessaro-levels: " << s.error << "\n";
        if (s.shots.empty()) {
            ++unsolved;
            file.erase(n);
        } else {
            file[n] = entryOf(s, assets);
        }
        table.push_back(std::move(s));
        // Written after every level, so that a long run that stops keeps what it found.
        if (!engine::writeFileAtomically(out, SolutionsFile::Write(file), &error)) {
            std::cerr << "tessaro-levels: cannot write " << out << ": " << error << "\n";
            return 2;
        }
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%-8s %5s %11s %7s  %s\n", "level", "shots", "forgiveness", "plays",
                "drags (direction x length, wait)");
    for (auto& s : table) {
        std::string shots = s.shots.empty() ? "-" : std::to_string(s.shots.size());
        std::string forgiving =
            s.forgiveness ? std::to_string(std::lround(*s.forgiveness * 100)) + " %" : "-";
        std::printf("%-8s %5s %11s %7lld  %s\n", ("Level" + std::to_string(s.level)).c_str(), shots.c_str(),
                    forgiving.c_str(), s.plays, aimText(s.aims).c_str());
    }
    std::printf("%zu levels, %d unsolved, %.0f s, %lld shots played, %.1f shots per second (%d workers)\n",
                table.size(), unsolved, seconds, pool.shotsPlayed(),
                seconds > 0 ? static_cast<double>(pool.shotsPlayed()) / seconds : 0.0, workers);
    return unsolved ? 1 : 0;
}

// The bar a level must reach: one shot, and for the first ten levels a forgiving one.
bool meetsBar(int level, const LevelSolution& s) {
    if (s.shots.size() != 1 || !s.forgiveness) return false;
    return *s.forgiveness >= (level <= 10 ? 0.5f : 0.2f);
}

bool better(const LevelSolution& a, const LevelSolution& b) {
    if (a.shots.empty() != b.shots.empty()) return !a.shots.empty();
    if (a.shots.size() != b.shots.size()) return a.shots.size() < b.shots.size();
    return a.forgiveness.value_or(0) > b.forgiveness.value_or(0);
}

// The curve as the stored solutions make it, each measured on its level's fast board: shots,
// forgiveness (from the file, as the solver measured it), the timing window (the run of start times
// around the stored wait at which the stored first drag still pots, scanned frame by frame up to six
// seconds either side), the striker's wall contacts before it meets the coin in the stored shot,
// and the moving bars. Then the curve's figures.
int report(std::vector<int> levels, int count, const std::string& solutionsPath, const std::string& assets,
           bool write) {
    std::string text, error;
    if (!engine::readFile(solutionsPath, text)) {
        std::cerr << "tessaro-levels: cannot read " << solutionsPath << "\n";
        return 2;
    }
    auto file = SolutionsFile::Parse(text, error);
    if (!file) {
        std::cerr << "tessaro-levels: " << solutionsPath << ": " << error << "\n";
        return 2;
    }
    if (levels.empty())
        for (int n = 1; n <= count; ++n) levels.push_back(n);
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("tessaro-levels-report-" + std::to_string(getpid()));
    struct Row {
        int level = 0;
        size_t shots = 0;
        std::optional<float> forgiveness;
        std::optional<int> windowFrames, walls;
        bool always = false;  // pots at every start from 0 to 6 s
        bool open = false;    // still pots at the last start scanned
        int bars = -1;
    };
    std::vector<Row> rows;
    int failed = 0;
    std::printf("%-8s %5s %11s %13s %13s %11s\n", "level", "shots", "forgiveness", "timing window",
                "wall contacts", "moving bars");
    for (int n : levels) {
        Row row;
        row.level = n;
        auto it = file->find(n);
        if (it != file->end()) row.shots = it->second.shots.size(), row.forgiveness = it->second.forgiveness;
        PlayTrial trial(TrialSetup{assets, data});
        std::optional<FastBoard> board;
        if (trial.open(n, error)) board = FastBoard::Capture(trial.engine(), error);
        if (!board) {
            std::cerr << "tessaro-levels: Level" << n << ": " << error << "\n";
            ++failed;
        } else {
            row.bars = board->bars();
            if (row.shots == 1 && FastBoard::Playable(it->second.shots[0])) {
                const Drag& shot = it->second.shots[0];
                const int wait = FramesOf(it->second.waitBefore(0));
                int walls = 0;
                if (board->play(shot, wait, &walls).outcome == Outcome::CoinPotted) row.walls = walls;
                auto window = board->timingWindow(shot, wait, kScanFrames);
                row.windowFrames = window ? window->frames() : 0;
                row.always = window && window->first == 0 && window->last >= kScanFrames;
                row.open = window && window->last == wait + kScanFrames;
                if (write) it->second.timingWindow = windowSeconds(*row.windowFrames);
            }
        }
        auto cell = [](bool known, const std::string& v) { return known ? v : std::string("-"); };
        char window[32];
        if (row.windowFrames)
            std::snprintf(window, sizeof window,
                          row.open || *row.windowFrames > kScanFrames ? ">= %.2f s" : "%.2f s",
                          windowSeconds(*row.windowFrames));
        std::printf("%-8s %5s %11s %13s %13s %11s\n", ("Level" + std::to_string(n)).c_str(),
                    cell(row.shots > 0, std::to_string(row.shots)).c_str(),
                    cell(row.forgiveness.has_value(),
                         std::to_string(std::lround(row.forgiveness.value_or(0) * 100)) + " %")
                        .c_str(),
                    cell(row.windowFrames.has_value(), window).c_str(),
                    cell(row.walls.has_value(), std::to_string(row.walls.value_or(0))).c_str(),
                    cell(row.bars >= 0, std::to_string(row.bars)).c_str());
        rows.push_back(row);
    }
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
    if (write && !engine::writeFileAtomically(solutionsPath, SolutionsFile::Write(*file), &error)) {
        std::cerr << "tessaro-levels: cannot write " << solutionsPath << ": " << error << "\n";
        return 2;
    }

    // The curve's figures over the levels reported.
    auto median = [&](int from, int to) -> std::optional<float> {
        std::vector<float> v;
        for (auto& r : rows)
            if (r.level >= from && r.level <= to && r.forgiveness) v.push_back(*r.forgiveness);
        if (v.empty()) return std::nullopt;
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    };
    int banks = 0, twoShots = 0, wide = 0, early = 0, earlyAlways = 0;
    for (auto& r : rows) {
        if (r.level >= 31 && r.level <= 60 && r.walls && *r.walls >= 2) ++banks;
        if (r.shots == 2) ++twoShots;
        if (r.windowFrames && *r.windowFrames >= 30) ++wide;
        if (r.level <= 10) ++early, earlyAlways += r.always ? 1 : 0;
    }
    auto pct = [](std::optional<float> f) {
        return f ? std::to_string(std::lround(*f * 100)) + " %" : std::string("-");
    };
    std::printf("median forgiveness: levels 1-20 %s, levels 41-60 %s\n", pct(median(1, 20)).c_str(),
                pct(median(41, 60)).c_str());
    std::printf("bank shots (2+ wall contacts before the coin) among levels 31-60: %d\n", banks);
    std::printf("two-shot levels: %d; one-shot levels with a timing window of 0.5 s or more: %d of %zu\n",
                twoShots, wide, rows.size());
    std::printf("levels 1-10 potting at every start from 0 to 6 s: %d of %d\n", earlyAlways, early);
    return failed ? 1 : 0;
}

// Makes each level anew from its generator variants, solving each, until one reaches the bar;
// keeps the best variant seen in the level file and its solution in the solutions file.
int tune(std::vector<int> levels, int count, int variants, int workers, const std::string& levelFile,
         const std::string& out, const CheckOptions& options) {
    std::string text, error;
    if (!engine::readFile(levelFile, text)) {
        std::cerr << "tessaro-levels: cannot read " << levelFile << "\n";
        return 2;
    }
    auto root = tessaro::LevelFile::Parse(text, error);
    if (!root) {
        std::cerr << "tessaro-levels: " << levelFile << ": " << error << "\n";
        return 2;
    }
    SolutionsFile::Levels file;
    if (std::filesystem::exists(out) && engine::readFile(out, text))
        if (auto parsed = SolutionsFile::Parse(text, error)) file = *parsed;
    if (levels.empty())
        for (int n = 1; n <= count; ++n) levels.push_back(n);
    TrialPool pool(workers, {});
    LevelSolver solver(pool, {});
    auto save = [&](int n, int variant) {
        std::mt19937_64 names(20240605u + static_cast<unsigned>(n) * 131u + static_cast<unsigned>(variant));
        tessaro::LevelFile::Put(*root, "Level" + std::to_string(n),
                                tessaro::LevelFile::WriteEntry(GenerateLevel(n, options, variant), names));
        return engine::writeFileAtomically(levelFile, tessaro::LevelFile::Compact(*root), &error);
    };
    int missed = 0;
    for (int n : levels) {
        LevelSolution best;
        int bestVariant = -1;
        for (int v = 0; v < variants; ++v) {
            if (!save(n, v)) {
                std::cerr << "tessaro-levels: cannot write " << levelFile << ": " << error << "\n";
                return 2;
            }
            // Sequences are looked for only when no variant is left to try.
            solver.setMaxShots(v + 1 == variants ? 3 : 1);
            LevelSolution s = solver.solve(n, &std::cerr);
            std::fprintf(stderr, "Level%d variant %d: %zu shots, forgiveness %s\n", n, v, s.shots.size(),
                         s.forgiveness ? std::to_string(std::lround(*s.forgiveness * 100)).c_str() : "-");
            if (bestVariant < 0 || better(s, best)) best = s, bestVariant = v;
            if (meetsBar(n, s)) break;
        }
        if (!meetsBar(n, best)) ++missed;
        if (!save(n, bestVariant)) return 2;
        if (best.shots.empty())
            file.erase(n);
        else
            file[n] = entryOf(best, {});
        if (!engine::writeFileAtomically(out, SolutionsFile::Write(file), &error)) return 2;
        std::printf("Level%d: variant %d, %zu shots, forgiveness %s, %s\n", n, bestVariant, best.shots.size(),
                    best.forgiveness ? std::to_string(std::lround(*best.forgiveness * 100)).c_str() : "-",
                    aimText(best.aims).c_str());
        std::fflush(stdout);
    }
    std::printf("%zu levels tuned, %d below the bar, %lld shots played in %.0f s\n", levels.size(), missed,
                pool.shotsPlayed(), pool.secondsPlaying());
    return missed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tessaro::levels;
    CLI::App app{"Checks the level file, or makes the game's levels"};
    app.require_subcommand(1);
    CheckOptions options = CheckOptions::Game();

    std::string file = TESSARO_DEFAULT_LEVEL_FILE;
    auto* check =
        app.add_subcommand("check", "Reports every level's contents and problems; exit 1 on any problem");
    check->add_option("file", file, "The level file (default: the game's)");
    check->add_option("--levels", options.numberOfLevels, "How many levels the game plays")
        ->check(CLI::Range(1, 100000));

    std::string out;
    int count = options.numberOfLevels;
    auto* generate = app.add_subcommand("generate", "Writes a level file with the game's levels");
    generate->add_option("--out", out, "The file to write")->required();
    generate->add_option("--levels", count, "How many levels")->check(CLI::Range(1, 1000));

    std::vector<int> solveLevels;
    int workers = 4;
    std::string solutions = TESSARO_DEFAULT_SOLUTIONS_FILE, assets;
    auto* solveCmd = app.add_subcommand(
        "solve", "Plays the levels on the real game and writes the shots that pot each coin");
    solveCmd->add_option("levels", solveLevels, "The level numbers (default: all)")
        ->check(CLI::Range(1, 100000));
    solveCmd->add_option("--workers", workers, "Games played side by side")->check(CLI::Range(1, 64));
    solveCmd->add_option("--out", solutions, "The solutions file to update");
    solveCmd->add_option("--assets-dir", assets, "The game's assets (default: the game's own)");
    solveCmd->add_option("--levels", count, "How many levels the game plays")->check(CLI::Range(1, 1000));
    bool fullGame = false;
    solveCmd->add_flag("--full-game", fullGame, "Play every shot through the full game, not the fast board");
    bool fromLoad = false;
    solveCmd->add_flag(
        "--from-load", fromLoad,
        "Play every wait on the fast board from the load, not from the board kept for it (to measure)");

    std::vector<int> tuneLevels;
    int variants = 6;
    auto* tuneCmd = app.add_subcommand(
        "tune", "Makes the levels anew, trying the generator's variants until the solver finds each good");
    tuneCmd->add_option("levels", tuneLevels, "The level numbers (default: all)")->check(CLI::Range(1, 1000));
    tuneCmd->add_option("--variants", variants, "Variants tried per level")->check(CLI::Range(1, 100));
    tuneCmd->add_option("--workers", workers, "Games played side by side")->check(CLI::Range(1, 64));
    tuneCmd->add_option("--file", file, "The level file to rewrite");
    tuneCmd->add_option("--out", solutions, "The solutions file to update");

    std::vector<int> reportLevels;
    auto* reportCmd = app.add_subcommand(
        "report",
        "Prints the curve: per level shots, forgiveness, timing window, wall contacts, moving bars");
    reportCmd->add_option("levels", reportLevels, "The level numbers (default: all)")
        ->check(CLI::Range(1, 1000));
    reportCmd->add_option("--solutions", solutions, "The solutions file to read");
    reportCmd->add_option("--assets-dir", assets, "The game's assets (default: the game's own)");
    bool writeWindows = false;
    reportCmd->add_flag(
        "--write", writeWindows,
        "Store each measured timing window in the solutions file (\"timingWindow\"), shots unchanged");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int code = app.exit(e);
        return code == 0 ? 0 : 2;
    }

    if (*check) {
        std::string text;
        if (!engine::readFile(file, text)) {
            std::cerr << "tessaro-levels: cannot read " << file << "\n";
            return 2;
        }
        return CheckFile(text, options, std::cout);
    }
    if (*reportCmd) return report(reportLevels, count, solutions, assets, writeWindows);
    if (*tuneCmd) return tune(tuneLevels, count, variants, workers, file, solutions, options);
    if (*solveCmd) return solve(solveLevels, count, workers, solutions, assets, fullGame, fromLoad);
    auto root = GenerateLevelFile(count, options);
    std::string error;
    if (!engine::writeFileAtomically(out, tessaro::LevelFile::Compact(root), &error)) {
        std::cerr << "tessaro-levels: cannot write " << out << ": " << error << "\n";
        return 2;
    }
    std::cout << "wrote " << count << " levels to " << out << "\n";
    return 0;
}
