#pragma once
// Builds the triangles of a strip along a polyline on the screen (lines and trails): each point
// has a width in pixels and a colour; joints are mitred (limited, so sharp turns stay compact).

#include <span>
#include <vector>

#include "engine/render/RenderContext.h"

namespace engine {

struct StripPoint {
    Vec2 position;  // screen pixels, y up
    float width = 1;
    Color color;
    float u = 0;  // texture coordinate along the strip
};

/// Appends the strip's vertices and indices; `loop` joins the last point to the first.
void buildStrip(std::span<const StripPoint> points, bool loop, std::vector<ScreenVertex>& vertices,
                std::vector<int>& indices);

}  // namespace engine
