#pragma once
// Canvas: a screen-space overlay that draws the UI elements below it, on the logical screen of
// 1080x1920. Canvases draw by sorting layer ("Default", then "PopUp" above it), then by sorting order
// within a layer; a canvas on the layer "Hidden" is neither drawn nor hit by the pointer, and
// neither are the canvases inside it. Pop-ups are shown and hidden by switching the layer at run
// time. A canvas inside another one draws as a canvas of its own, after its enclosing canvas when
// both share layer and order. Main thread only.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Engine.h"

namespace engine {

class RectTransform;

class Canvas : public ComponentOf<Canvas> {
  public:
    static constexpr std::string_view kDefaultLayer = "Default";
    static constexpr std::string_view kPopUpLayer = "PopUp";
    static constexpr std::string_view kHiddenLayer = "Hidden";

    /// Every mode draws as a screen-space overlay here; the mode is kept for the game to set.
    enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

    const std::string& sortingLayerName() const { return layer_; }
    /// "Default", "PopUp" or "Hidden"; another name is logged and "Default" is used.
    void setSortingLayerName(std::string_view name);
    int sortingOrder() const { return order_; }
    void setSortingOrder(int order) { order_ = order; }
    RenderMode renderMode() const { return mode_; }
    void setRenderMode(RenderMode mode) { mode_ = mode; }

    /// Place of the sorting layer in drawing order: 0 for "Default", 1 for "PopUp", -1 for "Hidden".
    int layerRank() const;
    /// On "Hidden", or inside a canvas that is.
    bool hidden() const;
    /// Drawn this frame: enabled, active, not hidden, and every enclosing canvas enabled.
    bool visible() const;
    /// The canvas that encloses this one, or null for a root canvas.
    Canvas* parentCanvas() const;
    /// How many canvases enclose this one.
    int nestingDepth() const;
    /// The canvas's rectangle (added when missing).
    RectTransform& rectTransform();
    /// Grows with every enable, so that later canvases draw later among equals.
    unsigned long long serial() const { return serial_; }

    void awake() override;
    void onEnable() override;
    void onDisable() override;

  private:
    friend class UiSystem;
    std::string layer_{kDefaultLayer};
    int order_ = 0;
    RenderMode mode_ = RenderMode::ScreenSpaceOverlay;
    unsigned long long serial_ = 0;
    // The transform's version at the canvas's last layout: a move that came from above it.
    Transient<std::uint64_t> laidOutAt_{};
};

/// The canvas an object draws on (the nearest one among it and its parents), or null.
Canvas* canvasOf(const GameObject& object);

}  // namespace engine
