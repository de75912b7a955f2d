#include "scenes/LevelScene.h"

#include "engine/render/SpriteAssets.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollRect.h"
#include "progress/LevelSelector.h"
#include "progress/SceneSwitch.h"
#include "scenes/AudioPlayer.h"
#include "scenes/MenuKit.h"
#include "scenes/PluginRoot.h"

namespace tessaro {

namespace {

// The grid: 200-pixel icons, four to a row.
constexpr float kIconSide = 200;
constexpr engine::Vec2 kIconSpacing{34, 56};
// The scroll view runs from above the banner's place to below the top bar.
constexpr float kBannerRoom = 150, kTopBarRoom = 235;

/// The icon template: the face and its button, the number, and "LockStatus" with the star row
/// and the lock mark (a grey face with a padlock that covers the rest).
engine::GameObject& iconTemplate(engine::Engine& e, engine::GameObject& canvas) {
    auto& face = ui::Picture(e, canvas, "Level Icon", "Sprites/UI/LevelIcon",
                             {{0.5f, 0.5f}, {0, 0}, {kIconSide, kIconSide}}, true);
    auto& button = face.gameObject().addComponent<engine::Button>();
    // The lock mark covers a locked icon; its face needs no dimming of its own.
    auto colors = button.colors();
    colors.disabled = engine::Color::white();
    button.setColors(colors);
    menu::Title(e, face.gameObject(), "Number", "0", 84, {{0.5f, 0.5f}, {0, 24}, {kIconSide, 110}});
    auto& lockStatus =
        ui::Node(e, face.gameObject(), "LockStatus", {{0.5f, 0.5f}, {0, 0}, {kIconSide, kIconSide}});
    auto& stars = ui::Node(e, lockStatus, "Stars", {{0.5f, 0}, {0, 40}, {kIconSide, 60}});
    for (int i = 0; i < 3; ++i)
        ui::Picture(e, stars, "Star " + std::to_string(i + 1), "Sprites/UI/Star_Empty",
                    {{0.5f, 0.5f}, {(i - 1) * 56.0f, i == 1 ? 4.0f : 0.0f}, {58, 58}});
    auto& lock = ui::Picture(e, lockStatus, "Lock", "Sprites/UI/LevelIcon_Locked",
                             {{0.5f, 0.5f}, {0, 0}, {kIconSide, kIconSide}});
    ui::Picture(e, lock.gameObject(), "Padlock", "Sprites/UI/Lock", {{0.5f, 0.5f}, {0, 22}, {70, 80}});
    // A locked level still shows its number, under the padlock.
    menu::Title(e, lock.gameObject(), "Number", "0", 46, {{0.5f, 0.5f}, {0, -50}, {kIconSide, 60}});
    face.gameObject().setActive(false);
    return face.gameObject();
}

}  // namespace

void BuildLevelScene(engine::Engine& e) {
    AddPluginRoot(e);
    AddAudioHandler(e);
    auto& nav = e.createObject("Scene Switch").addComponent<SceneSwitch>();

    auto& screen = menu::ScreenCanvas(e, "Canvas", "LevelScreen");
    auto& canvas = *screen.parent();
    menu::TopBar(e, screen, "Levels", menu::Call(nav.refAs<SceneSwitch>(), &SceneSwitch::OpenHome));
    menu::CoinPill(e, screen, {{1, 1}, {-155, -125}, {250, 96}});

    // The scroll view and its viewport; the viewport's top centre is where the page hangs.
    auto& scroll = ui::FullScreen(e, screen, "Scroll View");
    auto& scrollRect = *scroll.getComponent<engine::RectTransform>();
    scrollRect.setOffsetMin({0, kBannerRoom});
    scrollRect.setOffsetMax({0, -kTopBarRoom});
    auto& viewport = ui::FullScreen(e, scroll, "Viewport");
    viewport.getComponent<engine::RectTransform>()->setPivot({0.5f, 1});
    viewport.addComponent<engine::RectMask2D>();
    // An invisible picture, so that a drag between the icons still reaches the scroll view.
    viewport.addComponent<engine::Image>().setColor(engine::Color{1, 1, 1, 0});

    // The page the selector fills: as wide as the screen, as tall as its grid.
    auto& page = ui::Node(e, canvas, "Page", {{0.5f, 0.5f}, {0, 0}, {1080, 400}});
    auto& fitter = page.addComponent<engine::ContentSizeFitter>();
    fitter.setVerticalFit(engine::ContentSizeFitter::FitMode::PreferredSize);

    auto& view = scroll.addComponent<engine::ScrollRect>();
    view.setViewport(viewport.getComponent<engine::RectTransform>());
    view.setContent(page.getComponent<engine::RectTransform>());
    view.setVertical(true);
    view.setHorizontal(false);

    auto& selector = e.createObject("Level Selector").addComponent<LevelSelector>();
    selector.levelHolder = page.ref();
    selector.levelIcon = iconTemplate(e, canvas).ref();
    selector.thisCanvas = canvas.ref();
    selector.contentholder = viewport.ref();
    selector.iconSpacing = kIconSpacing;
    selector.FilledsStar = engine::loadSprite(e, "Sprites/UI/Star_Filled");
}

}  // namespace tessaro
