#include "engine/physics/KinematicBroadPhase.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace engine {

namespace {

/// How far fattened bounds reach beyond a shape on every side, as Box2D's own.
constexpr float kMargin = b2_aabbExtension;
static_assert(kMargin > b2_linearSlop);
/// How many steps of its last movement a moving shape's fattened bounds reach ahead, so that a bar
/// at its steady speed leaves them only every few dozen steps.
constexpr float kLookAheadSteps = 16.0f;
/// The farthest the bounds reach ahead (a jump is no speed to look ahead by).
constexpr float kMaxReach = 2.0f * b2_maxTranslation;
/// Bounds closer than this count as overlapping: shapes that touch have overlapping bounds (their
/// skins included), and a sensor's overlap test allows a hair more.
constexpr float kTouchSlop = b2_linearSlop;
/// A cell is about twice a moving shape's fattened bounds across, and the grid has at most so
/// many cells (larger cells on a larger board); bounds beyond the grid fall in its edge cells.
constexpr float kCellsPerShape = 2.0f;
constexpr float kMinCellSize = 0.25f;
constexpr long long kMaxCells = 1 << 16;
/// A shape covering more cells than this is met by every lookup instead.
constexpr long long kMaxCellsOfAShape = 64;

bool overlap(float ax0, float ay0, float ax1, float ay1, float bx0, float by0, float bx1, float by1) {
    return ax0 <= bx1 && bx0 <= ax1 && ay0 <= by1 && by0 <= ay1;
}

/// The cell of a coordinate along one axis, clamped into the grid (NaN into its first cell).
int cellAlong(float v, float origin, float size, int count) {
    float c = std::floor((v - origin) / size);
    if (!(c >= 0)) return 0;
    if (c >= static_cast<float>(count - 1)) return count - 1;
    return static_cast<int>(c);
}

}  // namespace

KinematicBroadPhase::CellRange KinematicBroadPhase::cellsOf(const Box& box) const {
    return {cellAlong(box.x0, originX_, cellSize_, columns_), cellAlong(box.y0, originY_, cellSize_, rows_),
            cellAlong(box.x1, originX_, cellSize_, columns_), cellAlong(box.y1, originY_, cellSize_, rows_)};
}

void KinematicBroadPhase::place(int shape) {
    Shape& s = shapes_[static_cast<size_t>(shape)];
    s.cells = cellsOf(s.fat);
    const long long covered = static_cast<long long>(s.cells.x1 - s.cells.x0 + 1) *
                              static_cast<long long>(s.cells.y1 - s.cells.y0 + 1);
    s.big = covered > kMaxCellsOfAShape;
    if (s.big) {
        bigShapes_.push_back(shape);
        return;
    }
    for (int y = s.cells.y0; y <= s.cells.y1; ++y)
        for (int x = s.cells.x0; x <= s.cells.x1; ++x)
            cells_[static_cast<size_t>(y * columns_ + x)].push_back(shape);
}

void KinematicBroadPhase::unplace(int shape) {
    const Shape& s = shapes_[static_cast<size_t>(shape)];
    auto drop = [shape](std::vector<int>& list) {
        auto it = std::find(list.begin(), list.end(), shape);
        if (it == list.end()) return;
        *it = list.back();
        list.pop_back();
    };
    if (s.big) {
        drop(bigShapes_);
        return;
    }
    for (int y = s.cells.y0; y <= s.cells.y1; ++y)
        for (int x = s.cells.x0; x <= s.cells.x1; ++x) drop(cells_[static_cast<size_t>(y * columns_ + x)]);
}

void KinematicBroadPhase::pairUp(int a, int b) {
    if (a == b) return;
    Shape& sa = shapes_[static_cast<size_t>(a)];
    Shape& sb = shapes_[static_cast<size_t>(b)];
    if (sa.body == sb.body || (!sa.moving && !sb.moving)) return;
    if (!overlap(sa.fat.x0, sa.fat.y0, sa.fat.x1, sa.fat.y1, sb.fat.x0, sb.fat.y0, sb.fat.x1, sb.fat.y1))
        return;
    if (std::find(sa.partners.begin(), sa.partners.end(), b) != sa.partners.end()) return;  // kept already
    sa.partners.push_back(b);
    sb.partners.push_back(a);
    candidates_.emplace_back(a, b);
}

void KinematicBroadPhase::forgetPartner(int shape, int partner) {
    auto& list = shapes_[static_cast<size_t>(shape)].partners;
    auto it = std::find(list.begin(), list.end(), partner);
    if (it == list.end()) return;
    *it = list.back();
    list.pop_back();
}

void KinematicBroadPhase::lookUp(int shape) {
    Shape& s = shapes_[static_cast<size_t>(shape)];
    if (s.big) {  // covers much of the board: every shape is as near as any cell's
        for (size_t o = 0; o < shapes_.size(); ++o) pairUp(shape, static_cast<int>(o));
        return;
    }
    if (++lookup_ == 0) {  // the stamps went round: none may look met already
        for (Shape& o : shapes_) o.seen = 0;
        lookup_ = 1;
    }
    const std::uint32_t stamp = lookup_;
    s.seen = stamp;
    auto meet = [&](int o) {
        Shape& other = shapes_[static_cast<size_t>(o)];
        if (other.seen == stamp) return;  // in more than one of the cells
        other.seen = stamp;
        pairUp(shape, o);
    };
    for (int y = s.cells.y0; y <= s.cells.y1; ++y)
        for (int x = s.cells.x0; x <= s.cells.x1; ++x)
            for (int o : cells_[static_cast<size_t>(y * columns_ + x)]) meet(o);
    for (int o : bigShapes_) meet(o);
}

void KinematicBroadPhase::rebuild(b2World& world) {
    stale_ = false;
    shapes_.clear();
    moving_.clear();
    for (auto& cell : cells_) cell.clear();  // kept with their room for the shapes placed below
    bigShapes_.clear();
    candidates_.clear();
    columns_ = rows_ = 0;
    float across = 0;  // of the moving shapes' fattened bounds, summed
    Box all{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (b2Body* b = world.GetBodyList(); b; b = b->GetNext()) {
        if (!b->IsEnabled() || b->GetType() == b2_dynamicBody) continue;
        const bool moving = b->GetType() == b2_kinematicBody;
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
            b2AABB box;
            f->GetShape()->ComputeAABB(&box, b->GetTransform(), 0);
            Shape& s = shapes_.emplace_back();
            s.fixture = f;
            s.body = b;
            s.moving = moving;
            s.now = {box.lowerBound.x, box.lowerBound.y, box.upperBound.x, box.upperBound.y};
            s.fat = s.now;
            if (moving) {
                s.fat = {s.now.x0 - kMargin, s.now.y0 - kMargin, s.now.x1 + kMargin, s.now.y1 + kMargin};
                across += std::max(s.fat.x1 - s.fat.x0, s.fat.y1 - s.fat.y0);
                moving_.push_back(static_cast<int>(shapes_.size() - 1));
            }
            s.centerX = 0.5f * (s.now.x0 + s.now.x1);
            s.centerY = 0.5f * (s.now.y0 + s.now.y1);
            if (std::isfinite(s.fat.x0) && std::isfinite(s.fat.x1) && std::isfinite(s.fat.y0) &&
                std::isfinite(s.fat.y1)) {
                all = {std::min(all.x0, s.fat.x0), std::min(all.y0, s.fat.y0), std::max(all.x1, s.fat.x1),
                       std::max(all.y1, s.fat.y1)};
            }
        }
    }
    if (moving_.empty()) return;  // no pair can touch until a kinematic shape comes, afresh
    if (!(all.x0 <= all.x1 && all.y0 <= all.y1)) all = {0, 0, 0, 0};
    // Room around the shapes for the moving ones to travel before they fall in the edge cells.
    const float roomX = 0.25f * (all.x1 - all.x0) + 1, roomY = 0.25f * (all.y1 - all.y0) + 1;
    all = {all.x0 - roomX, all.y0 - roomY, all.x1 + roomX, all.y1 + roomY};
    cellSize_ = std::max(kMinCellSize, kCellsPerShape * across / static_cast<float>(moving_.size()));
    auto count = [&](float extent) {
        return static_cast<long long>(
                   std::ceil(static_cast<double>(extent) / static_cast<double>(cellSize_))) +
               1;
    };
    while (count(all.x1 - all.x0) * count(all.y1 - all.y0) > kMaxCells) cellSize_ *= 2;
    originX_ = all.x0;
    originY_ = all.y0;
    columns_ = static_cast<int>(count(all.x1 - all.x0));
    rows_ = static_cast<int>(count(all.y1 - all.y0));
    cells_.resize(static_cast<size_t>(columns_) * static_cast<size_t>(rows_));
    for (size_t i = 0; i < shapes_.size(); ++i) place(static_cast<int>(i));
    for (int m : moving_) lookUp(m);
}

const std::vector<KinematicBroadPhase::Pair>& KinematicBroadPhase::update(b2World& world) {
    if (stale_) {
        rebuild(world);
    } else {
        for (int m : moving_) {
            Shape& s = shapes_[static_cast<size_t>(m)];
            b2AABB box;
            s.fixture->GetShape()->ComputeAABB(&box, s.body->GetTransform(), 0);
            s.now = {box.lowerBound.x, box.lowerBound.y, box.upperBound.x, box.upperBound.y};
            const float cx = 0.5f * (s.now.x0 + s.now.x1), cy = 0.5f * (s.now.y0 + s.now.y1);
            const float dx = std::clamp(kLookAheadSteps * (cx - s.centerX), -kMaxReach, kMaxReach);
            const float dy = std::clamp(kLookAheadSteps * (cy - s.centerY), -kMaxReach, kMaxReach);
            s.centerX = cx;
            s.centerY = cy;
            // Still within its fattened bounds, with the slop of the overlap test below to spare:
            // its pairs stand.
            if (s.fat.x0 <= s.now.x0 - kTouchSlop && s.fat.y0 <= s.now.y0 - kTouchSlop &&
                s.now.x1 + kTouchSlop <= s.fat.x1 && s.now.y1 + kTouchSlop <= s.fat.y1)
                continue;
            // Out of them: kept again under bounds reaching ahead along its movement, and paired
            // with what those meet (the pairs it has keep until their bounds part, below).
            Box fat{s.now.x0 - kMargin, s.now.y0 - kMargin, s.now.x1 + kMargin, s.now.y1 + kMargin};
            (dx < 0 ? fat.x0 : fat.x1) += std::isfinite(dx) ? dx : 0.0f;
            (dy < 0 ? fat.y0 : fat.y1) += std::isfinite(dy) ? dy : 0.0f;
            s.fat = fat;
            const CellRange cells = cellsOf(fat);
            if (s.big || !(cells == s.cells)) {
                unplace(m);
                place(m);
            }
            lookUp(m);
        }
    }
    // Pairs whose fattened bounds parted can touch no more; of the others, those whose bounds
    // overlap now may touch.
    pairs_.clear();
    size_t kept = 0;
    for (size_t i = 0; i < candidates_.size(); ++i) {
        const auto [a, b] = candidates_[i];
        const Shape& sa = shapes_[static_cast<size_t>(a)];
        const Shape& sb = shapes_[static_cast<size_t>(b)];
        if (!overlap(sa.fat.x0, sa.fat.y0, sa.fat.x1, sa.fat.y1, sb.fat.x0, sb.fat.y0, sb.fat.x1,
                     sb.fat.y1)) {
            forgetPartner(a, b);
            forgetPartner(b, a);
            continue;
        }
        candidates_[kept++] = candidates_[i];
        if (overlap(sa.now.x0 - kTouchSlop, sa.now.y0 - kTouchSlop, sa.now.x1 + kTouchSlop,
                    sa.now.y1 + kTouchSlop, sb.now.x0, sb.now.y0, sb.now.x1, sb.now.y1)) {
            const bool aFirst = std::less<const b2Fixture*>{}(sa.fixture, sb.fixture);
            pairs_.push_back(aFirst ? Pair{sa.fixture, sb.fixture} : Pair{sb.fixture, sa.fixture});
        }
    }
    candidates_.resize(kept);
    return pairs_;
}

}  // namespace engine
