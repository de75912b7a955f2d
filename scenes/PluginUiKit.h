#pragma once
// PluginUiKit: small builders for the plugin's screens (its dialog templates and sample scene) in
// the game's look (the pictures of Sprites/UI, DejaVu Sans Bold for headings): rectangles placed
// by their centre inside the parent, sliced pictures with their nine-slice borders, labels and
// picture buttons. Scene data only; main thread only.

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Engine.h"
#include "engine/render/Color.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"

namespace tessaro::pluginui {

// The game's ink and text colours on light cards.
inline constexpr engine::Color kInk = engine::Color::bytes(31, 52, 96);
inline constexpr engine::Color kBodyText = engine::Color::bytes(78, 92, 124);
inline constexpr engine::Color kMutedText = engine::Color::bytes(150, 160, 180);
inline constexpr engine::Color kGold = engine::Color::bytes(255, 226, 122);

/// A child whose rectangle of w x h has its centre at (cx, cy), measured from the parent's
/// lower-left corner; it scales about its centre.
engine::RectTransform& box(engine::GameObject& parent, std::string name, float cx, float cy, float w,
                           float h);
/// A child that covers its parent's whole rectangle.
engine::RectTransform& fill(engine::GameObject& parent, std::string name);
/// A copy of a picture of the resources with nine-slice borders (left, bottom, right, top).
std::shared_ptr<engine::Sprite> slicedSprite(engine::Engine& e, std::string_view path, float left,
                                             float bottom, float right, float top);
/// A picture on the object, stretched over its rectangle (sliced when the sprite has borders).
engine::Image& picture(engine::GameObject& o, std::shared_ptr<engine::Sprite> sprite);
/// A label on the object.
engine::Label& label(engine::GameObject& o, std::string_view text, int size, engine::Color color, bool bold,
                     engine::TextAnchor align = engine::TextAnchor::MiddleCenter, bool wrap = true);
/// A button with a picture and, unless the caption is empty, a centred label object "Text".
engine::Button& pictureButton(engine::GameObject& parent, std::string name, float cx, float cy, float w,
                              float h, std::shared_ptr<engine::Sprite> sprite, std::string_view caption = {},
                              int captionSize = 56, engine::Color captionColor = engine::Color::white());
/// The dark see-through layer laid behind a pop-up; it takes every touch.
engine::Image& dim(engine::GameObject& parent, std::string name = "Dim");

/// The game's wide buttons and cards with their borders.
std::shared_ptr<engine::Sprite> greenButton(engine::Engine& e);
std::shared_ptr<engine::Sprite> blueButton(engine::Engine& e);
std::shared_ptr<engine::Sprite> orangeButton(engine::Engine& e);
std::shared_ptr<engine::Sprite> redButton(engine::Engine& e);
std::shared_ptr<engine::Sprite> popupCard(engine::Engine& e);
std::shared_ptr<engine::Sprite> ribbon(engine::Engine& e);
std::shared_ptr<engine::Sprite> slot(engine::Engine& e);

}  // namespace tessaro::pluginui
