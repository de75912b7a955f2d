#pragma once
// DesktopWindow: what a player expects of a game's desktop window, beyond drawing into it.
// - F11 and Alt+Enter switch between the window and full screen. Where no window manager would
//   carry it out (a bare X server), the window is moved and sized over the whole display instead,
//   and the window remembered stays the one before it (not kept as full screen); a window opened in
//   full screen there becomes such a window too.
// - The game pauses (game time and every sound, music included) while the window has lost the
//   keyboard focus, and goes on exactly as it was when the focus comes back.
// - The window's size, place and full-screen state are kept in "window.json" of the data folder
//   and given back at the next start (the command line's --size and --fullscreen win).
// Headless engines have no window: the module then does nothing. Main thread only.

#include <SDL_rect.h>

#include <optional>
#include <string>

#include "engine/core/Module.h"

union SDL_Event;

namespace engine {

class Engine;

class DesktopWindow : public Module {
  public:
    /// What is remembered of the window between runs.
    struct Geometry {
        int x = 0, y = 0;
        int width = 0, height = 0;
        bool fullscreen = false;
    };

    explicit DesktopWindow(Engine& engine);
    ~DesktopWindow() override;
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    /// Hands the remembered window to the renderer before its window opens: the size and place
    /// unless `sizeGiven`, the full-screen state unless `fullscreenGiven`. Nothing when there is
    /// no remembered window (or its file is damaged: logged).
    void restore(bool sizeGiven, bool fullscreenGiven);
    /// The window as it will be remembered (the last windowed size and place).
    const std::optional<Geometry>& remembered() const { return remembered_; }
    /// Writes the remembered window when it changed since the start; also done when the engine ends.
    void save();
    /// Whether the window stands over the whole display in place of full screen.
    bool fullSize() const { return fullSize_; }
    /// Whether the game stands paused because the window lost the focus.
    bool pausedForFocus() const { return focusPause_.has_value(); }

    void beginFrame() override;

  private:
    struct Paused {
        float timeScale = 1;
        bool audioPaused = false;
    };

    void onEvent(const SDL_Event& event);
    void toggleFullscreen();
    void coverDisplay();
    void noteGeometry();
    void pause();
    void resume();

    Engine& engine_;
    int listener_ = 0;
    std::optional<Geometry> remembered_;
    bool changed_ = false;
    bool geometryDue_ = false;
    bool iconSet_ = false;
    bool fullSize_ = false;
    bool managerChecked_ = false;
    std::optional<Paused> focusPause_;
    /// The client area's place asked for at the start, until the window is first seen placed.
    std::optional<SDL_Point> placeWanted_;
};

}  // namespace engine
