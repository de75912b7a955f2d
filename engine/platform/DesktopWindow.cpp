#include "engine/platform/DesktopWindow.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "engine/audio/Audio.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {

constexpr const char* kFileName = "window.json";
constexpr const char* kIconPath = "Resources/Sprites/Icon/AppIcon_64.png";
constexpr int kMinSide = 100;
constexpr int kMaxSide = 16384;
constexpr int kMaxPlace = 100000;
/// The largest offset a window manager's frame puts between the asked place and the client area.
constexpr int kMaxFrame = 200;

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
    const bool on = !renderer.fullscreen();
    renderer.setFullscreen(on);
    // Back in a window, the size and place it had before (not every desktop gives them back).
    if (!on && remembered_ && renderer.window()) {
        SDL_SetWindowSize(renderer.window(), remembered_->width, remembered_->height);
        SDL_SetWindowPosition(renderer.window(), remembered_->x, remembered_->y);
    }
    geometryDue_ = true;
}

void DesktopWindow::noteGeometry() {
    geometryDue_ = false;
    auto& renderer = engine_.require<Renderer>();
    SDL_Window* w = renderer.window();
    if (!w) return;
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
