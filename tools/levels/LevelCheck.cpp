#include "tools/levels/LevelCheck.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <ostream>
#include <set>
#include <sstream>

#include "progress/LevelSelector.h"
#include "scenes/PlaySceneData.h"

namespace tessaro::levels {

CheckOptions CheckOptions::Game() {
    CheckOptions o;
    for (auto n : PlaySceneData::kTileNames) o.tileNames.emplace_back(n);
    o.tileNames.emplace_back(PlaySceneData::kSpeedPadTile);
    o.strikerRadius = PlaySceneData::kStrikerRadius;
    o.coinRadius = PlaySceneData::kCoinRadius;
    o.pocketRadius = PlaySceneData::kPocketRadius;
    o.obstacleLength = PlaySceneData::kObstacleLength;
    o.obstacleThickness = PlaySceneData::kObstacleThickness;
    o.numberOfLevels = LevelSelector::numberOfLevels;
    return o;
}

namespace {

std::string num(float v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

std::string point(engine::Vec3 p) {
    return "(" + num(p.x) + ", " + num(p.y) + ")";
}

// The walls in the grid's cell space: the union of the solid cells of every tile map (tile maps
// are rebuilt at the grid's origin, so their cells share one space), and which empty cells the
// walls do not enclose.
class Walls {
  public:
    using Cell = std::pair<int, int>;
    Walls(const LevelData& level, const std::set<std::string, std::less<>>& known) {
        for (auto& map : level.tileMaps)
            for (auto& t : map.tiles)
                if (t.spriteName && known.count(*t.spriteName)) solid_.insert({t.cell.x, t.cell.y});
        if (solid_.empty()) return;
        min_ = max_ = *solid_.begin();
        for (auto& c : solid_) {
            min_.first = std::min(min_.first, c.first);
            min_.second = std::min(min_.second, c.second);
            max_.first = std::max(max_.first, c.first);
            max_.second = std::max(max_.second, c.second);
        }
        // Flood the empty cells from a frame one cell outside the walls' bounds.
        --min_.first, --min_.second, ++max_.first, ++max_.second;
        std::vector<Cell> todo;
        for (int x = min_.first; x <= max_.first; ++x)
            todo.insert(todo.end(), {{x, min_.second}, {x, max_.second}});
        for (int y = min_.second; y <= max_.second; ++y)
            todo.insert(todo.end(), {{min_.first, y}, {max_.first, y}});
        while (!todo.empty()) {
            Cell c = todo.back();
            todo.pop_back();
            if (c.first < min_.first || c.first > max_.first || c.second < min_.second ||
                c.second > max_.second)
                continue;
            if (solid_.count(c) || !outside_.insert(c).second) continue;
            todo.insert(todo.end(), {{c.first + 1, c.second},
                                     {c.first - 1, c.second},
                                     {c.first, c.second + 1},
                                     {c.first, c.second - 1}});
        }
    }

    bool any() const { return !solid_.empty(); }
    /// The open cells the walls enclose, split into the areas a piece can roll between (cells
    /// joined by a side; two walls meeting at a corner close the way). Largest area first.
    std::vector<std::vector<Cell>> openAreas() const {
        std::set<Cell> seen;
        std::vector<std::vector<Cell>> areas;
        for (int y = min_.second + 1; y < max_.second; ++y)
            for (int x = min_.first + 1; x < max_.first; ++x) {
                Cell start{x, y};
                if (solid_.count(start) || outside_.count(start) || seen.count(start)) continue;
                std::vector<Cell> area, todo{start};
                seen.insert(start);
                while (!todo.empty()) {
                    Cell c = todo.back();
                    todo.pop_back();
                    area.push_back(c);
                    for (Cell n : {Cell{c.first + 1, c.second}, Cell{c.first - 1, c.second},
                                   Cell{c.first, c.second + 1}, Cell{c.first, c.second - 1}})
                        if (!solid_.count(n) && !outside_.count(n) && seen.insert(n).second)
                            todo.push_back(n);
                }
                std::sort(area.begin(), area.end());
                areas.push_back(std::move(area));
            }
        std::stable_sort(areas.begin(), areas.end(),
                         [](const auto& a, const auto& b) { return a.size() > b.size(); });
        return areas;
    }
    bool solid(int x, int y) const { return solid_.count({x, y}) != 0; }
    /// True when the walls enclose the local point.
    bool encloses(engine::Vec3 local) const {
        if (solid_.empty()) return false;
        Cell c{static_cast<int>(std::floor(local.x)), static_cast<int>(std::floor(local.y))};
        if (c.first <= min_.first || c.first >= max_.first || c.second <= min_.second ||
            c.second >= max_.second)
            return false;
        return !outside_.count(c);
    }
    /// A solid cell that a circle at the local point overlaps, if any.
    bool overlaps(engine::Vec3 local, float radius, Cell& hit) const {
        int x0 = static_cast<int>(std::floor(local.x - radius)),
            x1 = static_cast<int>(std::floor(local.x + radius));
        int y0 = static_cast<int>(std::floor(local.y - radius)),
            y1 = static_cast<int>(std::floor(local.y + radius));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                if (!solid(x, y)) continue;
                float nx = std::clamp(local.x, static_cast<float>(x), static_cast<float>(x + 1));
                float ny = std::clamp(local.y, static_cast<float>(y), static_cast<float>(y + 1));
                float dx = local.x - nx, dy = local.y - ny;
                if (dx * dx + dy * dy < radius * radius) {
                    hit = {x, y};
                    return true;
                }
            }
        return false;
    }

  private:
    std::set<Cell> solid_, outside_;
    Cell min_{}, max_{};
};

}  // namespace

std::vector<std::string> LayoutProblems(const LevelData& level, const CheckOptions& options) {
    std::vector<std::string> out;
    std::set<std::string, std::less<>> known(options.tileNames.begin(), options.tileNames.end());
    for (size_t j = 0; j < level.tileMaps.size(); ++j) {
        const auto& tiles = level.tileMaps[j].tiles;
        for (size_t k = 0; k < tiles.size(); ++k)
            if (tiles[k].spriteName && !known.count(*tiles[k].spriteName))
                out.push_back("tile map " + std::to_string(j + 1) + " tile " + std::to_string(k + 1) +
                              " names the unknown sprite \"" + *tiles[k].spriteName + "\"");
    }

    Walls walls(level, known);
    if (!walls.any()) {
        out.push_back("the board has no walls");
        return out;
    }
    engine::Mat4 toGrid =
        engine::Mat4::trs(level.gridPosition, engine::Quat::euler(level.gridRotation), level.gridScale)
            .inverse();
    // Radii measured in cells: the grid's smallest scale makes a circle largest in cell units.
    float cellScale = std::min(std::fabs(level.gridScale.x), std::fabs(level.gridScale.y));

    auto piece = [&](const std::string& what, engine::Vec3 world, float radius) {
        engine::Vec3 local = toGrid.transformPoint(world);
        if (!walls.encloses(local)) {
            out.push_back(what + " at " + point(world) + " lies outside the walls");
            return;
        }
        std::pair<int, int> cell;
        if (radius > 0 && walls.overlaps(local, radius / cellScale, cell))
            out.push_back(what + " at " + point(world) + " overlaps the wall cell (" +
                          std::to_string(cell.first) + ", " + std::to_string(cell.second) + ")");
    };
    // Every open cell must be one area with the pieces in it: a piece can never be shut away where
    // no shot reaches it, and no part of the board is cut off.
    auto areas = walls.openAreas();
    for (size_t i = 1; i < areas.size(); ++i)
        out.push_back("the open cells from (" + std::to_string(areas[i].front().first) + ", " +
                      std::to_string(areas[i].front().second) + ") (" + std::to_string(areas[i].size()) +
                      (areas[i].size() == 1 ? " cell" : " cells") +
                      ") are walled off from the rest of the board");
    piece("the striker", level.strikerPosition, options.strikerRadius);
    piece("the coin", level.coinPosition, options.coinRadius);
    piece("the pocket", level.targetPosition, 0);
    for (size_t i = 0; i < 2; ++i)
        for (size_t k = 0; k < level.obstacles[i].size(); ++k) {
            auto& o = level.obstacles[i][k];
            piece("obstacle " + std::to_string(k + 1) + " of list " + std::to_string(i), {o.x, o.y, 0}, 0);
        }
    return out;
}

namespace {

using Poly = std::array<engine::Vec2, 4>;

// Two convex quads are apart when some edge normal of either separates them by more than `gap`.
bool quadsTouch(const Poly& a, const Poly& b, float gap) {
    for (const Poly* p : {&a, &b})
        for (size_t i = 0; i < 4; ++i) {
            engine::Vec2 e = (*p)[(i + 1) % 4] - (*p)[i];
            float len = std::sqrt(e.x * e.x + e.y * e.y);
            if (len <= 0) continue;
            engine::Vec2 n{-e.y / len, e.x / len};
            float a0 = 1e30f, a1 = -1e30f, b0 = 1e30f, b1 = -1e30f;
            for (auto& v : a) {
                float d = v.x * n.x + v.y * n.y;
                a0 = std::min(a0, d), a1 = std::max(a1, d);
            }
            for (auto& v : b) {
                float d = v.x * n.x + v.y * n.y;
                b0 = std::min(b0, d), b1 = std::max(b1, d);
            }
            if (a1 + gap < b0 || b1 + gap < a0) return false;
        }
    return true;
}

// The distance from a point to a box of half extents (hx, hy) centred at `c`, turned by `u`.
float boxDistance(engine::Vec2 p, engine::Vec2 c, engine::Vec2 u, float hx, float hy) {
    engine::Vec2 d = p - c;
    float lx = d.x * u.x + d.y * u.y, ly = -d.x * u.y + d.y * u.x;
    float ox = std::max(0.0f, std::fabs(lx) - hx), oy = std::max(0.0f, std::fabs(ly) - hy);
    return std::sqrt(ox * ox + oy * oy);
}

}  // namespace

std::vector<std::string> BarProblems(const LevelData& level, const CheckOptions& options) {
    std::vector<std::string> out;
    if (options.obstacleLength <= 0) return out;
    std::set<std::string, std::less<>> known(options.tileNames.begin(), options.tileNames.end());
    // Every solid cell as a quad in world space (speed pads included: a bar turns at them too).
    engine::Mat4 toWorld =
        engine::Mat4::trs(level.gridPosition, engine::Quat::euler(level.gridRotation), level.gridScale);
    std::set<std::pair<int, int>> cells;
    for (auto& map : level.tileMaps)
        for (auto& t : map.tiles)
            if (t.spriteName && known.count(*t.spriteName)) cells.insert({t.cell.x, t.cell.y});
    std::vector<Poly> walls;
    for (auto [x, y] : cells) {
        Poly q;
        const float fx = static_cast<float>(x), fy = static_cast<float>(y);
        const engine::Vec3 corners[4] = {{fx, fy, 0}, {fx + 1, fy, 0}, {fx + 1, fy + 1, 0}, {fx, fy + 1, 0}};
        for (size_t i = 0; i < 4; ++i) q[i] = toWorld.transformPoint(corners[i]).xy();
        walls.push_back(q);
    }
    if (walls.empty()) return out;
    const float hx = options.obstacleLength / 2, hy = options.obstacleThickness / 2;
    // Box2D's shapes touch a skin's width before they overlap.
    constexpr float kSkin = 0.02f, kStep = 0.01f;
    // Far enough to cross any board; a bar that finds no wall this far is stopped here.
    constexpr float kReach = 200;
    auto boxAt = [&](engine::Vec2 c, engine::Vec2 u) {
        engine::Vec2 ax{u.x * hx, u.y * hx}, ay{-u.y * hy, u.x * hy};
        return Poly{c - ax - ay, c + ax - ay, c + ax + ay, c - ax + ay};
    };
    auto hitsWall = [&](engine::Vec2 c, engine::Vec2 u) {
        Poly box = boxAt(c, u);
        for (auto& w : walls)
            if (quadsTouch(box, w, kSkin)) return true;
        return false;
    };
    struct Piece {
        const char* name;
        engine::Vec2 at;
        float radius;
    };
    const Piece pieces[3] = {{"the striker", level.strikerPosition.xy(), options.strikerRadius},
                             {"the coin", level.coinPosition.xy(), options.coinRadius},
                             {"the pocket's mouth", level.targetPosition.xy(), options.pocketRadius}};
    for (size_t list = 0; list < 2; ++list)
        for (size_t k = 0; k < level.obstacles[list].size(); ++k) {
            const LevelObstacle& o = level.obstacles[list][k];
            const float a = o.rotation * engine::kDeg2Rad;
            const engine::Vec2 u{std::cos(a), std::sin(a)}, start{o.x, o.y};
            // The stops on both sides: the bar moves until it touches a wall, then turns.
            float stop[2] = {0, 0};
            for (int side = 0; side < 2; ++side) {
                const float sign = side == 0 ? 1.0f : -1.0f;
                float t = 0;
                while (t < kReach && !hitsWall(start + u * (sign * t), u)) t += kStep;
                stop[side] = sign * t;
            }
            const std::string bar = "obstacle " + std::to_string(k + 1) + " of list " + std::to_string(list) +
                                    " at " + point({o.x, o.y, 0});
            for (const Piece& p : pieces) {
                // Every place of the bar along its path, a step apart.
                for (float t = stop[1]; t <= stop[0] + kStep / 2; t += kStep) {
                    if (boxDistance(p.at, start + u * t, u, hx, hy) < p.radius + kSkin) {
                        out.push_back(bar + " reaches " + p.name + " at " + point({p.at.x, p.at.y, 0}) +
                                      " on its way back and forth");
                        break;
                    }
                }
            }
        }
    return out;
}

LevelSummary CheckLevel(const LevelJson& root, const std::string& key, const CheckOptions& options) {
    LevelSummary s;
    s.key = key;
    s.present = root.is_object() && root.contains(key);
    auto reading = LevelFile::Read(root, key);
    s.problems = reading.errors;
    s.problems.insert(s.problems.end(), reading.notes.begin(), reading.notes.end());
    if (reading.data) {
        const LevelData& d = *reading.data;
        s.tileMaps = d.tileMaps.size();
        s.tiles = d.tileCount();
        s.obstacles[0] = d.obstacles[0].size();
        s.obstacles[1] = d.obstacles[1].size();
        s.cameraSize = d.cameraSize;
        auto layout = LayoutProblems(d, options);
        s.problems.insert(s.problems.end(), layout.begin(), layout.end());
        auto bars = BarProblems(d, options);
        s.problems.insert(s.problems.end(), bars.begin(), bars.end());
    }
    return s;
}

namespace {

void report(const LevelSummary& s, std::ostream& out, const char* remark) {
    out << s.key << remark << ": ";
    if (!s.present)
        out << "missing";
    else
        out << s.tileMaps << " tile map" << (s.tileMaps == 1 ? "" : "s") << ", " << s.tiles << " tile"
            << (s.tiles == 1 ? "" : "s") << ", obstacles " << s.obstacles[0] << "+" << s.obstacles[1]
            << ", camera size " << s.cameraSize;
    out << "\n";
    for (auto& p : s.problems) out << "  problem: " << p << "\n";
}

}  // namespace

int CheckFile(std::string_view text, const CheckOptions& options, std::ostream& out) {
    std::string error;
    auto root = LevelFile::Parse(text, error);
    if (!root) {
        out << "problem: " << error << "\n";
        return 1;
    }
    int bad = 0;
    std::set<std::string> played;
    for (int n = 1; n <= options.numberOfLevels; ++n) {
        std::string key = "Level" + std::to_string(n);
        played.insert(key);
        auto s = CheckLevel(*root, key, options);
        if (!s.problems.empty()) ++bad;
        report(s, out, "");
    }
    for (auto& [key, entry] : root->items()) {
        if (played.count(key)) continue;
        report(CheckLevel(*root, key, options), out, " (not one of the played levels)");
    }
    out << options.numberOfLevels << " levels checked: " << (options.numberOfLevels - bad) << " fine, " << bad
        << " with problems\n";
    return bad ? 1 : 0;
}

}  // namespace tessaro::levels
