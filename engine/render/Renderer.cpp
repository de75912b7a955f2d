/*
 * Draws the scene into one offscreen surface of the logical size and copies what changed from
 * there into the window, so window size never affects how a frame is drawn. render() is the
 * per-frame entry: a headless run stops at the offscreen surface, while others go on through
 * drawWindowFrame() and showInWindow(). drawOffscreen() records the calls of drawFrame() and has
 * them drawn against shown_, the record of the frame the surface already holds. The offscreen
 * target and the window are both made on first use. The windowStale_ flag, set by the event watch,
 * makes the next window frame a full copy.
 */
#include "engine/render/Renderer.h"

#include <SDL_image.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>

#include "engine/render/Camera.h"
#include "engine/render/PngWriter.h"
#include "engine/render/WorldRenderer.h"

namespace engine {

namespace {

constexpr int kDefaultWindowHeight = 960;

// Gives null when SDL cannot make the surface. The 32-bit format matters: offscreenPixel() and
// scaleInto() read the pixels as whole 32-bit words.
SurfacePtr newFrameSurface(int w, int h) {
    return SurfacePtr(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
}

}  // namespace

Renderer::Renderer(Engine& engine) : engine_(engine) {}

// The order matters: the event watch holds this object, so it goes first; each renderer goes
// before the window or surface it draws into, and the context before the renderer it was built on.
// The video subsystem is shut down last, and only if openWindow() started it.
Renderer::~Renderer() {
    if (watching_) SDL_DelEventWatch(&Renderer::watchWindowEvents, this);
    windowRenderer_.reset();
    window_.reset();
    offscreenTarget_.context.reset();
    offscreenTarget_.renderer.reset();
    surface_.reset();
    if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Window ----------------------------------------------------------------------------------------

void Renderer::setWindowSize(int width, int height) {
    // A zero in either dimension leaves an open window as it is, and makes openWindow() work out a
    // size of its own.
    windowWidth_ = std::max(width, 0);
    windowHeight_ = std::max(height, 0);
    if (window_ && windowWidth_ > 0 && windowHeight_ > 0)
        SDL_SetWindowSize(window_.get(), windowWidth_, windowHeight_);
}

void Renderer::setWindowPosition(int x, int y) {
    // Remembered even while there is no window or it is fullscreen, because openWindow() reads it
    // later.
    windowPosition_ = SDL_Point{x, y};
    if (window_ && !fullscreen_) SDL_SetWindowPosition(window_.get(), x, y);
}

void Renderer::setFullscreen(bool on) {
    // Kept without a window too; openWindow() turns it into a creation flag.
    fullscreen_ = on;
    applyWindowMode();
}

void Renderer::setWindowTitle(std::string title) {
    title_ = std::move(title);
    if (window_) SDL_SetWindowTitle(window_.get(), title_.c_str());
}

void Renderer::applyWindowMode() {
    if (window_) SDL_SetWindowFullscreen(window_.get(), fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

bool Renderer::openWindow(std::string* error) {
    // Besides reporting, a failure sets windowFailed_, which stops render() from trying again
    // every frame. A direct call to openWindow() still tries, and success clears the flag.
    auto fail = [&](std::string why) {
        engine_.log().error(why);
        if (error) *error = std::move(why);
        windowFailed_ = true;
        return false;
    };
    if (window_) return true;
    if (engine_.headless()) return fail("No window in a headless run");
    if (!videoInit_) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return fail(std::string("Cannot start the display: ") + SDL_GetError());
        videoInit_ = true;
    }
    int w = windowWidth_, h = windowHeight_;
    if (w <= 0 || h <= 0) {
        // Portrait, 90% of the usable display height, in the logical screen's proportions.
        SDL_Rect usable{0, 0, 0, 0};
        // Stays in force when the display's usable bounds cannot be read. With a usable height of
        // 1000 the window gets 900 instead, and the width follows from the height.
        h = kDefaultWindowHeight;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0) h = usable.h * 9 / 10;
        w = h * kLogicalWidth / kLogicalHeight;
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (fullscreen_) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // A remembered place counts only while its window would show on a display (a monitor that has
    // gone since must not leave the game out of sight).
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    if (windowPosition_) {
        const SDL_Rect want{windowPosition_->x, windowPosition_->y, w, h};
        for (int d = 0; d < SDL_GetNumVideoDisplays(); ++d) {
            // At least 100 pixels each way must show, or the full side if it is shorter. On a
            // display spanning x 0 to 1920, a 540-wide window remembered at x -450 shows only 90
            // columns, so it is centred instead.
            SDL_Rect bounds, seen;
            if (SDL_GetDisplayBounds(d, &bounds) == 0 && SDL_IntersectRect(&want, &bounds, &seen) &&
                seen.w >= std::min(w, 100) && seen.h >= std::min(h, 100)) {
                x = want.x;
                y = want.y;
                break;
            }
        }
    }
    window_.reset(SDL_CreateWindow(title_.c_str(), x, y, w, h, flags));
    if (!window_) return fail(std::string("Cannot open the window: ") + SDL_GetError());
    // The window shows the offscreen frame, scaled into its surface where it changed. Its
    // renderer draws nothing: it maps the mouse onto the logical screen and places the letterbox.
    // The window's own surface is the display's (X11: shared memory), not a GL texture SDL would
    // put behind it: showing a small part then costs that part alone.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // The hint above has to come first, because a software renderer takes the window's surface as
    // it is created.
    windowRenderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE));
    if (!windowRenderer_) {
        // The message is built before the window is destroyed, since that may change SDL's error
        // text. Dropping the window keeps the rule that an open window has a renderer.
        std::string why = std::string("Cannot make the window's renderer: ") + SDL_GetError();
        window_.reset();
        return fail(why);
    }
    SDL_RenderSetLogicalSize(windowRenderer_.get(), kLogicalWidth, kLogicalHeight);
    windowFailed_ = false;
    // A new window holds no picture yet, so its first frame must be copied whole even if the
    // offscreen frame has not changed.
    windowStale_ = true;
    // Registered once, to match the single removal in the destructor.
    if (!watching_) SDL_AddEventWatch(&Renderer::watchWindowEvents, this);
    watching_ = true;
    return true;
}

// The result is in output pixels, which can outnumber window units on a high-density display.
// Without a window it is the logical screen itself.
SDL_Rect Renderer::letterbox() const {
    if (!windowRenderer_) return {0, 0, kLogicalWidth, kLogicalHeight};
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(windowRenderer_.get(), &w, &h);
    // As SDL places a logical size: the limiting side fills the window, the other is rounded down.
    const float want = static_cast<float>(kLogicalWidth) / kLogicalHeight;
    // A height of zero counts as a perfect fit, which avoids dividing by it.
    const float real = h > 0 ? static_cast<float>(w) / static_cast<float>(h) : want;
    if (std::fabs(want - real) < 0.0001f) return {0, 0, w, h};
    // The window is too narrow for its height, so the width is filled and the bars lie above and
    // below.
    if (want > real) {
        const float scale = static_cast<float>(w) / kLogicalWidth;
        const int lh = static_cast<int>(std::floor(kLogicalHeight * scale));
        return {0, (h - lh) / 2, w, lh};
    }
    const float scale = static_cast<float>(h) / kLogicalHeight;
    const int lw = static_cast<int>(std::floor(kLogicalWidth * scale));
    // An odd remainder puts the extra pixel on the right: 101 spare columns give a left bar of 50
    // and a right bar of 51.
    return {(w - lw) / 2, 0, lw, h};
}

// Opens the window if needed and returns its picture without the bars, at the logical size
// whatever the window's size. Null means failure.
SurfacePtr Renderer::readWindowFrame(std::string* error) {
    if (!window_ && !openWindow(error)) return nullptr;
    // Forcing the copy makes the window's surface current even when nothing in the frame changed.
    drawWindowFrame(true);
    // The letterboxed picture in window pixels.
    SDL_Rect box = letterbox();
    SDL_Surface* shown = SDL_GetWindowSurface(window_.get());
    SurfacePtr raw = newFrameSurface(box.w, box.h);
    if (!raw || !shown) {
        if (error) *error = std::string("Cannot read the window's picture: ") + SDL_GetError();
        return nullptr;
    }
    // With blending off the pixels are copied as they are, not mixed with the contents of the new
    // surface.
    SDL_SetSurfaceBlendMode(shown, SDL_BLENDMODE_NONE);
    SDL_BlitSurface(shown, &box, raw.get(), nullptr);
    if (box.w == kLogicalWidth && box.h == kLogicalHeight) return raw;
    SurfacePtr scaled = newFrameSurface(kLogicalWidth, kLogicalHeight);
    if (!scaled) return nullptr;
    SDL_SetSurfaceBlendMode(raw.get(), SDL_BLENDMODE_NONE);
    SDL_BlitScaled(raw.get(), nullptr, scaled.get(), nullptr);
    return scaled;
}

// Passes and layers ----------------------------------------------------------------------------

int Renderer::addScreenPass(int order, ScreenPass pass) {
    int id = nextPassId_++;
    Pass p{id, order, std::move(pass)};
    // Finds the place after all passes of the same order, so equal orders draw in the order they
    // were added: adding 10 to 0, 10, 20 puts it third.
    auto at = std::upper_bound(passes_.begin(), passes_.end(), order,
                               [](int o, const Pass& q) { return o < q.order; });
    passes_.insert(at, std::move(p));
    return id;
}

void Renderer::removeScreenPass(int id) {
    std::erase_if(passes_, [id](const Pass& p) { return p.id == id; });
}

void Renderer::setSortingLayers(std::vector<std::string> bottomToTop) {
    // The default layer goes to the bottom when the list lacks it: {"A", "B"} gives it rank 0, A 1
    // and B 2. sortingLayerRank() falls back on that entry.
    if (std::find(bottomToTop.begin(), bottomToTop.end(), kDefaultSortingLayer) == bottomToTop.end())
        bottomToTop.insert(bottomToTop.begin(), std::string(kDefaultSortingLayer));
    layers_ = std::move(bottomToTop);
}

int Renderer::sortingLayerRank(std::string_view name) {
    for (size_t i = 0; i < layers_.size(); ++i)
        if (layers_[i] == name) return static_cast<int>(i);
    // This runs for the renderers of every camera in every frame, so each unknown name is noted
    // and warned about only once.
    if (std::find(unknownLayers_.begin(), unknownLayers_.end(), name) == unknownLayers_.end()) {
        unknownLayers_.emplace_back(name);
        engine_.log().warning("Unknown sorting layer '" + std::string(name) + "'; drawn as \"Default\"");
    }
    // The recursion ends at once because the default layer is in the list.
    return sortingLayerRank(kDefaultSortingLayer);
}

// Frames ---------------------------------------------------------------------------------------

void Renderer::addWorldRenderer(WorldRenderer& renderer) {
    // Renderers that do not advance are never listed. Each entry means one advance per frame, and
    // duplicates are not looked for, so a renderer should be added once.
    if (renderer.advances()) worldRenderers_.push_back(renderer.refAs<WorldRenderer>());
}

void Renderer::afterLateUpdate() {
    const float dt = engine_.time().deltaTime;
    // Gone renderers are dropped before the count is taken, so the loop itself never erases.
    std::erase_if(worldRenderers_, [](const Ref<WorldRenderer>& r) { return !r.alive() || r->destroyed(); });
    // Advancing may wake renderers of its own (a burst's pieces): they advance from the next frame.
    const size_t n = worldRenderers_.size();
    // Indexes are used because advance() may append to the vector and move its storage, which
    // would break iterators.
    for (size_t i = 0; i < n; ++i) {
        // The locked reference is held through advance(). A disabled or inactive renderer is
        // skipped but stays listed, so it carries on once it is active again.
        auto keep = worldRenderers_[i].lock();
        WorldRenderer* r = keep.get();
        if (r && r->enabled() && !r->destroyRequested() && r->gameObject().activeInHierarchy())
            r->advance(dt);
    }
}

// The record only answers for the frame just before the current one: after a render in frame 41 it
// counts in frame 42, but in frame 43 the answer is false.
bool Renderer::hiddenInLastFrame(const Texture& texture) const {
    return shownFrame_ >= 0 && shownFrame_ + 1 == engine_.time().frameCount &&
           RenderContext::hidden(shown_, texture.lifetime());
}

void Renderer::render() {
    if (!engine_.rendering()) return;
    shownFrame_ = engine_.time().frameCount;
    if (engine_.headless()) {
        // Passing true for asked counts the frame as drawn even when the surface already holds the
        // same picture.
        if (ensureOffscreen()) drawOffscreen(dirtyRectangles_, true);
        return;
    }
    if (!window_ && (windowFailed_ || !openWindow())) return;
    // The window keeps its last picture while the frame would draw the same one.
    windowChanged_ = drawWindowFrame(false);
}

double Renderer::secondsUntilWork() const {
    if (!engine_.rendering() || engine_.headless() || !window_) return kNoWork;
    // Zero means work is waiting: the last render() changed the window, so the next may too, or a
    // window event came in since. Once a frame changes nothing, the caller may rest.
    return windowChanged_ || windowStale_.load() ? 0 : kNoWork;
}

void Renderer::setLayerCaching(bool on) {
    // The setting is kept here as well, so that ensureOffscreen() can apply it to a context made
    // later.
    layerCaching_ = on;
    if (offscreenTarget_.context) offscreenTarget_.context->setCaching(on);
}

long long Renderer::layerRedraws() const {
    return offscreenTarget_.context ? offscreenTarget_.context->cacheRedraws() : 0;
}

void Renderer::setHeldBackdrop(bool on) {
    heldBackdrop_ = on;
    if (offscreenTarget_.context) offscreenTarget_.context->setHeldBackdrop(on);
}

long long Renderer::backdropRedraws() const {
    return offscreenTarget_.context ? offscreenTarget_.context->backdropRedraws() : 0;
}

bool Renderer::ensureOffscreen() {
    // The context is made last, so its presence means the whole target is ready. After a failure
    // the next call tries again.
    if (offscreenTarget_.context) return true;
    surface_ = newFrameSurface(kLogicalWidth, kLogicalHeight);
    if (!surface_) {
        engine_.log().error(std::string("Cannot make the offscreen picture: ") + SDL_GetError());
        return false;
    }
    offscreenTarget_.renderer.reset(SDL_CreateSoftwareRenderer(surface_.get()));
    if (!offscreenTarget_.renderer) {
        engine_.log().error(std::string("Cannot make the offscreen renderer: ") + SDL_GetError());
        surface_.reset();
        return false;
    }
    SDL_RenderSetLogicalSize(offscreenTarget_.renderer.get(), kLogicalWidth, kLogicalHeight);
    offscreenTarget_.context =
        std::make_unique<RenderContext>(*offscreenTarget_.renderer, true, &engine_.log());
    offscreenTarget_.context->setCaching(layerCaching_);
    offscreenTarget_.context->setHeldBackdrop(heldBackdrop_);
    return true;
}

// The surface stays owned by this object, and later drawing overwrites it.
const SDL_Surface* Renderer::renderOffscreen() {
    if (!ensureOffscreen()) return nullptr;
    // A window shows the offscreen frame: one drawn outside the window's frames is shown whole.
    if (!drawOffscreen(dirtyRectangles_ || window_, true).empty() && window_) windowStale_ = true;
    return surface_.get();
}

// Returns the logical rectangles that were repainted, none if the surface already held this
// picture. ensureOffscreen() must have succeeded first, as the context is used unchecked.
std::vector<SDL_Rect> Renderer::drawOffscreen(bool onlyChanges, bool asked) {
    RenderContext& context = *offscreenTarget_.context;
    context.beginRecord();
    drawFrame(context);
    RenderContext::Record record = context.endRecord();
    std::vector<SDL_Rect> parts;
    // Here drawFrame() runs a second time, so screen passes and renderers can be called twice in
    // one frame. The record is emptied because it cannot describe what the surface now holds.
    if (record.unknown) {
        // A pass drew with the raw renderer: the frame is drawn as it goes.
        drawFrame(context);
        parts = {SDL_Rect{0, 0, kLogicalWidth, kLogicalHeight}};
        shown_ = {};
    } else {
        parts = context.draw(record, &shown_, onlyChanges);
        shown_ = std::move(record);
        // What a later frame draws otherwise is never the same as what the surface holds.
        for (std::uint32_t i : context.provisionalCalls()) shown_.calls[i].stale = true;
    }
    if (parts.empty()) {
        if (asked) ++framesDrawn_;  // the picture asked for is the one the surface holds
        return parts;
    }
    SDL_RenderSetClipRect(&context.sdl(), nullptr);
    lastDrawCalls_ = context.drawCalls();
    ++framesDrawn_;
    // A new scene leaves the last one's textures behind: their uploads and copies go at its first
    // frame, and the memory they held goes back to the system.
    if (engine_.sceneLoadCount() != collectedScene_) {
        collectedScene_ = engine_.sceneLoadCount();
        context.collectUploads();
        malloc_trim(0);
    } else if (framesDrawn_ % 300 == 0) {
        // Within one scene, uploads are collected when a repaint brings the count to a multiple of
        // 300.
        context.collectUploads();
    }
    return parts;
}

// Reads the last drawn frame without drawing a new one. A place outside it, or no frame at all,
// gives the clear colour, and the stored alpha is dropped.
Color Renderer::offscreenPixel(int x, int rowFromTop) const {
    if (!surface_ || x < 0 || rowFromTop < 0 || x >= surface_->w || rowFromTop >= surface_->h)
        return Color::clear();
    // The pitch is in bytes and may exceed the width times four, so the row is found before the
    // cast to 32-bit pixels.
    const auto* row = static_cast<const Uint8*>(surface_->pixels) + rowFromTop * surface_->pitch;
    Uint32 px = reinterpret_cast<const Uint32*>(row)[x];
    Uint8 r = 0, g = 0, b = 0;
    SDL_GetRGB(px, surface_->format, &r, &g, &b);
    return Color::bytes(r, g, b);
}

// Draws the current frame first, so the file shows the present state. A failure is logged as well
// as handed back.
bool Renderer::saveScreenshot(const std::filesystem::path& file, std::string* error) {
    const SDL_Surface* frame = renderOffscreen();
    std::string why;
    if (!frame) {
        why = "Cannot save the screenshot " + file.string() + ": no offscreen picture";
    } else if (std::string reason; !PngWriter::write(*frame, file, reason, true)) {
        why = "Cannot save the screenshot " + file.string() + ": " + reason;
    } else {
        engine_.log().info("Screenshot saved to " + file.string());
        return true;
    }
    engine_.log().error(why);
    if (error) *error = why;
    return false;
}

// Runs both to record a frame and to draw it directly; the context decides which.
void Renderer::drawFrame(RenderContext& context) {
    const std::vector<Camera*> cameras = Camera::allCameras(engine_);
    // The logical screen gets the clear colour unless a camera's background covers all of it.
    const bool covered = std::any_of(cameras.begin(), cameras.end(), [](const Camera* cam) {
        const ScreenRect r = cam->pixelRect();
        return cam->clearsBackground() && r.x <= 0 && r.y <= 0 && r.x + r.width >= kLogicalWidth &&
               r.y + r.height >= kLogicalHeight;
    });
    context.beginFrame(covered ? std::nullopt : std::optional<Color>(clearColor_));

    std::vector<WorldRenderer*> renderers;
    for (WorldRenderer* r : engine_.findObjectsOfType<WorldRenderer>())
        if (r->enabled() && !r->destroyRequested()) renderers.push_back(r);
    for (Camera* camera : cameras) drawCamera(context, *camera, renderers);

    // Passes may add or remove passes while drawing; draw the ones present at the start.
    std::vector<std::pair<int, ScreenPass>> passes;
    // The callbacks are copied, so a pass may change passes_ while it runs.
    passes.reserve(passes_.size());
    for (const Pass& p : passes_) passes.emplace_back(p.id, p.draw);
    for (auto& [id, draw] : passes) {
        // A pass removed by an earlier one in this run is skipped, while one added now waits for
        // the next run.
        bool stillThere =
            std::any_of(passes_.begin(), passes_.end(), [id = id](const Pass& p) { return p.id == id; });
        if (stillThere && draw) draw(context);
    }
}

// Returns whether the window was updated, which render() keeps for secondsUntilWork().
bool Renderer::drawWindowFrame(bool always) {
    if (!ensureOffscreen()) return false;
    const std::vector<SDL_Rect> parts = drawOffscreen(true, false);
    // Any window event (shown, uncovered, resized, ...) shows the whole frame again.
    const bool stale = windowStale_.exchange(false);
    if (always || stale) {
        if (parts.empty()) ++framesDrawn_;  // the window's picture is drawn again, from the frame
        showInWindow({});
        return true;
    }
    if (parts.empty()) return false;
    showInWindow(parts);
    return true;
}

namespace {

/// Scales the part `area` (window pixels) of the logical frame's picture into the window's
/// surface, where the frame lands in `box`, bilinearly: each window pixel is worked out from the
/// frame alone, so parts shown at different times join without a seam.
void scaleInto(const SDL_Surface& frame, SDL_Surface& window, const SDL_Rect& box, const SDL_Rect& area) {
    // The area must lie inside both the window's surface and the box, and both surfaces must have
    // 32-bit pixels, since nothing is checked here.
    const int fw = frame.w, fh = frame.h;
    // The source columns and weights are the same for each row, so they are worked out once.
    std::vector<int> x0(static_cast<size_t>(area.w)), x1(x0.size()), wx(x0.size());
    auto sample = [](int at, int from, int size, int source, int& a, int& b, int& weight) {
        // Pixel centres are mapped, not corners. With 100 source pixels shown over 200, window
        // pixel 3 gives 3.5 * 0.5 - 0.5 = 1.25: pixels 1 and 2, with weight 64 of 256 on the
        // second. Pixel 0 gives -0.25 and is clamped to 0.
        const double s =
            (static_cast<double>(at - from) + 0.5) * static_cast<double>(source) / static_cast<double>(size) -
            0.5;
        const double c = std::clamp(s, 0.0, static_cast<double>(source - 1));
        a = static_cast<int>(std::floor(c));
        // The last source pixel is paired with itself, so no read goes past the edge.
        b = std::min(a + 1, source - 1);
        weight = static_cast<int>(std::lround((c - a) * 256));
    };
    for (int i = 0; i < area.w; ++i)
        sample(area.x + i, box.x, box.w, fw, x0[static_cast<size_t>(i)], x1[static_cast<size_t>(i)],
               wx[static_cast<size_t>(i)]);
    auto mix = [](std::uint32_t p, std::uint32_t q, std::uint32_t w) {
        // Two channels are mixed per multiplication. The weights add up to 256, so a channel
        // reaches at most 255 * 256 = 65280 and never spills into its neighbour 16 bits up. Values
        // 100 and 200 with weight 64 give 32000 >> 8 = 125.
        const std::uint32_t rb = ((p & 0xFF00FFu) * (256 - w) + (q & 0xFF00FFu) * w) >> 8;
        const std::uint32_t g = (((p >> 8) & 0xFF00FFu) * (256 - w) + ((q >> 8) & 0xFF00FFu) * w) >> 8;
        return (rb & 0xFF00FFu) | ((g & 0xFF00FFu) << 8);
    };
    for (int j = 0; j < area.h; ++j) {
        int y0 = 0, y1 = 0, wy = 0;
        sample(area.y + j, box.y, box.h, fh, y0, y1, wy);
        const auto* top = reinterpret_cast<const std::uint32_t*>(static_cast<const Uint8*>(frame.pixels) +
                                                                 static_cast<size_t>(y0) * frame.pitch);
        const auto* bottom = reinterpret_cast<const std::uint32_t*>(static_cast<const Uint8*>(frame.pixels) +
                                                                    static_cast<size_t>(y1) * frame.pitch);
        auto* out = reinterpret_cast<std::uint32_t*>(static_cast<Uint8*>(window.pixels) +
                                                     static_cast<size_t>(area.y + j) * window.pitch) +
                    area.x;
        for (int i = 0; i < area.w; ++i) {
            const auto k = static_cast<size_t>(i);
            const std::uint32_t w = static_cast<std::uint32_t>(wx[k]);
            // Mixes across in the upper and lower source rows, then down between the two results;
            // the top byte is forced to opaque.
            const std::uint32_t a = mix(top[x0[k]], top[x1[k]], w);
            const std::uint32_t b = mix(bottom[x0[k]], bottom[x1[k]], w);
            out[i] = mix(a, b, static_cast<std::uint32_t>(wy)) | 0xFF000000u;
        }
    }
}

}  // namespace

// An empty list means the whole frame, not nothing; drawWindowFrame() returns early when there is
// nothing to show.
void Renderer::showInWindow(const std::vector<SDL_Rect>& parts) {
    // Fetched anew each time, because SDL replaces the window's surface after a resize.
    SDL_Surface* shown = SDL_GetWindowSurface(window_.get());
    if (!shown || !surface_) return;
    const SDL_Rect box = letterbox();
    const Uint32 format = shown->format->format;
    // Both formats keep red, green and blue in the same bits as the frame, so scaleInto() can
    // write them directly. Any other format goes through SDL's scaling, always as a whole frame.
    const bool direct = format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888;
    if (parts.empty() || !direct) {
        SDL_FillRect(shown, nullptr, SDL_MapRGB(shown->format, 0, 0, 0));  // the bars
        if (direct) {
            SDL_Rect area{0, 0, 0, 0};
            const SDL_Rect all{0, 0, shown->w, shown->h};
            if (SDL_IntersectRect(&box, &all, &area)) scaleInto(*surface_, *shown, box, area);
        } else {
            SDL_SetSurfaceBlendMode(surface_.get(), SDL_BLENDMODE_NONE);
            SDL_Rect to = box;
            SDL_BlitScaled(surface_.get(), nullptr, shown, &to);
        }
        SDL_UpdateWindowSurface(window_.get());
        return;
    }
    // Each changed part of the frame, as the window pixels whose filter reaches into it.
    std::vector<SDL_Rect> areas;
    const SDL_Rect all{0, 0, shown->w, shown->h};
    SDL_Rect inBox{0, 0, 0, 0};
    if (!SDL_IntersectRect(&box, &all, &inBox)) return;
    const double sx = static_cast<double>(box.w) / kLogicalWidth,
                 sy = static_cast<double>(box.h) / kLogicalHeight;
    for (const SDL_Rect& p : parts) {
        // The extra pixel on each side covers window pixels that blend a changed pixel with an
        // unchanged one. At scale 2 with the box at 0, a part at x 10 of width 5 becomes 19 to 30:
        // pixel 19 samples 9 and 10, pixel 30 samples 14 and 15.
        SDL_Rect a{box.x + static_cast<int>(std::floor(p.x * sx)) - 1,
                   box.y + static_cast<int>(std::floor(p.y * sy)) - 1, 0, 0};
        a.w = box.x + static_cast<int>(std::ceil((p.x + p.w) * sx)) + 1 - a.x;
        a.h = box.y + static_cast<int>(std::ceil((p.y + p.h) * sy)) + 1 - a.y;
        SDL_Rect in{0, 0, 0, 0};
        // Clipping to the visible box keeps the margin from being painted over the bars.
        if (!SDL_IntersectRect(&a, &inBox, &in)) continue;
        scaleInto(*surface_, *shown, box, in);
        areas.push_back(in);
    }
    if (!areas.empty())
        SDL_UpdateWindowSurfaceRects(window_.get(), areas.data(), static_cast<int>(areas.size()));
}

// SDL may call this from another thread, so it does no more than set the flag. The return value
// does not filter the event, which still reaches the queue.
int Renderer::watchWindowEvents(void* self, SDL_Event* event) {
    const Uint32 type = event->type;
    if (type == SDL_WINDOWEVENT || type == SDL_RENDER_TARGETS_RESET || type == SDL_RENDER_DEVICE_RESET)
        static_cast<Renderer*>(self)->windowStale_.store(true);
    return 1;
}

void Renderer::drawCamera(RenderContext& context, Camera& camera, std::vector<WorldRenderer*>& renderers) {
    ScreenRect area = camera.pixelRect();
    // Returning before the clip is pushed keeps pushClip() and popClip() paired.
    if (area.width <= 0 || area.height <= 0) return;
    context.pushClip(area);

    struct Item {
        WorldRenderer* renderer;
        int layer;
        int order;
        float z;
    };
    std::vector<Item> items;
    items.reserve(renderers.size());
    const unsigned mask = camera.cullingMask();
    for (WorldRenderer* r : renderers) {
        const int objectLayer = r->gameObject().layer();
        // An object layer outside 0 to 31 has no bit in the mask and is always drawn. Layer 3
        // tests bit value 8, so a mask of 7 leaves it out.
        if (objectLayer >= 0 && objectLayer < 32 && !(mask & (1u << objectLayer))) continue;
        // The sort keys are read once here, so the comparison does no layer lookups.
        items.push_back(
            {r, sortingLayerRank(r->sortingLayerName()), r->sortingOrder(), r->transform().position().z});
    }
    // A stable sort keeps full ties in the order of the incoming list, so they do not swap places
    // because of the sorting.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        return a.z > b.z;  // farther from the camera (which looks along +z) first
    });
    WorldView view(camera);
    // The background and the still layers above it (tile maps) come from one kept picture,
    // redrawn only when what they draw changed.
    size_t still = 0;
    // Counting stops at the first renderer that is not still: with still, still, moving, still the
    // kept picture takes two. The last one must be drawn afterwards, or it would end up beneath
    // the moving one.
    if (camera.clearsBackground())
        while (still < items.size() && items[still].renderer->drawsStill()) ++still;
    if (still > 0) {
        // The lambda refers to locals of this call, so it must not be run after drawCamera()
        // returns. Alpha 1 makes the background opaque.
        context.drawCached(camera.weak_from_this(), area, [&] {
            context.fillRect(area, camera.backgroundColor().withAlpha(1));
            for (size_t i = 0; i < still; ++i) items[i].renderer->draw(context, view);
        });
    } else if (camera.clearsBackground()) {
        context.fillRect(area, camera.backgroundColor().withAlpha(1));
    }
    for (size_t i = still; i < items.size(); ++i) items[i].renderer->draw(context, view);
    context.popClip();
}

}  // namespace engine
