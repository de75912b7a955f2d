#include "engine/platform/DesktopWindow.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "engine/audio/Audio.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/render/Renderer.h"

// Last: the X headers define short macros (None, Status, Bool) that would clash with names above.
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace engine {

namespace {

constexpr const char* kFileName = "window.json";
constexpr const char* kIconPath = "Resources/Sprites/Icon/AppIcon_64.png";
constexpr int kMinSide = 100;
constexpr int kMaxSide = 16384;
constexpr int kMaxPlace = 100000;
/// The largest offset a window manager's frame puts between the asked place and the client area.
constexpr int kMaxFrame = 200;

/// Whether a window manager looks after the window's desktop, so that a full-screen request is
/// carried out. On X a manager owns the screen's "WM_S<n>" selection while it runs (a question that
/// cannot fail, even while a manager comes or goes); other desktops always have one.
bool windowManagerAnswers(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    Display* display = info.info.x11.display;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, info.info.x11.window, &attributes)) return true;
    const std::string selection = "WM_S" + std::to_string(XScreenNumberOfScreen(attributes.screen));
    const Atom atom = XInternAtom(display, selection.c_str(), False);
    return XGetSelectionOwner(display, atom) != None;
}

bool intIn(const nlohmann::json& v, int low, int high) {
    return v.is_number_integer() && v.get<long long>() >= low && v.get<long long>() <= high;
}

}  // namespace

DesktopWindow::DesktopWindow(Engine& engine) : engine_(engine) {
    if (engine_.headless()) return;
    listener_ = engine_.require<Input>().addEventListener([this](const SDL_Event& e) { onEvent(e); });

    std::string text;
    const auto file = engine_.dataDir() / kFileName;
    if (!readFile(file, text)) return;
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_object() && intIn(j.value("x", nlohmann::json()), -kMaxPlace, kMaxPlace) &&
        intIn(j.value("y", nlohmann::json()), -kMaxPlace, kMaxPlace) &&
        intIn(j.value("width", nlohmann::json()), kMinSide, kMaxSide) &&
        intIn(j.value("height", nlohmann::json()), kMinSide, kMaxSide) &&
        j.value("fullscreen", nlohmann::json()).is_boolean()) {
        remembered_ = Geometry{j["x"].get<int>(), j["y"].get<int>(), j["width"].get<int>(),
                               j["height"].get<int>(), j["fullscreen"].get<bool>()};
    } else {
        engine_.log().warning("The remembered window in " + file.string() +
                              " cannot be read; the window opens at its first size");
    }
}

DesktopWindow::~DesktopWindow() {
    if (engine_.headless()) return;
    if (auto* input = engine_.find<Input>()) input->removeEventListener(listener_);
    // No resume here: the engine is going, and the modules made after this one (the sound, which
    // a focus pause brings in) are gone already.
    save();
}

void DesktopWindow::restore(bool sizeGiven, bool fullscreenGiven) {
    if (engine_.headless() || !remembered_) return;
    auto& renderer = engine_.require<Renderer>();
    if (!sizeGiven) {
        renderer.setWindowSize(remembered_->width, remembered_->height);
        renderer.setWindowPosition(remembered_->x, remembered_->y);
        placeWanted_ = SDL_Point{remembered_->x, remembered_->y};
    }
    if (!fullscreenGiven) renderer.setFullscreen(remembered_->fullscreen);
}

void DesktopWindow::save() {
    if (!changed_ || !remembered_) return;
    const nlohmann::json j = {{"x", remembered_->x},
                              {"y", remembered_->y},
                              {"width", remembered_->width},
                              {"height", remembered_->height},
                              {"fullscreen", remembered_->fullscreen}};
    std::string error;
    if (writeFileAtomically(engine_.dataDir() / kFileName, j.dump(2) + "\n", &error))
        changed_ = false;
    else
        engine_.log().warning("Cannot remember the window: " + error);
}

void DesktopWindow::beginFrame() {
    auto* renderer = engine_.find<Renderer>();
    if (!renderer || !renderer->hasWindow()) return;
    if (!iconSet_) {
        iconSet_ = true;
        const auto icon = engine_.assetsDir() / kIconPath;
        if (SDL_Surface* s = IMG_Load(icon.string().c_str())) {
            SDL_SetWindowIcon(renderer->window(), s);
            SDL_FreeSurface(s);
        }
    }
    // A window opened in full screen (remembered, or asked for on the command line) where no
    // window manager carries that out becomes the window over the display.
    if (!managerChecked_) {
        managerChecked_ = true;
        if (renderer->fullscreen() && !windowManagerAnswers(renderer->window())) {
            renderer->setFullscreen(false);
            coverDisplay();
        }
    }
    if (geometryDue_) noteGeometry();
}

void DesktopWindow::onEvent(const SDL_Event& e) {
    // Only the game's own window counts: another window of the program (a web view) has its own.
    auto* renderer = engine_.find<Renderer>();
    const Uint32 ours = renderer && renderer->window() ? SDL_GetWindowID(renderer->window()) : 0;
    if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.windowID == ours) {
        const SDL_Keycode k = e.key.keysym.sym;
        const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
        if (k == SDLK_F11 || (alt && (k == SDLK_RETURN || k == SDLK_KP_ENTER))) toggleFullscreen();
        return;
    }
    if (e.type != SDL_WINDOWEVENT || e.window.windowID != ours) return;
    switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
            pause();
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            resume();
            break;
        case SDL_WINDOWEVENT_MOVED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            // Read once the events of the frame are in: a switch to full screen sends several.
            geometryDue_ = true;
            break;
        default:
            break;
    }
}

void DesktopWindow::toggleFullscreen() {
    auto& renderer = engine_.require<Renderer>();
    SDL_Window* w = renderer.window();
    if (fullSize_ && w) {
        // Back from the full-size window to the one it was.
        fullSize_ = false;
        if (remembered_) {
            SDL_SetWindowSize(w, remembered_->width, remembered_->height);
            SDL_SetWindowPosition(w, remembered_->x, remembered_->y);
        }
        geometryDue_ = true;
        return;
    }
    const bool on = !renderer.fullscreen();
    if (on && w && !windowManagerAnswers(w)) {
        noteGeometry();  // the size and place to come back to
        coverDisplay();
        return;
    }
    renderer.setFullscreen(on);
    // Back in a window, the size and place it had before (not every desktop gives them back).
    if (!on && remembered_ && renderer.window()) {
        SDL_SetWindowSize(renderer.window(), remembered_->width, remembered_->height);
        SDL_SetWindowPosition(renderer.window(), remembered_->x, remembered_->y);
    }
    geometryDue_ = true;
}

void DesktopWindow::coverDisplay() {
    // Full screen is the window manager's work: without one the window would keep its size while
    // the game drew for the display's, cut off. A window over the whole display instead.
    SDL_Window* w = engine_.require<Renderer>().window();
    SDL_Rect bounds;
    if (!w || SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(w), 0), &bounds) != 0) return;
    fullSize_ = true;
    SDL_SetWindowPosition(w, bounds.x, bounds.y);
    SDL_SetWindowSize(w, bounds.w, bounds.h);
    engine_.log().info("No window manager for full screen: the window covers the display instead");
}

void DesktopWindow::noteGeometry() {
    geometryDue_ = false;
    auto& renderer = engine_.require<Renderer>();
    SDL_Window* w = renderer.window();
    // The full-size window stands in for full screen: the window kept is the one before it.
    if (!w || fullSize_) return;
    Geometry g = remembered_.value_or(Geometry{});
    g.fullscreen = renderer.fullscreen();
    // Full screen keeps the windowed size and place to come back to.
    if (!g.fullscreen && !(SDL_GetWindowFlags(w) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MINIMIZED))) {
        SDL_GetWindowPosition(w, &g.x, &g.y);
        SDL_GetWindowSize(w, &g.width, &g.height);
        // The place kept is the client area's. A window manager puts its frame where the window
        // was asked to go, so the client area lands a frame's width and title's height off; moved
        // back by that once, the window opens where it was left, relaunch after relaunch.
        if (placeWanted_) {
            const SDL_Point want = *placeWanted_;
            placeWanted_.reset();
            const int dx = g.x - want.x, dy = g.y - want.y;
            if ((dx != 0 || dy != 0) && std::abs(dx) <= kMaxFrame && std::abs(dy) <= kMaxFrame) {
                SDL_SetWindowPosition(w, want.x - dx, want.y - dy);
                g.x = want.x;
                g.y = want.y;
            }
        }
    }
    if (g.width < kMinSide || g.height < kMinSide) return;  // never seen windowed yet
    const bool same = remembered_ && remembered_->x == g.x && remembered_->y == g.y &&
                      remembered_->width == g.width && remembered_->height == g.height &&
                      remembered_->fullscreen == g.fullscreen;
    if (same) return;
    remembered_ = g;
    changed_ = true;
}

void DesktopWindow::pause() {
    if (focusPause_) return;
    auto& time = engine_.mutableTime();
    auto& audio = engine_.require<Audio>();
    focusPause_ = Paused{time.timeScale, audio.paused()};
    time.timeScale = 0;
    audio.setPaused(true);
    engine_.log().info("The window lost the focus: the game is paused");
}

void DesktopWindow::resume() {
    if (!focusPause_) return;
    engine_.mutableTime().timeScale = focusPause_->timeScale;
    if (auto* audio = engine_.find<Audio>()) audio->setPaused(focusPause_->audioPaused);
    focusPause_.reset();
    engine_.log().info("The window has the focus again: the game goes on");
}

}  // namespace engine
