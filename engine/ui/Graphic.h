#pragma once
// Graphic: the base of what a canvas draws (images, raw images, labels). It fills the rectangle of
// its object, in its colour (alpha included); when it is a raycast target the pointer hits it.
// A switched-off graphic is neither drawn nor hit. Main thread only.

#include <SDL.h>

#include <array>

#include "engine/core/Engine.h"
#include "engine/render/Color.h"
#include "engine/render/RenderContext.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class UiSystem;

/// What a graphic draws with: the renderer's context and the UI module.
struct UiDrawContext {
    RenderContext& render;
    UiSystem& ui;
};

class Graphic : public Component {
  public:
    Color color() const { return color_; }
    void setColor(Color c) { color_ = c; }
    bool raycastTarget() const { return raycastTarget_; }
    void setRaycastTarget(bool on) { raycastTarget_ = on; }

    /// The colour a control multiplies in for its state (pressed, not interactable); runtime only.
    Color tint() const { return *tint_; }
    void setTint(Color c) { *tint_ = c; }
    /// Colour times tint: what is drawn.
    Color drawColor() const { return color_ * *tint_; }

    /// The object's rectangle (added when missing).
    RectTransform& rectTransform();
    /// The size this graphic would like in a layout (a picture's pixels, a text's extent).
    virtual Vec2 preferredSize() { return {0, 0}; }
    /// Whether a screen point hits this graphic (its rectangle by default).
    virtual bool hits(Vec2 screen);
    /// Draws into the renderer (screen space, y up); the masks' clip is already set.
    virtual void draw(UiDrawContext& ctx) = 0;

    void awake() override;

  protected:
    Graphic() = default;
    Graphic(const Graphic&) = default;
    /// The rectangle's corners on screen (bottom-left, top-left, top-right, bottom-right).
    std::array<Vec2, 4> screenCorners();
    /// Fills the rectangle (rotated and scaled with the transform) with the draw colour, or with a
    /// texture (or its part `source`, texture pixels from the top-left) multiplied by it.
    void fillRect(UiDrawContext& ctx, const Texture* texture = nullptr, const SDL_Rect* source = nullptr);

  private:
    Color color_ = Color::white();
    bool raycastTarget_ = true;
    Transient<Color> tint_{};
};

}  // namespace engine
