#include "tools/levels/LevelGenerator.h"

#include <algorithm>
#include <cmath>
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

// How hard a level is, by its number.
struct Tier {
    int width, height;  // inner size in cells
    int shapes;         // inner wall pieces
    int obstacles;
    bool bank;    // the straight shot is blocked; a bank off a wall is the way
    float scale;  // grid scale
    bool turned;  // board turned half a round
};

Tier tierOf(int n) {
    Tier t{};
    t.width = 6 + (n > 20 ? 1 : 0) + (n > 40 ? 1 : 0);
    t.height = 10 + (n > 15 ? 1 : 0) + (n > 35 ? 1 : 0);
    t.shapes = n <= 5 ? 0 : std::min(1 + (n - 6) / 5, 8);
    t.obstacles = n < 16 ? 0 : (n < 30 ? 1 : (n < 46 ? 2 : 3));
    t.bank = n >= 9 && (n % 3 == 0 || n >= 50);
    t.scale = n > 40 ? 0.9f : 1.0f;
    t.turned = n >= 44 && n % 7 == 2;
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
    bool straight = false, bank = false;
};

Shot shotsOf(const Board& b, P2 s, P2 c, P2 t, float rs, float rc) {
    Shot out;
    if (!b.clearPath(c, t, rc)) return out;
    P2 aim = (t - c).unit();
    P2 ghost = c - aim * (rs + rc);
    auto usable = [&](P2 from) { return dot((ghost - from).unit(), aim) > 0.6f; };
    // Stop the check just short of the touching point: the coin itself is not a wall.
    auto reaches = [&](P2 from) { return b.clearPath(from, ghost, rs) && usable(from); };
    out.straight = reaches(s);
    // Rebounds off the four inner faces of the frame, the centre's reflection line one radius in.
    const float lines[4] = {1 + rs, static_cast<float>(b.width() + 1) - rs, 1 + rs,
                            static_cast<float>(b.height() + 1) - rs};
    for (int i = 0; i < 4 && !out.bank; ++i) {
        bool vertical = i < 2;
        float L = lines[i];
        P2 mirror = vertical ? P2{2 * L - ghost.x, ghost.y} : P2{ghost.x, 2 * L - ghost.y};
        P2 d = mirror - s;
        float denom = vertical ? d.x : d.y;
        if (std::fabs(denom) < 1e-4f) continue;
        float k = ((vertical ? L - s.x : L - s.y)) / denom;
        if (k <= 0.05f || k >= 0.95f) continue;
        P2 q = s + d * k;
        out.bank = b.clearPath(s, q, rs) && reaches(q);
    }
    return out;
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
    const float rs = PlaySceneData::kStrikerRadius, rc = PlaySceneData::kCoinRadius;
    const float W = static_cast<float>(tier.width), H = static_cast<float>(tier.height);
    Board b(tier.width, tier.height);
    for (int i = 0; i < tier.shapes; ++i) addShape(b, rng, i % 2);

    P2 s, c, t;
    if (n == 1) {  // the first level: one straight shot up the middle
        s = {W / 2 + 1, 2.5f};
        c = {W / 2 + 1, H / 2 + 1};
        t = {W / 2 + 1, H - 0.5f};
    } else {
        // Snap to tenths so the file reads well.
        auto tenth = [](float v) { return std::round(v * 10) / 10; };
        t = {tenth(real(1.7f, W + 0.3f)), tenth(real(H * 0.6f + 1, H + 0.3f))};
        s = {tenth(real(1.5f, W + 0.5f)), tenth(real(1.5f, H * 0.35f + 1))};
        c = {tenth(real(1.8f, W + 0.2f)), tenth(real(H * 0.3f + 1, H * 0.8f + 1))};
    }
    if (!b.clear(s, rs + 0.1f) || !b.clear(c, rc + 0.1f) || !b.clear(t, PlaySceneData::kPocketRadius))
        return false;
    if (!farFrom(s, {c, t}, 1.5f) || !farFrom(c, {t}, 1.2f)) return false;
    Shot shot = shotsOf(b, s, c, t, rs, rc);
    if (tier.bank ? (shot.straight || !shot.bank) : !shot.straight) return false;

    for (int i = 0; i < tier.obstacles; ++i) {
        bool placed = false;
        for (int tries = 0; tries < 200 && !placed; ++tries) {
            P2 o{std::round(real(1.8f, W + 0.2f) * 2) / 2, std::round(real(2, H) * 2) / 2};
            float rot = n >= 40 && i == 2 ? 45.0f : (tries % 3 == 0 && n >= 25 ? 90.0f : 0.0f);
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

}  // namespace

LevelData GenerateLevel(int n, const CheckOptions& options) {
    Tier tier = tierOf(n);
    std::mt19937_64 rng(0x7e55a0 + static_cast<unsigned>(n));
    Placed p{Board(tier.width, tier.height), {}, {}, {}, {}};
    bool ok = false;
    for (int attempt = 0; attempt < 20000 && !ok; ++attempt) {
        p.obstacles[0].clear();
        p.obstacles[1].clear();
        ok = tryLevel(n, tier, rng, p);
        // A rare tier that finds no layout gives up one requirement at a time.
        if (!ok && attempt == 10000) tier.bank = false, tier.shapes = std::max(0, tier.shapes - 1);
    }

    const float s = tier.scale;
    const float boardW = static_cast<float>(tier.width + 2), boardH = static_cast<float>(tier.height + 2);
    LevelData d;
    // The grid's origin is the board's corner; the board's centre sits a little below the screen's.
    engine::Vec3 centre{0, -0.4f, 0};
    engine::Vec3 rotation{0, 0, tier.turned ? 180.0f : 0.0f};
    engine::Quat q = engine::Quat::euler(rotation);
    engine::Vec3 half{boardW * s / 2, boardH * s / 2, 0};
    d.gridPosition = centre - q * half;
    d.gridPosition = {std::round(d.gridPosition.x * 100) / 100, std::round(d.gridPosition.y * 100) / 100, 0};
    d.gridRotation = rotation;
    d.gridScale = {s, s, 1};
    // Portrait 9:16: fit the board's width and its height with room for the labels and the banner.
    float size = std::max((boardW * s + 0.4f) / (2 * 9.0f / 16.0f), (boardH * s + 3.2f) / 2);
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

    // Tile maps: the frame, the inner walls, and in later levels a second colour of inner walls.
    const auto& names = options.tileNames;
    auto name = [&](size_t i) { return names.empty() ? std::string("Tile_Stone") : names[i % names.size()]; };
    std::string frame = name(5), innerA = name(static_cast<size_t>(n) % 5),
                innerB = name(static_cast<size_t>(n + 2) % 5);
    LevelTilemap frameMap, innerMap, accentMap;
    for (int y = 0; y <= tier.height + 1; ++y)
        for (int x = 0; x <= tier.width + 1; ++x) {
            bool edge = x == 0 || y == 0 || x == tier.width + 1 || y == tier.height + 1;
            if (edge) frameMap.tiles.push_back({{x, y, 0}, frame});
            auto it = p.board.inner().find({x, y});
            if (it == p.board.inner().end()) continue;
            if (n > 40 && it->second == 1)
                accentMap.tiles.push_back({{x, y, 0}, innerB});
            else
                innerMap.tiles.push_back({{x, y, 0}, innerA});
        }
    d.tileMaps.push_back(std::move(frameMap));
    if (!innerMap.tiles.empty()) d.tileMaps.push_back(std::move(innerMap));
    if (!accentMap.tiles.empty()) d.tileMaps.push_back(std::move(accentMap));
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
