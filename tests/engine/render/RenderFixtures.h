#pragma once
// Small scene builders for the rendering tests: a camera, plain-coloured sprites and pixel checks
// on the offscreen frame.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "support/TestEngine.h"

namespace render_test {

using engine::Color;
using engine::Vec2;
using engine::Vec3;

/// A camera tagged "MainCamera" at (x, y, -10). Size 9.6 makes 100 logical pixels per unit.
inline engine::Camera& addCamera(engine::Engine& e, float size = 9.6f, Vec2 at = {},
                                 Color background = Color::black()) {
    auto& o = e.createObject("Main Camera");
    o.setTag("MainCamera");
    o.transform().setPosition({at.x, at.y, -10});
    auto& cam = o.addComponent<engine::Camera>();
    cam.setOrthographicSize(size);
    cam.setBackgroundColor(background);
    return cam;
}

/// A sprite of one colour, `pixels` square, at 100 pixels per unit.
inline std::shared_ptr<engine::Sprite> solidSprite(Color c, int pixels = 100, std::string name = "Solid") {
    return engine::Sprite::create(engine::Texture::solid(pixels, pixels, c, name), name);
}

inline engine::SpriteRenderer& addSprite(engine::Engine& e, std::shared_ptr<engine::Sprite> sprite, Vec3 at,
                                         int order = 0, std::string name = "Sprite") {
    auto& o = e.createObject(std::move(name));
    o.transform().setPosition(at);
    auto& r = o.addComponent<engine::SpriteRenderer>();
    r.setSprite(std::move(sprite));
    r.setSortingOrder(order);
    return r;
}

/// The offscreen frame's colour at a screen point (logical pixels, y up).
inline Color screenPixel(engine::Renderer& r, Vec2 screen) {
    return r.offscreenPixel(static_cast<int>(screen.x),
                            engine::kLogicalHeight - 1 - static_cast<int>(screen.y));
}

/// Colours equal within a tolerance per channel (in 0..1).
inline ::testing::AssertionResult near(Color got, Color want, float tolerance = 2.0f / 255) {
    if (std::fabs(got.r - want.r) <= tolerance && std::fabs(got.g - want.g) <= tolerance &&
        std::fabs(got.b - want.b) <= tolerance && std::fabs(got.a - want.a) <= tolerance)
        return ::testing::AssertionSuccess();
    auto s = [](Color c) {
        return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", " +
               std::to_string(c.a) + ")";
    };
    return ::testing::AssertionFailure() << "got " << s(got) << ", want " << s(want);
}

}  // namespace render_test
