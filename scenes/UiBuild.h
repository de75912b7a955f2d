#pragma once
// Small builders for the scenes' screens: rectangles placed by anchor, pictures (optionally
// nine-sliced), labels with a soft shadow, and picture buttons bound to a component's operation.
// Decorations and labels take no pointer hits, so presses fall through them to what lies below.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Engine.h"
#include "engine/render/Color.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextAnchor.h"

namespace tessaro::ui {

using engine::Vec2;

/// Where a rectangle sits in its parent: one anchor point (0..1 of the parent), the offset of its
/// pivot from that point in pixels, its size, and its pivot.
struct Place {
    Vec2 anchor{0.5f, 0.5f};
    Vec2 offset{0, 0};
    Vec2 size{100, 100};
    Vec2 pivot{0.5f, 0.5f};
};

/// A canvas covering the screen.
engine::Canvas& AddCanvas(engine::Engine& e, const std::string& name, std::string_view layer = "Default",
                          int order = 0);
/// An empty rectangle stretched over its whole parent (a screen, a panel's content).
engine::GameObject& FullScreen(engine::Engine& e, engine::GameObject& parent, const std::string& name);
/// An empty rectangle.
engine::GameObject& Node(engine::Engine& e, engine::GameObject& parent, const std::string& name, Place p);
/// A UI picture of a resource sprite, "Sprites/UI/..." (no pointer hits unless asked).
engine::Image& Picture(engine::Engine& e, engine::GameObject& parent, const std::string& name,
                       const std::string& sprite, Place p, bool takesHits = false);
/// A picture stretched by its nine-slice borders (left, bottom, right, top in pixels).
engine::Image& Sliced(engine::Engine& e, engine::GameObject& parent, const std::string& name,
                      const std::string& sprite, engine::SpriteBorder border, Place p,
                      bool takesHits = false);
/// A label, bold when asked; with `shadow`, a soft dark copy under it (a sibling named
/// "<name> Shadow", for texts that do not change) gives contrast on bright pictures.
engine::Label& Text(engine::Engine& e, engine::GameObject& parent, const std::string& name,
                    std::string_view text, int size, engine::Color color, Place p,
                    engine::TextAnchor align = engine::TextAnchor::MiddleCenter, bool bold = true,
                    bool shadow = false);
/// A picture button; `press` runs on each click.
engine::Button& PictureButton(engine::Engine& e, engine::GameObject& parent, const std::string& name,
                              const std::string& sprite, Place p, std::function<void()> press);

/// A colour from 0..255 bytes.
engine::Color Rgb(int r, int g, int b, int a = 255);

}  // namespace tessaro::ui
