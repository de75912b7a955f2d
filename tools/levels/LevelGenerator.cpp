#include "tools/levels/LevelGenerator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <random>
#include <set>

#include "scenes/PlaySceneData.h"

namespace tessaro::levels {

namespace {

using Cell = std::pair<int, int>;

struct P2 {
    float x = 0, y = 0;
    P2 operator+(P2 o) const { return {x + o.x, y + o.y}; }
    P2 operator-(P2 o) const { return {x - o.x, y - o.y}; }
    P2 operator*(float s) const { return {x * s, y * s}; }
    float len() const { return std::sqrt(x * x + y * y); }
    P2 unit() const {
        float l = len();
        return l > 0 ? P2{x / l, y / l} : P2{};
    }
};

float dot(P2 a, P2 b) {
    return a.x * b.x + a.y * b.y;
}

// How hard a level is, by its number: the curve of the game. Straight shots first, then banks off
// the walls, moving obstacles of both kinds from level 8, speed pads and turned obstacles later,
// turned grids and larger boards near the end.
struct Tier {
    int width, height;  // inner size in cells
    int shapes;         // inner wall pieces
    int obstacles;      // moving obstacles
    int pads;           // speed pads
    bool bank;          // the straight shot is blocked; a bank off a wall is the way
    bool turnedObstacles;
    float scale;      // grid scale
    float rotation;   // grid rotation in degrees (0, 90, 180, 270)
    bool close;       // a short, forgiving straight shot (the first levels)
    bool twoShot;     // the coin lies too far from the pocket, behind a wall, for one shot
    bool tight;       // the late levels: long ways from striker to coin and coin to pocket
    bool doubleBank;  // neither a straight shot nor one rebound off the frame reaches the coin
};

// The levels whose best solution takes two shots: spread over the second half so that two stars
// is now and then the fair result.
bool twoShotLevel(int n) {
    for (int k : {25, 29, 37, 41, 47, 53, 58})
        if (k == n) return true;
    return false;
}

Tier tierOf(int n) {
    Tier t{};
    t.width = 6 + (n > 20 ? 1 : 0) + (n > 44 ? 1 : 0);
    t.height = 10 + (n > 12 ? 1 : 0) + (n > 32 ? 1 : 0) + (n > 50 ? 1 : 0);
    t.shapes = n == 1 ? 0 : (n <= 3 ? 1 : std::min(1 + (n - 4) / 5, 7));
    // The first ten boards stand still, so a shot pots whenever it leaves.
    t.obstacles = n <= 10 ? 0 : (n < 18 ? 1 : (n < 38 ? 2 : 3));
    t.pads = n < 22 ? 0 : (n < 40 ? 1 : 2);
    t.bank = (n >= 5 && n <= 7) || (n > 10 && n % 3 == 0);
    t.twoShot = twoShotLevel(n);
    // A two-shot board stands still too: the second shot is aimed at the coin where the first left it.
    if (t.twoShot) t.obstacles = 0, t.bank = false, t.shapes += 2;
    // From level 31 a bank level asks for two rebounds; such a board is hard enough without the
    // long ways of the other late levels.
    t.doubleBank = t.bank && n > 30;
    t.tight = n > 40 && !t.doubleBank;
    // A long-way board stands still: its aim is hard at every start time, not only at a few.
    if (t.tight) t.obstacles = 0;
    t.turnedObstacles = n >= 26;
    t.scale = n > 50 ? 0.85f : (n > 44 ? 0.92f : 1.0f);
    t.rotation = 0;
    if (n >= 46 && n % 4 == 2) t.rotation = 180;
    if (n >= 46 && n % 4 == 0) t.rotation = 90;
    if (n >= 53 && n % 4 == 1) t.rotation = 270;
    // A quarter-turned board lies on its side: made wide and low, it stands tall on the screen.
    if (t.rotation == 90 || t.rotation == 270) std::swap(t.width, t.height), t.width = std::min(t.width, 12);
    t.close = n <= 10;
    return t;
}

// A board in cell units: cells 0..width+1 by 0..height+1, the frame of walls on its edge.
class Board {
  public:
    Board(int w, int h) : w_(w), h_(h) {}
    int width() const { return w_; }
    int height() const { return h_; }
    bool solid(int x, int y) const {
        if (x <= 0 || y <= 0 || x > w_ || y > h_) return true;
        return inner_.count({x, y}) != 0;
    }
    void add(int x, int y, int group) {
        if (x >= 1 && y >= 1 && x <= w_ && y <= h_) inner_[{x, y}] = group;
    }
    const std::map<Cell, int>& inner() const { return inner_; }
    /// Speed pads are solid cells of their own tile map.
    void addPad(int x, int y) {
        if (x >= 1 && y >= 1 && x <= w_ && y <= h_) inner_[{x, y}] = kPad;
    }
    static constexpr int kPad = 9;

    /// The free distance a circle needs: true when a circle of this radius at p touches no wall.
    bool clear(P2 p, float r) const {
        int x0 = static_cast<int>(std::floor(p.x - r)), x1 = static_cast<int>(std::floor(p.x + r));
        int y0 = static_cast<int>(std::floor(p.y - r)), y1 = static_cast<int>(std::floor(p.y + r));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                if (!solid(x, y)) continue;
                float nx = std::clamp(p.x, static_cast<float>(x), static_cast<float>(x + 1));
                float ny = std::clamp(p.y, static_cast<float>(y), static_cast<float>(y + 1));
                if ((p.x - nx) * (p.x - nx) + (p.y - ny) * (p.y - ny) < r * r) return false;
            }
        return true;
    }
    /// True when every open cell can be reached from every other through cells that share a side:
    /// no part of the board is walled off where a piece could never get out of.
    bool connected() const {
        std::set<Cell> open, seen;
        for (int y = 1; y <= h_; ++y)
            for (int x = 1; x <= w_; ++x)
                if (!solid(x, y)) open.insert({x, y});
        if (open.empty()) return false;
        std::vector<Cell> todo{*open.begin()};
        seen.insert(todo.back());
        while (!todo.empty()) {
            Cell c = todo.back();
            todo.pop_back();
            for (Cell n : {Cell{c.first + 1, c.second}, Cell{c.first - 1, c.second},
                           Cell{c.first, c.second + 1}, Cell{c.first, c.second - 1}})
                if (open.count(n) && seen.insert(n).second) todo.push_back(n);
        }
        return seen.size() == open.size();
    }
    /// True when a circle of this radius moves from a to b without touching a wall.
    bool clearPath(P2 a, P2 b, float r) const {
        float l = (b - a).len();
        int steps = std::max(1, static_cast<int>(l / 0.05f));
        for (int i = 0; i <= steps; ++i)
            if (!clear(a + (b - a) * (static_cast<float>(i) / static_cast<float>(steps)), r)) return false;
        return true;
    }

  private:
    int w_, h_;
    std::map<Cell, int> inner_;
};

// One inner wall piece at a random place: a bar with a gap, a short bar, a pillar or an L.
void addShape(Board& b, std::mt19937_64& rng, int group) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, std::max(lo, hi))(rng); };
    int kind = pick(0, 3);
    int W = b.width(), H = b.height();
    switch (kind) {
        case 0: {  // a horizontal bar across the board with a gap of two cells
            int y = pick(3, H - 2), gap = pick(1, W - 1);
            for (int x = 1; x <= W; ++x)
                if (x != gap && x != gap + 1) b.add(x, y, group);
            break;
        }
        case 1: {  // a short bar, lying or standing
            bool lying = pick(0, 1) == 0;
            int len = pick(2, 3), x = pick(1, W - (lying ? len : 0)), y = pick(2, H - (lying ? 0 : len));
            for (int i = 0; i < len; ++i) b.add(lying ? x + i : x, lying ? y : y + i, group);
            break;
        }
        case 2: {  // a pillar
            int x = pick(2, W - 2), y = pick(2, H - 2), s = pick(1, 2);
            for (int i = 0; i < s; ++i)
                for (int j = 0; j < s; ++j) b.add(x + i, y + j, group);
            break;
        }
        default: {  // an L
            int x = pick(2, W - 2), y = pick(2, H - 3);
            int dx = pick(0, 1) ? 1 : -1;
            b.add(x, y, group);
            b.add(x, y + 1, group);
            b.add(x + dx, y, group);
            break;
        }
    }
}

// Whether the coin at c can be sent into the pocket at t by a striker at s: the coin's way to the
// pocket is free, and the striker reaches the point where it touches the coin on the far side of
// the pocket either straight or by one rebound off the frame, meeting it at a usable angle.
struct Shot {
    bool straight = false, bank = false, doubleBank = false;
};

// The frame's four inner faces (left, right, bottom, top) as the lines a disc of radius r touches
// them on: the reflection lines of its centre.
using FrameLines = std::array<float, 4>;
FrameLines frameLines(const Board& b, float r) {
    return {1 + r, static_cast<float>(b.width() + 1) - r, 1 + r, static_cast<float>(b.height() + 1) - r};
}

// Where the line from a towards b crosses the frame face `i` (0 left, 1 right, 2 bottom, 3 top,
// each at the centre's reflection line), as the share of the way from a to b; nullopt when it
// does not cross it between the two (within `margin` of either end).
std::optional<float> crossing(const FrameLines& lines, int i, P2 a, P2 b, float margin = 0.05f) {
    bool vertical = i < 2;
    P2 d = b - a;
    float denom = vertical ? d.x : d.y;
    if (std::fabs(denom) < 1e-4f) return std::nullopt;
    float k = (vertical ? lines[i] - a.x : lines[i] - a.y) / denom;
    if (k <= margin || k >= 1 - margin) return std::nullopt;
    return k;
}

P2 mirrored(const FrameLines& lines, int i, P2 p) {
    return i < 2 ? P2{2 * lines[i] - p.x, p.y} : P2{p.x, 2 * lines[i] - p.y};
}

Shot shotsOf(const Board& b, P2 s, P2 c, P2 t, float rs, float rc) {
    Shot out;
    if (!b.clearPath(c, t, rc)) return out;
    P2 aim = (t - c).unit();
    P2 ghost = c - aim * (rs + rc);
    auto usable = [&](P2 from) { return dot((ghost - from).unit(), aim) > 0.6f; };
    // Stop the check just short of the touching point: the coin itself is not a wall.
    auto reaches = [&](P2 from) { return b.clearPath(from, ghost, rs) && usable(from); };
    out.straight = reaches(s);
    // Rebounds off the four inner faces of the frame.
    const FrameLines lines = frameLines(b, rs);
    for (int i = 0; i < 4 && !out.bank; ++i) {
        P2 mirror = mirrored(lines, i, ghost);
        auto k = crossing(lines, i, s, mirror);
        if (!k) continue;
        P2 q = s + (mirror - s) * *k;
        out.bank = b.clearPath(s, q, rs) && reaches(q);
    }
    // Two rebounds, off face i and then face j: the path unfolded through both mirrors.
    for (int i = 0; i < 4 && !out.doubleBank; ++i)
        for (int j = 0; j < 4 && !out.doubleBank; ++j) {
            if (i == j) continue;
            P2 viaJ = mirrored(lines, j, ghost), viaBoth = mirrored(lines, i, viaJ);
            auto k1 = crossing(lines, i, s, viaBoth);
            if (!k1) continue;
            P2 q1 = s + (viaBoth - s) * *k1;
            auto k2 = crossing(lines, j, q1, viaJ);
            if (!k2) continue;
            P2 q2 = q1 + (viaJ - q1) * *k2;
            out.doubleBank = b.clearPath(s, q1, rs) && b.clearPath(q1, q2, rs) && reaches(q2);
        }
    return out;
}

// Whether the coin at c reaches the pocket at t straight or by one rebound off the frame.
bool coinReaches(const Board& b, P2 c, P2 t, float rc) {
    if (b.clearPath(c, t, rc)) return true;
    const FrameLines lines = frameLines(b, rc);
    for (int i = 0; i < 4; ++i) {
        P2 mirror = mirrored(lines, i, t);
        auto k = crossing(lines, i, c, mirror, 0.02f);
        if (!k) continue;
        P2 q = c + (mirror - c) * *k;
        if (b.clearPath(c, q, rc) && b.clearPath(q, t, rc)) return true;
    }
    return false;
}

struct Placed {
    Board board;
    P2 striker, coin, pocket;
    std::vector<LevelObstacle> obstacles[2];  // in cell units; rotation in degrees
};

bool farFrom(P2 p, std::initializer_list<P2> others, float d) {
    for (P2 o : others)
        if ((p - o).len() < d) return false;
    return true;
}

bool tryLevel(int n, const Tier& tier, std::mt19937_64& rng, Placed& out) {
    auto real = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, std::max(lo, hi))(rng); };
    const float rs = PlaySceneData::kStrikerRadius, rc = PlaySceneData::kCoinRadius;
    const float W = static_cast<float>(tier.width), H = static_cast<float>(tier.height);
    Board b(tier.width, tier.height);
    for (int i = 0; i < tier.shapes; ++i) addShape(b, rng, i % 2);
    if (!b.connected()) return false;

    // Snap to tenths so the file reads well.
    auto tenth = [](float v) { return std::round(v * 10) / 10; };
    P2 s, c, t;
    if (n == 1) {  // the first level: one straight shot up the middle
        s = {W / 2 + 1, 2.5f};
        c = {W / 2 + 1, H / 2 + 1};
        t = {W / 2 + 1, H - 0.5f};
    } else if (tier.close) {
        // The first levels: the coin a little off the line from the striker to the pocket, the
        // pocket's side and the striker's stepping from level to level so that each looks new.
        auto golden = [&](float k) { return std::fmod(static_cast<float>(n) * 0.618f + k, 1.0f); };
        t = {tenth(1.8f + (W - 1.6f) * golden(0) + real(-0.3f, 0.3f)), tenth(real(H * 0.7f + 1, H + 0.2f))};
        s = {tenth(1.6f + (W - 1.2f) * golden(0.45f) + real(-0.3f, 0.3f)), tenth(real(1.6f, H * 0.35f + 1))};
        float k = real(0.45f, 0.65f);
        c = {tenth(s.x + (t.x - s.x) * k + real(-0.6f, 0.6f)), tenth(s.y + (t.y - s.y) * k)};
    } else if (tier.twoShot) {
        // The pocket high up, the coin low down and the striker beside it.
        t = {tenth(real(1.7f, W + 0.3f)), tenth(real(H * 0.75f + 1, H + 0.3f))};
        c = {tenth(real(1.8f, W + 0.2f)), tenth(real(2.5f, H * 0.4f + 1))};
        s = {tenth(real(1.5f, W + 0.5f)), tenth(real(1.5f, H * 0.45f + 1))};
    } else if (tier.tight) {
        // Striker low, coin in the middle, pocket high: a long way for each, so that a small
        // error in the aim grows into a miss.
        t = {tenth(real(1.7f, W + 0.3f)), tenth(real(H * 0.8f + 1, H + 0.3f))};
        c = {tenth(real(1.8f, W + 0.2f)), tenth(real(H * 0.4f + 1, H * 0.6f + 1))};
        s = {tenth(real(1.5f, W + 0.5f)), tenth(real(1.5f, H * 0.25f + 1))};
    } else {
        t = {tenth(real(1.7f, W + 0.3f)), tenth(real(H * 0.6f + 1, H + 0.3f))};
        s = {tenth(real(1.5f, W + 0.5f)), tenth(real(1.5f, H * 0.35f + 1))};
        c = {tenth(real(1.8f, W + 0.2f)), tenth(real(H * 0.3f + 1, H * 0.8f + 1))};
    }
    if (!b.clear(s, rs + 0.1f) || !b.clear(c, rc + 0.1f) || !b.clear(t, PlaySceneData::kPocketRadius))
        return false;
    if (!farFrom(s, {c, t}, 1.5f) || !farFrom(c, {t}, tier.close ? 1.5f : 1.2f)) return false;
    if (tier.close && (c - t).len() > 4.5f) return false;
    if (tier.tight && (c - t).len() * (s - c).len() < 25.0f) return false;
    Shot shot = shotsOf(b, s, c, t, rs, rc);
    if (tier.twoShot) {
        // No straight way for the coin and a long one: the first shot brings it out where a second
        // can pot it. The striker reaches the coin straight.
        if (coinReaches(b, c, t, rc) || (c - t).len() < 6.0f) return false;
        if (!b.clearPath(s, c - (c - s).unit() * (rs + rc), rs)) return false;
    } else if (tier.doubleBank) {
        if (shot.straight || shot.bank || !shot.doubleBank) return false;
    } else if (tier.bank ? (shot.straight || !shot.bank) : !shot.straight) {
        return false;
    }

    // Speed pads: one or two cells of their own, away from the pieces and off the coin's way.
    for (int i = 0; i < tier.pads; ++i) {
        bool placed = false;
        for (int tries = 0; tries < 100 && !placed; ++tries) {
            int x = pick(1, tier.width), y = pick(2, tier.height - 1);
            bool lying = pick(0, 1) == 0;
            int x2 = lying ? x + 1 : x, y2 = lying ? y : y + 1;
            if (x2 > tier.width || y2 > tier.height || b.solid(x, y) || b.solid(x2, y2)) continue;
            P2 mid{(static_cast<float>(x + x2) + 1) / 2, (static_cast<float>(y + y2) + 1) / 2};
            if (!farFrom(mid, {s, c, t}, 1.8f)) continue;
            Board trial = b;
            trial.addPad(x, y);
            trial.addPad(x2, y2);
            if (!trial.connected()) continue;
            Shot again = shotsOf(trial, s, c, t, rs, rc);
            if (tier.doubleBank ? (again.straight || again.bank || !again.doubleBank)
                                : !tier.twoShot && (tier.bank ? !again.bank : !again.straight))
                continue;
            b = trial;
            placed = true;
        }
        if (!placed) return false;
    }

    for (int i = 0; i < tier.obstacles; ++i) {
        bool placed = false;
        for (int tries = 0; tries < 200 && !placed; ++tries) {
            P2 o{std::round(real(1.8f, W + 0.2f) * 2) / 2, std::round(real(2, H) * 2) / 2};
            float rot = 0;
            if (tier.turnedObstacles && tries % 2 == 0) rot = (n + i) % 3 == 0 ? 45.0f : 90.0f;
            float half = PlaySceneData::kObstacleLength / 2 + 0.15f;
            P2 axis = rot == 90.0f ? P2{0, 1} : (rot == 45.0f ? P2{0.7071f, 0.7071f} : P2{1, 0});
            if (!b.clear(o, 0.35f) || !b.clear(o + axis * half, 0.25f) || !b.clear(o - axis * half, 0.25f))
                continue;
            if (!farFrom(o, {s, c, t}, 1.6f)) continue;
            bool apart = true;
            for (auto& list : out.obstacles)
                for (auto& e : list) apart = apart && (P2{e.x, e.y} - o).len() > 2.0f;
            if (!apart) continue;
            out.obstacles[(i + n) % 2].push_back({o.x, o.y, rot});
            placed = true;
        }
        if (!placed) return false;
    }
    out.board = b;
    out.striker = s;
    out.coin = c;
    out.pocket = t;
    return true;
}

// The level file's entry for a layout: the grid placed and scaled, the pieces in world units, the
// walls split into their tile maps.
LevelData entryOf(int n, const Tier& tier, const Placed& p, const CheckOptions& options) {
    const float s = tier.scale;
    const float boardW = static_cast<float>(tier.width + 2), boardH = static_cast<float>(tier.height + 2);
    const bool quarter = tier.rotation == 90 || tier.rotation == 270;
    const float screenW = (quarter ? boardH : boardW) * s, screenH = (quarter ? boardW : boardH) * s;
    LevelData d;
    // The grid's origin is the board's corner; the board's centre sits a little below the screen's.
    engine::Vec3 centre{0, -0.4f, 0};
    engine::Vec3 rotation{0, 0, tier.rotation};
    engine::Quat q = engine::Quat::euler(rotation);
    engine::Vec3 half{boardW * s / 2, boardH * s / 2, 0};
    d.gridPosition = centre - q * half;
    d.gridPosition = {std::round(d.gridPosition.x * 100) / 100, std::round(d.gridPosition.y * 100) / 100, 0};
    d.gridRotation = rotation;
    d.gridScale = {s, s, 1};
    // Portrait 9:16: fit the board's width and its height with room for the labels and the banner.
    float size = std::max((screenW + 0.4f) / (2 * 9.0f / 16.0f), (screenH + 3.2f) / 2);
    d.cameraSize = std::ceil(size * 2) / 2;

    engine::Mat4 toWorld = engine::Mat4::trs(d.gridPosition, q, d.gridScale);
    auto world = [&](P2 c) {
        engine::Vec3 w = toWorld.transformPoint({c.x, c.y, 0});
        return engine::Vec3{std::round(w.x * 1000) / 1000, std::round(w.y * 1000) / 1000, 0};
    };
    d.strikerPosition = world(p.striker);
    d.coinPosition = world(p.coin);
    d.targetPosition = world(p.pocket);
    for (int i = 0; i < 2; ++i)
        for (auto& o : p.obstacles[i]) {
            engine::Vec3 w = world({o.x, o.y});
            d.obstacles[i].push_back({w.x, w.y, std::fmod(o.rotation + rotation.z, 360.0f)});
        }

    // Tile maps: the frame, the inner walls, in later levels a second style of inner walls, and the
    // speed pads. Styles change from level to level so that no two neighbours look alike.
    std::vector<std::string> names;
    for (auto& t : options.tileNames)
        if (t != PlaySceneData::kSpeedPadTile) names.push_back(t);
    auto name = [&](size_t i) { return names.empty() ? std::string("Tile_Stone") : names[i % names.size()]; };
    const size_t styles = std::max<size_t>(1, names.size());
    const size_t un = static_cast<size_t>(n);
    std::string frame = name((un * 5) % styles), innerA = name((un * 7 + 3) % styles),
                innerB = name((un * 11 + 6) % styles);
    if (innerA == frame) innerA = name((un * 7 + 4) % styles);
    if (innerB == frame || innerB == innerA) innerB = name((un * 11 + 8) % styles);
    LevelTilemap frameMap, innerMap, accentMap, padMap;
    for (int y = 0; y <= tier.height + 1; ++y)
        for (int x = 0; x <= tier.width + 1; ++x) {
            bool edge = x == 0 || y == 0 || x == tier.width + 1 || y == tier.height + 1;
            if (edge) frameMap.tiles.push_back({{x, y, 0}, frame});
            auto it = p.board.inner().find({x, y});
            if (it == p.board.inner().end()) continue;
            if (it->second == Board::kPad)
                padMap.tiles.push_back({{x, y, 0}, std::string(PlaySceneData::kSpeedPadTile)});
            else if (n > 20 && it->second == 1)
                accentMap.tiles.push_back({{x, y, 0}, innerB});
            else
                innerMap.tiles.push_back({{x, y, 0}, innerA});
        }
    d.tileMaps.push_back(std::move(frameMap));
    if (!innerMap.tiles.empty()) d.tileMaps.push_back(std::move(innerMap));
    if (!accentMap.tiles.empty()) d.tileMaps.push_back(std::move(accentMap));
    if (!padMap.tiles.empty()) d.tileMaps.push_back(std::move(padMap));
    return d;
}

}  // namespace

LevelGoal GoalOf(int n) {
    LevelGoal g;
    Tier t = tierOf(n);
    g.moving = t.obstacles > 0;
    if (t.twoShot) {
        g.shots = 2;
        return g;
    }
    // Forgiving first levels; the last twenty ask for a precise aim.
    g.minForgiveness = n <= 20 ? 0.5f : (n <= 40 ? 0.2f : 0.1f);
    if (n > 40) g.maxForgiveness = 0.4f;
    // From level 31 on a bank level's best way goes off two walls before it meets the coin.
    if (t.doubleBank) g.minWallContacts = 2;
    return g;
}

LevelData GenerateLevel(int n, const CheckOptions& options, int variant) {
    Tier tier = tierOf(n);
    std::mt19937_64 rng(0x7e55a0 + static_cast<unsigned>(n) + 7919u * static_cast<unsigned>(variant));
    Placed p{Board(tier.width, tier.height), {}, {}, {}, {}};
    LevelData d;
    bool ok = false;
    for (int attempt = 0; attempt < 20000 && !ok; ++attempt) {
        p.obstacles[0].clear();
        p.obstacles[1].clear();
        ok = tryLevel(n, tier, rng, p);
        // The board must be at rest before the first shot: no bar may reach a piece or the pocket.
        if (ok) {
            d = entryOf(n, tier, p, options);
            ok = BarProblems(d, options).empty();
        }
        // A rare tier that finds no layout gives up one requirement at a time.
        if (!ok && attempt == 10000)
            tier.bank = tier.doubleBank = tier.tight = false, tier.shapes = std::max(0, tier.shapes - 1);
    }
    if (!ok) d = entryOf(n, tier, p, options);
    return d;
}

LevelJson GenerateLevelFile(int count, const CheckOptions& options) {
    LevelJson root = LevelJson::object();
    std::mt19937_64 names(20240605);
    for (int n = 1; n <= count; ++n)
        LevelFile::Put(root, "Level" + std::to_string(n),
                       LevelFile::WriteEntry(GenerateLevel(n, options), names));
    return root;
}

}  // namespace tessaro::levels
