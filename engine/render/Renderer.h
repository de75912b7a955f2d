#pragma once
// Renderer: the rendering module. It draws each frame on the SDL2 renderer, always on a logical
// screen of 1080x1920 pixels:
//   1. every enabled camera by depth: its background, then the world renderers it sees (sprites,
//      tile maps, lines, trails, particles) sorted by sorting layer, then sorting order;
//   2. the screen-space passes other modules registered (UI canvases, ad overlays, dialogs), by
//      their order;
//   3. the window shows the changed parts of the frame (window only).
// Every frame is first written down (RenderContext::Record: every draw with its arguments, textures
// by identity and revision), then drawn from the record into the offscreen surface with the
// software renderer. A window shows that surface, scaled into its own surface: it draws only the
// parts of the screen where the frame's record differs from the shown one's (dirty rectangles),
// shows only those parts, and nothing at all when nothing changed; any window event shows the
// whole frame again. Offscreen frames (headless runs, screenshots) are drawn the same way unless
// setDirtyRectangles is off; either way the picture is the same.
//
// Windowed engine (Engine::headless() false): an SDL window (portrait, resizable) whose renderer
// letterboxes the logical screen with SDL_RenderSetLogicalSize (SDL then maps mouse coordinates to
// the logical screen); it shows the offscreen frame scaled. Headless: no display at all. Both draw
// the same 1080x1920 offscreen frame, so the headless frame is the picture the window shows.
// Nothing is drawn unless Engine::rendering() is on.
//
// Screen coordinates everywhere in the engine are logical pixels with y UP from the bottom-left
// corner (see RenderContext.h); only raw SDL calls inside a pass use y down.
//
// Trails and particle systems advance after lateUpdate every frame, whether or not frames are drawn.
// Main thread only.

#include <SDL.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/Color.h"
#include "engine/render/RenderContext.h"
#include "engine/render/Texture.h"

namespace engine {

class Camera;
class WorldRenderer;

struct WindowDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
struct SdlRendererDeleter {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};

class Renderer : public Module {
  public:
    static constexpr int kLogicalWidth = engine::kLogicalWidth;
    static constexpr int kLogicalHeight = engine::kLogicalHeight;
    static constexpr std::string_view kDefaultSortingLayer = "Default";

    /// A screen-space drawing pass, drawn after the cameras.
    using ScreenPass = std::function<void(RenderContext&)>;

    explicit Renderer(Engine& engine);
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    int order() const override { return 1000; }
    void afterLateUpdate() override;
    void render() override;
    /// A window whose last frame showed a new picture (or that must be drawn again) keeps the frame
    /// rate: what moved is likely to move on.
    double secondsUntilWork() const override;

    // Window (windowed engines only) -------------------------------------------------------------
    /// The window's size in screen pixels; 0 picks a portrait size that fits the display. Applies
    /// at once when the window is open.
    void setWindowSize(int width, int height);
    /// Where the window's top-left corner opens, in desktop coordinates; without one (or when the
    /// place lies on no display) the window opens centred. Applies at once when the window is open.
    void setWindowPosition(int x, int y);
    void setFullscreen(bool on);
    bool fullscreen() const { return fullscreen_; }
    void setWindowTitle(std::string title);
    /// Opens the window and its renderer (the first drawn frame does this too). False, with the
    /// reason in `error` and the log, when there is no display or the engine is headless.
    bool openWindow(std::string* error = nullptr);
    bool hasWindow() const { return window_ != nullptr; }
    SDL_Window* window() const { return window_.get(); }
    /// Where the logical screen lands inside the window, in window pixels (letterboxing).
    SDL_Rect letterbox() const;
    /// The window's picture of its last presented frame, scaled back to 1080x1920 logical pixels
    /// when the window has another size; null with the reason when there is no window.
    SurfacePtr readWindowFrame(std::string* error = nullptr);

    // Screen-space passes ------------------------------------------------------------------------
    /// Adds a pass; lower orders draw first (equal orders in the order added). Returns its id.
    int addScreenPass(int order, ScreenPass pass);
    void removeScreenPass(int id);

    // Sorting layers of world renderers -----------------------------------------------------------
    /// Names from the bottom to the top; "Default" is always among them (added first if missing).
    void setSortingLayers(std::vector<std::string> bottomToTop);
    const std::vector<std::string>& sortingLayers() const { return layers_; }
    /// A layer's place in drawing order; an unknown name draws as "Default" (logged once per name).
    int sortingLayerRank(std::string_view name);

    // Frames --------------------------------------------------------------------------------------
    /// Colour of the screen where no camera draws (and of the whole screen without a camera).
    void setClearColor(Color c) { clearColor_ = c; }
    Color clearColor() const { return clearColor_; }
    /// Draws the current state of the scene into the offscreen surface with the software renderer
    /// (in any engine, windowed or not) and returns that surface; null when SDL fails (logged).
    const SDL_Surface* renderOffscreen();
    /// On (the default): offscreen frames draw only where they differ from the one the surface
    /// holds. Off: every offscreen frame is drawn whole (a window's frames always draw only what
    /// changed). The picture is the same either way.
    void setDirtyRectangles(bool on) { dirtyRectangles_ = on; }
    /// The last offscreen frame, null before the first one.
    const SDL_Surface* offscreenFrame() const { return surface_.get(); }
    /// A pixel of the last offscreen frame at column x and row y counted from the TOP (as in the
    /// saved picture), opaque as the screen shows it; clear when there is no frame or the point
    /// lies outside.
    Color offscreenPixel(int x, int rowFromTop) const;
    /// Renders the current frame offscreen and writes it as a PNG of opaque pixels (blending
    /// leaves the frame's alpha a little short of full in places; a screen shows none of it);
    /// false with the reason.
    bool saveScreenshot(const std::filesystem::path& file, std::string* error = nullptr);
    /// Frames drawn into the window or offscreen so far (a window's unchanged frames are not drawn;
    /// an offscreen picture asked for counts, even when nothing changed since the last one).
    long long framesDrawn() const { return framesDrawn_; }
    /// Kept pictures of still layers (tile maps) on or off, in every target (see
    /// RenderContext::drawCached); on by default.
    void setLayerCaching(bool on);
    /// How often still layers were drawn for real (not copied from their kept picture) so far.
    long long layerRedraws() const;
    /// On (the default): the calls that held since the frame before are copied from a kept picture
    /// of them. Off: only the kept pictures of still layers and of what lies beneath a dim over the
    /// whole screen are used, so that every frame is drawn whole otherwise (to measure and compare).
    void setHeldBackdrop(bool on);
    /// How often the picture of a frame's backdrop (what held, or what lies beneath a dim) was
    /// drawn so far.
    long long backdropRedraws() const;
    /// Whether the picture of the frame before this one showed `texture` under something that
    /// hides it (see RenderContext::hidden): a pop-up over a video. False when that frame was not
    /// drawn (headless runs draw only the pictures they save) or did not show the texture.
    bool hiddenInLastFrame(const Texture& texture) const;
    /// Draw calls of the last drawn frame.
    long long lastDrawCalls() const { return lastDrawCalls_; }
    /// World renderers report here when they wake, so that every frame advances those that
    /// advance (trails, particles) without looking through every component of every object.
    void addWorldRenderer(WorldRenderer& renderer);

  private:
    struct Target {
        std::unique_ptr<SDL_Renderer, SdlRendererDeleter> renderer;
        std::unique_ptr<RenderContext> context;  // declared last: goes before the renderer
    };
    struct Pass {
        int id = 0;
        int order = 0;
        ScreenPass draw;
    };

    /// Makes every helper call of the frame (written down or drawn, as the context is set).
    void drawFrame(RenderContext& context);
    /// Writes the frame down and draws it into the offscreen surface, only where it changed when
    /// `onlyChanges` is set. Returns the drawn parts of the screen (y down); empty: nothing drawn.
    /// `asked`: an offscreen picture was asked for, which counts as a drawn frame even when the
    /// surface holds it already (a window's unchanged frames do not count).
    std::vector<SDL_Rect> drawOffscreen(bool onlyChanges, bool asked);
    /// Draws the offscreen frame and shows what changed in the window (the whole frame when
    /// `always` is set or the window is stale). True when the window's picture changed.
    bool drawWindowFrame(bool always);
    /// Shows parts of the offscreen frame (logical pixels, y down) in the window; none: all of it.
    void showInWindow(const std::vector<SDL_Rect>& parts);
    /// SDL event watch: window events and renderer resets leave the window's picture stale.
    static int watchWindowEvents(void* self, SDL_Event* event);
    void drawCamera(RenderContext& context, Camera& camera, std::vector<WorldRenderer*>& renderers);
    bool ensureOffscreen();
    void applyWindowMode();

    Engine& engine_;
    std::vector<Ref<WorldRenderer>> worldRenderers_;  // in the order they woke
    bool videoInit_ = false;
    std::unique_ptr<SDL_Window, WindowDeleter> window_;
    std::unique_ptr<SDL_Renderer, SdlRendererDeleter> windowRenderer_;
    SurfacePtr surface_;
    Target offscreenTarget_;
    int windowWidth_ = 0, windowHeight_ = 0;
    std::optional<SDL_Point> windowPosition_;
    bool fullscreen_ = false;
    bool windowFailed_ = false;
    std::string title_ = "Tessaro";
    std::vector<Pass> passes_;
    int nextPassId_ = 1;
    std::vector<std::string> layers_{std::string(kDefaultSortingLayer)};
    std::vector<std::string> unknownLayers_;
    Color clearColor_ = Color::black();
    long long framesDrawn_ = 0;
    int collectedScene_ = 0;  // the scene load whose leftovers were collected
    long long lastDrawCalls_ = 0;
    RenderContext::Record shown_;  // what the offscreen surface holds
    long long shownFrame_ = -1;    // the frame whose render phase wrote shown_
    bool dirtyRectangles_ = true;
    std::atomic<bool> windowStale_{true};
    bool windowChanged_ = true;  // the last window frame was drawn
    bool layerCaching_ = true;
    bool heldBackdrop_ = true;
    bool watching_ = false;
};

}  // namespace engine
