/*
 * Turns a polyline into a band of triangles: near-duplicate points are dropped, each remaining
 * point gets one vertex on either side, and neighbouring pairs are joined into quads. Output is
 * appended, so several strips can share the same buffers.
 */
#include "engine/render/Strip.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr float kMiterLimit = 3.0f;  // a joint never reaches further than this many half widths
}

void buildStrip(std::span<const StripPoint> pts, bool loop, std::vector<ScreenVertex>& vertices,
                std::vector<int>& indices) {
    // Points closer than a hundredth of a pixel are one point.
    std::vector<StripPoint> p;
    p.reserve(pts.size() + 1);
    for (const auto& q : pts)
        if (p.empty() || (q.position - p.back().position).sqrLength() > 1e-4f) p.push_back(q);
    if (loop && p.size() > 2 && (p.front().position - p.back().position).sqrLength() > 1e-4f) {
        p.push_back(p.front());
        // The closing copy continues the texture coordinate past the last point instead of jumping
        // back to the first point's value.
        p.back().u = p[p.size() - 2].u + 1;
    }
    const size_t n = p.size();
    if (n < 2) return;
    const bool closed = loop && n > 3;
    // Indices must count from the vertices already in the buffer.
    const int base = static_cast<int>(vertices.size());
    for (size_t i = 0; i < n; ++i) {
        Vec2 dirIn, dirOut;
        if (i > 0)
            dirIn = (p[i].position - p[i - 1].position).normalized();
        else if (closed)
            dirIn = (p[n - 1].position - p[n - 2].position).normalized();
        if (i + 1 < n)
            dirOut = (p[i + 1].position - p[i].position).normalized();
        else if (closed)
            dirOut = (p[1].position - p[0].position).normalized();
        // An open end has one neighbour, so it borrows that segment's direction and is cut off
        // square.
        if (i == 0 && !closed) dirIn = dirOut;
        if (i + 1 == n && !closed) dirOut = dirIn;
        Vec2 tangent = (dirIn + dirOut).normalized();
        // In a full reversal the two directions cancel out, so the outgoing one is used.
        if (tangent.sqrLength() < 1e-6f) tangent = dirOut.sqrLength() > 0 ? dirOut : Vec2{1, 0};
        Vec2 normal{-tangent.y, tangent.x};
        Vec2 edgeNormal{-dirOut.y, dirOut.x};
        float cosHalf = std::fabs(Vec2::dot(normal, edgeNormal));
        // Dividing by the cosine of half the turn keeps the width constant along both segments: a
        // 90 degree turn gives 1 / 0.707 = 1.41. Sharper turns stop at the limit.
        float scale = cosHalf > 1.0f / kMiterLimit ? 1.0f / cosHalf : kMiterLimit;
        Vec2 offset = normal * (p[i].width * 0.5f * scale);
        vertices.push_back({p[i].position + offset, p[i].color, {p[i].u, 0}});
        vertices.push_back({p[i].position - offset, p[i].color, {p[i].u, 1}});
    }
    for (size_t i = 0; i + 1 < n; ++i) {
        const int a = base + static_cast<int>(i * 2);
        // Even offsets lie on one side and odd ones on the other; the two triangles share the
        // diagonal from 1 to 2.
        for (int k : {0, 1, 2, 1, 3, 2}) indices.push_back(a + k);
    }
}

}  // namespace engine
