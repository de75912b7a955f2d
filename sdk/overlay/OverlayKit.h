#pragma once
// OverlayKit: the building blocks the outside packages' stand-ins draw with (ad overlays, native
// dialogs): a canvas above everything the game draws, rectangles placed from their parent's
// lower-left corner, rounded panels, labels and buttons. Everything is made of the engine's UI
// components, so it is hit-tested, routed and screenshot like the game's own screens.
// Main thread only.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/Color.h"
#include "engine/render/RenderContext.h"
#include "engine/ui/Button.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "sdk/overlay/ComposedLabel.h"

namespace sdk::overlay {

/// Sorting orders on the "PopUp" layer, far above the game's own pop-ups.
inline constexpr int kBannerOrder = 30000;
inline constexpr int kFullScreenAdOrder = 31000;
inline constexpr int kDialogOrder = 32000;

/// An English text in the player's language (the engine's TextCatalogue), for labels whose text is
/// put together from parts.
std::string translated(engine::Engine& engine, std::string_view english);

/// A root object that survives scene loads, marked as a system overlay, with a screen canvas on
/// the "PopUp" layer at `sortingOrder`.
engine::GameObject& makeOverlayCanvas(engine::Engine& engine, std::string name, int sortingOrder);
/// A child with a rectangle placed at `r`, measured from the parent's lower-left corner.
engine::RectTransform& place(engine::GameObject& parent, std::string name, engine::ScreenRect r);
/// A filled rectangle; with a radius its corners are round.
engine::Image& panel(engine::GameObject& parent, std::string name, engine::ScreenRect r, engine::Color color,
                     int radius = 0);
/// A label in the rectangle; bold text uses DejaVu Sans Bold.
engine::Label& text(engine::GameObject& parent, std::string name, engine::ScreenRect r,
                    std::string_view content, int size, engine::Color color, bool bold = false,
                    engine::TextAnchor align = engine::TextAnchor::UpperLeft);
/// A label put together from parts, some in the player's language, kept in it when the language
/// changes (ComposedLabel).
engine::Label& composedText(engine::GameObject& parent, std::string name, engine::ScreenRect r,
                            std::vector<ComposedLabel::Part> parts, int size, engine::Color color,
                            bool bold = false, engine::TextAnchor align = engine::TextAnchor::UpperLeft);
/// A rounded button with a centred caption; the caption's object is named "Text".
engine::Button& button(engine::GameObject& parent, std::string name, engine::ScreenRect r, engine::Color fill,
                       int radius, std::string_view caption, int size, engine::Color captionColor,
                       bool bold = true);
/// The height the label's text takes when wrapped at its rectangle's width.
float wrappedHeight(engine::Label& label);
/// The width of the label's text on one line.
float lineWidth(engine::Label& label);
/// DejaVu Sans Bold (or the default font when it is not installed).
std::shared_ptr<engine::Font> boldFont();

}  // namespace sdk::overlay
