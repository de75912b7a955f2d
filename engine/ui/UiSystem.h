#pragma once
// UiSystem: the UI module. Keeps the enabled canvases, lays out the canvases that changed
// (rectangles, size fitters, layout groups) before pointer events and again before drawing: a
// canvas whose tree carries no layout mark (GameObject::markLayoutDirty) and that holds no size
// fitter or layout group is left alone, so an unchanged screen costs nothing. Answers which UI target
// lies under a screen point, and draws the canvases through the renderer's screen-space pass, in
// drawing order: by sorting layer, sorting order, nesting, then the order in which they were
// enabled. Created on first use by the first canvas. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/RenderContext.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Canvas;
class FontCache;
class Graphic;

class UiSystem : public Module {
  public:
    explicit UiSystem(Engine& engine);
    ~UiSystem() override;
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    /// Before the input module, so that pointer events see this frame's layout.
    int order() const override { return -200; }
    void beforeUpdate() override { layout(); }
    void afterLateUpdate() override { layout(); }

    /// Registers an enabled canvas; returns its ordering serial.
    unsigned long long addCanvas(Canvas& canvas);
    void removeCanvas(Canvas& canvas);
    /// The canvases that draw, bottom first.
    std::vector<Canvas*> canvasesInDrawingOrder() const;

    /// Lays out the canvases that need it now: rectangles in step with their transforms, then size
    /// fitters, then layout groups. A root canvas is laid out when something in its tree changed
    /// since its last layout (the layout mark on its object), when its transform moved with an
    /// object above it, or when it holds a size fitter or layout group (their inputs, such as a
    /// text's size, change without a mark). Of a canvas that only holds changes further down (its
    /// own object unchanged), just the branches that changed are laid out.
    void layout();
    /// Lays out every canvas, changed or not (what layout() did before it skipped any).
    void layoutAll();
    /// How many root canvases were laid out so far (lets tests see the skipping work).
    long long canvasLayouts() const { return canvasLayouts_; }
    /// Size fitters and layout groups report here when they wake: while none is alive the layout
    /// leaves out the two passes that would look for them on every element of every canvas.
    void addLayoutDriver(Component& driver);

    /// The names of the full-screen panels of the active scene that show now, bottom first: the
    /// active objects directly under a drawn canvas whose rectangle covers the whole screen (the
    /// in-play screen, a completion screen, a pop-up's backdrop). Survivors of scene loads are
    /// left out.
    std::vector<std::string> activeScreens() const;

    /// The topmost raycast target under a screen point across the drawn canvases, or null.
    Graphic* raycast(Vec2 screen) const;
    /// Every raycast target under the point, topmost first.
    std::vector<Graphic*> raycastAll(Vec2 screen) const;

    /// The order of the UI's screen-space pass among the renderer's passes.
    static constexpr int kScreenPassOrder = 100;
    /// Draws every canvas (the renderer's screen-space pass calls it).
    void draw(RenderContext& rc);

    /// The fonts opened by labels, shared by size.
    FontCache& fonts() { return *fonts_; }

    /// A graphic in drawing order, with the clip of the masks above it.
    struct DrawItem {
        Graphic* graphic = nullptr;
        bool clipped = false;
        ScreenRect clip;
    };
    /// The graphics of one canvas, bottom first (canvases inside it left out).
    std::vector<DrawItem> drawList(Canvas& canvas) const;

  private:
    void collect(GameObject& g, Canvas& canvas, bool clipped, ScreenRect clip,
                 std::vector<DrawItem>& out) const;
    void layout(bool all);

    Engine& engine_;
    std::vector<Ref<Canvas>> canvases_;
    std::vector<Ref<Component>> layoutDrivers_;
    std::vector<GameObject*> driven_;  // scratch of layout(), kept to save its allocations
    std::vector<Ref<Canvas>> roots_;
    unsigned long long serial_ = 0;
    long long canvasLayouts_ = 0;
    std::unique_ptr<FontCache> fonts_;
    int passId_ = -1;
};

}  // namespace engine
