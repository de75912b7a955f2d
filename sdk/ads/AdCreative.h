#pragma once
// The made-up apps the simulated networks advertise, and the pieces their ads are drawn from: a
// vertical gradient, an app icon (rounded square, gradient, bubbles and the app's initial) and the
// star rating line. Main thread only.

#include <memory>
#include <random>
#include <string>

#include "engine/core/Engine.h"
#include "engine/render/Color.h"
#include "engine/render/RenderContext.h"
#include "engine/render/Sprite.h"

namespace sdk::ads {

struct AdCreative {
    std::string app;
    std::string tagline;
    std::string rating;  // "4.7"
    engine::Color top, bottom;
};

/// One of the advertised apps, drawn with the generator.
const AdCreative& pickCreative(std::mt19937& random);
/// A vertical gradient from `top` to `bottom` (stretched over any rectangle).
std::shared_ptr<engine::Sprite> gradientSprite(engine::Color top, engine::Color bottom);
/// Draws the app's icon into `r` (a square) below `parent`; `radius` rounds its corners.
void drawAppIcon(engine::GameObject& parent, engine::ScreenRect r, const AdCreative& creative);
/// "★★★★★ 4.7" (the stars rounded to the rating).
std::string ratingLine(const AdCreative& creative);

}  // namespace sdk::ads
