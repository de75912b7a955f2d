#include "scenes/MenuScenes.h"

#include "progress/AudioHandler.h"
#include "progress/LevelSelector.h"
#include "progress/PrefsHandler.h"
#include "scenes/AudioPlayer.h"
#include "scenes/PluginRoot.h"
#include "scenes/UiBuild.h"

namespace tessaro {

namespace {

/// Plays the level the player reached last (the first when none is stored).
void playLastLevel(engine::Engine& e) {
    int last = e.prefs().getInt(PrefsHandler::LAST_PLAYER_LEVEL, 1);
    LevelSelector::SELECTED_LEVEL = last >= 1 && last <= LevelSelector::numberOfLevels ? last : 1;
    AudioHandler::Play("Play");
    e.loadScene("PlayScene");
}

engine::GameObject& backdrop(engine::Engine& e, const std::string& canvasName) {
    auto& canvas = ui::AddCanvas(e, canvasName).gameObject();
    auto& screen = ui::FullScreen(e, canvas, "Screen");
    auto& bg = ui::Picture(e, screen, "Background", "Sprites/UI/Background", {{0.5f, 0.5f}, {0, 0}, {1080, 1920}});
    (void)bg;
    return screen;
}

}  // namespace

void BuildHomeScene(engine::Engine& e) {
    AddPluginRoot(e);
    AddAudioHandler(e);
    auto& screen = backdrop(e, "Home Canvas");
    ui::Picture(e, screen, "Logo", "Sprites/UI/Logo", {{0.5f, 1}, {0, -520}, {900, 360}});
    ui::PictureButton(e, screen, "Play Button", "Sprites/UI/Button_Play", {{0.5f, 0.5f}, {0, -120}, {360, 360}},
                      [&e] { playLastLevel(e); });
}

void BuildLevelScene(engine::Engine& e) {
    AddPluginRoot(e);
    AddAudioHandler(e);
    auto& screen = backdrop(e, "Level Canvas");
    ui::Sliced(e, screen, "Ribbon", "Sprites/UI/Ribbon", {150, 0, 150, 0}, {{0.5f, 1}, {0, -260}, {700, 170}});
    ui::Text(e, screen, "Title", "Levels", 76, engine::Color::white(), {{0.5f, 1}, {0, -248}, {640, 130}},
             engine::TextAnchor::MiddleCenter, true, true);
    ui::PictureButton(e, screen, "Play Button", "Sprites/UI/Button_Play", {{0.5f, 0.5f}, {0, -60}, {300, 300}},
                      [&e] { playLastLevel(e); });
    ui::PictureButton(e, screen, "Home Button", "Sprites/UI/Button_Home", {{0.5f, 0}, {0, 320}, {180, 180}}, [&e] {
        AudioHandler::Play("Select");
        e.loadScene("HomeScene");
    });
}

}  // namespace tessaro
