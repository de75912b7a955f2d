#include "tools/levels/LevelSolver.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/Time.h"

namespace tessaro::levels {

namespace {

constexpr float kForgivingDegrees = 1.0f;
constexpr float kForgivingStrength = 0.03f;
// The forgiveness grid: 5 directions by 5 strengths, the aim in the middle.
constexpr int kSide = 5;
// The refinement grid around a hit: twice as wide, so that every centre within the forgiveness
// range has its whole neighbourhood inside it.
constexpr int kWideSide = 2 * kSide - 1;
// Start times: the forgiveness range either side, the coarse search's step and its first start.
constexpr double kForgivingSeconds = 0.15;
constexpr int kStartStepFrames = 15;
constexpr int kFirstStartFrames = 30;
// The longest bar cycle looked for, in frames; a bar that is not back by then is searched over this.
constexpr int kLongestCycleFrames = 10 * 60;
// A timing window a person can hit: half a second of starts; and how many of the best shots are
// measured for one before the most forgiving is taken whatever its window.
constexpr int kWideWindowFrames = 30;
constexpr size_t kWindowLooks = 2000;

float radians(float degrees) {
    return degrees * std::numbers::pi_v<float> / 180.0f;
}

float wrap(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    return d < 0 ? d + 360.0f : d;
}

float angleApart(float a, float b) {
    float d = std::fabs(wrap(a) - wrap(b));
    return std::min(d, 360.0f - d);
}

// Picks up to `count` entries in the given order whose directions lie at least `apart` degrees
// (or whose starts lie at least a second) from every one already picked, so that a search looks at
// different shots, not one shot twice.
std::vector<size_t> spread(const std::vector<size_t>& order, const std::vector<Aim>& aims, size_t count,
                           float apart) {
    std::vector<size_t> picked;
    for (size_t i : order) {
        if (picked.size() >= count) break;
        bool far = std::all_of(picked.begin(), picked.end(), [&](size_t p) {
            return angleApart(aims[p].degrees, aims[i].degrees) >= apart ||
                   std::abs(aims[p].waitFrames - aims[i].waitFrames) >= 60;
        });
        if (far) picked.push_back(i);
    }
    return picked;
}

}  // namespace

float LevelSolver::longestDrag(float degrees) {
    float c = std::fabs(std::cos(radians(degrees))), s = std::fabs(std::sin(radians(degrees)));
    return 3.0f / std::max(c, s);
}

Drag LevelSolver::dragOf(Aim aim, float pixelsPerUnit) {
    Drag d;
    d.from = kDragOrigin;
    float l = aim.length * pixelsPerUnit;
    d.to = {kDragOrigin.x + l * std::cos(radians(aim.degrees)),
            kDragOrigin.y + l * std::sin(radians(aim.degrees))};
    // Round trip through the file's form, so that the solver plays the numbers a replay reads.
    std::string ignored;
    return *Drag::fromJson(d.toJson(), ignored);
}

int LevelSolver::timingOffset(int k) {
    // kSide rows over +-0.15 s: the middle one and its neighbours rounded to whole frames.
    const double perRow = kForgivingSeconds * engine::Time::kTargetFrameRate / (kSide / 2);
    return static_cast<int>(std::lround(k * perRow));
}

std::vector<int> LevelSolver::startFrames(int cycleFrames) {
    if (cycleFrames <= 0) return {0};
    std::vector<int> out;
    for (int f = 0; f < cycleFrames; f += kStartStepFrames) out.push_back(kFirstStartFrames + f);
    return out;
}

std::vector<Aim> LevelSolver::neighbourhood(Aim aim, bool timed) {
    std::vector<Aim> out;
    const int times = timed ? kSide : 1;
    for (int i = 0; i < kSide; ++i)
        for (int j = 0; j < kSide; ++j)
            for (int t = 0; t < times; ++t) {
                float da = kForgivingDegrees * (static_cast<float>(i) / (kSide - 1) * 2 - 1);
                float ds = kForgivingStrength * (static_cast<float>(j) / (kSide - 1) * 2 - 1);
                int dt = timed ? timingOffset(t - kSide / 2) : 0;
                out.push_back({wrap(aim.degrees + da), aim.length * (1 + ds), aim.waitFrames + dt});
            }
    return out;
}

LevelSolution LevelSolver::solve(int level, std::ostream* progress) {
    LevelSolution s = search(level, progress);
    if (s.shots.empty()) return s;
    // What the search found is kept only when the full game pots it too.
    auto check = pool_.run({{level, s.shots, s.aims.empty() ? 0 : s.aims[0].waitFrames}}, true);
    ++s.plays;
    if (check[0].outcome == Outcome::CoinPotted &&
        static_cast<size_t>(check[0].shotsPlayed) == s.shots.size())
        return s;
    if (progress)
        *progress << "  Level" << level
                  << ": the full game does not pot the solution found; searching again on the full game"
                  << std::endl;
    pool_.setFast(false);
    LevelSolution again = search(level, progress);
    pool_.setFast(true);
    again.plays += s.plays;
    return again;
}

LevelSolution LevelSolver::search(int level, std::ostream* progress) {
    LevelSolution s;
    s.level = level;
    auto say = [&](const std::string& line) {
        if (progress) *progress << "  Level" << level << ": " << line << std::endl;
    };

    auto probe = pool_.run({{level, {}}});
    ++s.plays;
    if (probe[0].outcome == Outcome::Failed || probe[0].pixelsPerUnit <= 0) {
        s.error = "level " + std::to_string(level) + " cannot be played";
        return s;
    }
    const float ppu = probe[0].pixelsPerUnit;

    // The start times: over one whole cycle of the bars, or none on a board without them.
    const FastBoard* board = pool_.board(level);
    const int cycle = board ? board->cycleFrames(kLongestCycleFrames) : 0;
    const std::vector<int> starts = startFrames(cycle);
    const bool timed = cycle > 0;

    // Plays each prefix (its first shot after `prefixWait` frames) followed by each aim; the aim's
    // own wait counts only for a first shot (a later shot leaves at the end of the turn before).
    auto playAll = [&](const std::vector<Drag>& prefix, int prefixWait, const std::vector<Aim>& aims) {
        std::vector<Play> plays;
        plays.reserve(aims.size());
        for (auto& a : aims) {
            Play p{level, prefix, prefix.empty() ? a.waitFrames : prefixWait};
            p.shots.push_back(dragOf(a, ppu));
            plays.push_back(std::move(p));
        }
        s.plays += static_cast<long long>(plays.size());
        return pool_.run(plays);
    };
    auto potted = [](const TrialResult& r, size_t shots) {
        return r.outcome == Outcome::CoinPotted && static_cast<size_t>(r.shotsPlayed) == shots;
    };

    // The coarse grid: every direction, a few strengths, every start time.
    std::vector<Aim> grid;
    const size_t strengths = options_.strengths.size(), times = starts.size();
    for (float a = 0; a < 360.0f - 1e-3f; a += options_.angleStep)
        for (float f : options_.strengths)
            for (int w : starts) grid.push_back({a, f * longestDrag(a), w});
    auto coarse = playAll({}, 0, grid);
    const size_t angles = grid.size() / (strengths * times);
    auto hitAt = [&](long ai, long fi, long ti) {
        if (fi < 0 || fi >= static_cast<long>(strengths) || ti < 0 || ti >= static_cast<long>(times))
            return false;
        long n = static_cast<long>(angles);
        size_t idx = (static_cast<size_t>(((ai % n) + n) % n) * strengths + static_cast<size_t>(fi)) * times +
                     static_cast<size_t>(ti);
        return potted(coarse[idx], 1);
    };

    // Centres to refine: hits with the most hitting neighbours; without hits, the near misses.
    std::vector<size_t> order;
    std::vector<int> score(grid.size(), 0);
    size_t hits = 0;
    for (size_t i = 0; i < grid.size(); ++i) {
        long ai = static_cast<long>(i / (strengths * times)), fi = static_cast<long>(i / times % strengths),
             ti = static_cast<long>(i % times);
        if (!potted(coarse[i], 1)) continue;
        ++hits;
        for (long da = -1; da <= 1; ++da)
            for (long df = -1; df <= 1; ++df)
                for (long dt = -1; dt <= 1; ++dt) score[i] += hitAt(ai + da, fi + df, ti + dt) ? 1 : 0;
        order.push_back(i);
    }
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return score[a] > score[b]; });
    if (order.empty()) {
        for (size_t i = 0; i < grid.size(); ++i)
            if (coarse[i].outcome == Outcome::None) order.push_back(i);
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return coarse[a].coinToPocket < coarse[b].coinToPocket; });
    }
    auto centres = spread(order, grid, hits ? 4 : 6, 3.0f);
    say(std::to_string(grid.size()) + " shots (" + std::to_string(times) + " start times over a cycle of " +
        std::to_string(cycle) + " frames), " + std::to_string(hits) + " pot");

    // Refinement: a wide grid around each centre; the best shot is the inner point whose
    // forgiveness neighbourhood (all inside the wide grid) pots most often, among those whose
    // timing window is wide enough for a person's hand when there is one.
    struct Scored {
        float share;
        Aim aim;
    };
    std::vector<Scored> found;
    const int half = kWideSide / 2, inner = kSide / 2;
    const int wideTimes = timed ? kWideSide : 1, halfT = timed ? half : 0, innerT = timed ? inner : 0;
    const int neighbours = kSide * kSide * (timed ? kSide : 1);
    for (size_t c : centres) {
        Aim centre = grid[c];
        std::vector<Aim> wide;
        const float stepA = kForgivingDegrees * 2 / (kSide - 1), stepS = kForgivingStrength * 2 / (kSide - 1);
        for (int i = -half; i <= half; ++i)
            for (int j = -half; j <= half; ++j)
                for (int t = -halfT; t <= halfT; ++t)
                    wide.push_back({wrap(centre.degrees + static_cast<float>(i) * stepA),
                                    centre.length * (1 + static_cast<float>(j) * stepS),
                                    std::max(0, centre.waitFrames + timingOffset(t))});
        auto local = playAll({}, 0, wide);
        auto index = [&](int i, int j, int t) {
            return static_cast<size_t>(((i + half) * kWideSide + j + half) * wideTimes + t + halfT);
        };
        auto at = [&](int i, int j, int t) { return potted(local[index(i, j, t)], 1); };
        for (int i = -inner; i <= inner; ++i)
            for (int j = -inner; j <= inner; ++j)
                for (int t = -innerT; t <= innerT; ++t) {
                    if (!at(i, j, t)) continue;
                    int n = 0;
                    for (int di = -inner; di <= inner; ++di)
                        for (int dj = -inner; dj <= inner; ++dj)
                            for (int dt = -innerT; dt <= innerT; ++dt)
                                n += at(i + di, j + dj, t + dt) ? 1 : 0;
                    found.push_back(
                        {static_cast<float>(n) / static_cast<float>(neighbours), wide[index(i, j, t)]});
                }
    }
    // Ties go to the point found first.
    std::stable_sort(found.begin(), found.end(),
                     [](const Scored& a, const Scored& b) { return a.share > b.share + 1e-6f; });
    float bestShare = found.empty() ? -1 : found.front().share;
    Aim best = found.empty() ? Aim{} : found.front().aim;
    if (timed && board) {
        size_t looked = 0;
        for (const Scored& c : found) {
            if (looked++ >= kWindowLooks) break;
            if (board->timingWindowFrames(dragOf(c.aim, ppu), c.aim.waitFrames, kWideWindowFrames) >=
                kWideWindowFrames) {
                bestShare = c.share;
                best = c.aim;
                break;
            }
        }
    }
    if (bestShare >= 0) {
        s.shots = {dragOf(best, ppu)};
        s.aims = {best};
        s.forgiveness = bestShare;
        say("one shot after " + std::to_string(best.waitFrames) + " frames, forgiveness " +
            std::to_string(static_cast<int>(std::lround(bestShare * 100))) + " %");
        return s;
    }

    // Sequences: the first shots that leave the coin nearest the pocket, then a grid after each.
    struct Prefix {
        std::vector<Drag> shots;
        std::vector<Aim> aims;
    };
    std::vector<Prefix> beam;
    {
        std::vector<size_t> near;
        for (size_t i = 0; i < grid.size(); ++i)
            if (coarse[i].outcome == Outcome::None) near.push_back(i);
        std::stable_sort(near.begin(), near.end(),
                         [&](size_t a, size_t b) { return coarse[a].coinToPocket < coarse[b].coinToPocket; });
        for (size_t i : spread(near, grid, 5, 6.0f)) beam.push_back({{dragOf(grid[i], ppu)}, {grid[i]}});
    }
    std::vector<Aim> next;
    for (float a = 0; a < 360.0f - 1e-3f; a += 3.0f)
        for (float f : {0.3f, 0.55f, 0.8f, 1.0f}) next.push_back({a, f * longestDrag(a)});
    for (size_t shots = 2; shots <= static_cast<size_t>(options_.maxShots) && !beam.empty(); ++shots) {
        struct Candidate {
            Prefix prefix;
            float coinToPocket;
        };
        std::vector<Candidate> after;
        for (auto& p : beam) {
            auto results = playAll(p.shots, p.aims.front().waitFrames, next);
            for (size_t i = 0; i < next.size(); ++i) {
                Prefix longer = p;
                longer.shots.push_back(dragOf(next[i], ppu));
                longer.aims.push_back(next[i]);
                if (potted(results[i], shots)) {
                    s.shots = longer.shots;
                    s.aims = longer.aims;
                    say(std::to_string(shots) + " shots");
                    return s;
                }
                if (results[i].outcome == Outcome::None &&
                    static_cast<size_t>(results[i].shotsPlayed) == shots)
                    after.push_back({std::move(longer), results[i].coinToPocket});
            }
        }
        std::stable_sort(after.begin(), after.end(), [](const Candidate& a, const Candidate& b) {
            return a.coinToPocket < b.coinToPocket;
        });
        beam.clear();
        for (auto& c : after) {
            if (beam.size() >= 3) break;
            beam.push_back(std::move(c.prefix));
        }
        say("no pot in " + std::to_string(shots) + " shots");
    }
    return s;
}

}  // namespace tessaro::levels
