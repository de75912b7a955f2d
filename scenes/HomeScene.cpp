#include "scenes/HomeScene.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteAssets.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Label.h"
#include "engine/ui/Toggle.h"
#include "plugin/LocalizationData.h"
#include "plugin/LocalizationManager.h"
#include "plugin/TobrelPluginConfig.h"
#include "plugin/moreapps/MoreApps.h"
#include "progress/GameManager.h"
#include "progress/HomeScreenHandler.h"
#include "progress/LanguageMenu.h"
#include "progress/SettingsBgController.h"
#include "progress/SettingsController.h"
#include "scenes/AudioPlayer.h"
#include "scenes/MenuKit.h"
#include "scenes/PluginRoot.h"
#include "scenes/PromoVideo.h"

namespace tessaro {

namespace {

using engine::AnimatedProperty;
using engine::Vec2;
using engine::Vec3;

// The world of the home screen: 100 pixels to a unit, so the 1080x1920 screen is 10.8 x 19.2 units.
constexpr float kPixelsPerUnit = 100;
constexpr float kCameraSize = 9.6f;

Vec3 worldAt(Vec2 screen) {
    return {(screen.x - 540) / kPixelsPerUnit, (screen.y - 960) / kPixelsPerUnit, 0};
}

// Where the settings button sits: the left edge, below the corner that the more-apps thumbnail may
// take (up to 12 % of the screen height).
constexpr Vec2 kSettingsAt{115, 1575};
constexpr float kSettingsSide = 150, kSwitchSide = 130;

/// A vertical capsule, dark and see-through with a light rim: the settings panel's background.
std::shared_ptr<engine::Sprite> capsule(int width, int height) {
    std::vector<std::uint8_t> rgba(static_cast<size_t>(width * height * 4));
    const float r = width * 0.5f, rim = 5;
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        // Between the end circles every row is the same (its distance from the spine is across
        // only): those are copies of the first one. The lower end mirrors the upper one (the
        // distances are multiples of a half pixel, so exactly).
        const bool straight = y + 0.5f >= r && y + 0.5f <= height - r;
        const int from = straight && y > 0 && y - 1 + 0.5f >= r     ? y - 1
                         : height >= width && y + 0.5f > height - r ? height - 1 - y
                                                                    : -1;
        if (from >= 0) {
            std::copy_n(&rgba[static_cast<size_t>(from) * rowBytes], rowBytes,
                        &rgba[static_cast<size_t>(y) * rowBytes]);
            continue;
        }
        for (int x = 0; x < width; ++x) {
            // Distance from the capsule's spine: a segment between the two end circles' centres.
            float cx = x + 0.5f - r, cy = std::clamp(y + 0.5f, r, height - r) - (y + 0.5f);
            float d = std::sqrt(cx * cx + cy * cy);
            float inside = std::clamp(r - d, 0.0f, 1.0f);
            bool onRim = d > r - rim;
            std::uint8_t* p = &rgba[static_cast<size_t>((y * width + x) * 4)];
            p[0] = onRim ? 190 : 16;
            p[1] = onRim ? 220 : 38;
            p[2] = onRim ? 255 : 92;
            p[3] = static_cast<std::uint8_t>(std::lround(inside * (onRim ? 230 : 170)));
        }
    }
    auto texture = engine::Texture::fromRgba(width, height, rgba, "SettingsBackground");
    return engine::Sprite::create(texture, "SettingsBackground", {0.5f, 1}, kPixelsPerUnit);
}

std::shared_ptr<engine::AnimatorController> switchController(engine::Engine& e, const char* on,
                                                             const char* off, float ppu) {
    auto c = std::make_shared<engine::AnimatorController>();
    auto onSprite = engine::loadSprite(e, on, ppu), offSprite = engine::loadSprite(e, off, ppu);
    c->states = {{.name = "On", .targets = {{.property = AnimatedProperty::Sprite, .value = onSprite}}},
                 {.name = "Off", .targets = {{.property = AnimatedProperty::Sprite, .value = offSprite}}}};
    c->transitions = {{.to = "On", .trigger = "On"}, {.to = "Off", .trigger = "Off"}};
    return c;
}

/// The settings button: "Open" and "Close" give it a springy press (the background folds away as
/// "Close" begins), "Idle" rests.
std::shared_ptr<engine::AnimatorController> settingsButtonController() {
    auto c = std::make_shared<engine::AnimatorController>();
    const Vec3 rest{1, 1, 1};
    const std::vector<engine::Keyframe> pulse = {
        {0, rest}, {0.08f, Vec3{0.86f, 0.86f, 1}}, {0.2f, Vec3{1.08f, 1.08f, 1}}, {0.3f, rest}};
    c->states = {{.name = "Idle", .targets = {{.property = AnimatedProperty::Scale, .value = rest}}},
                 {.name = "Open", .clip = {.tracks = {{.property = AnimatedProperty::Scale, .keys = pulse}}}},
                 {.name = "Close",
                  .clip = {.tracks = {{.property = AnimatedProperty::Scale, .keys = pulse}},
                           .events = {{0, "FoldBackground"}}}}};
    c->transitions = {{.to = "Open", .trigger = "Open"},
                      {.to = "Close", .trigger = "Close"},
                      {.to = "Idle", .trigger = "Idle"}};
    return c;
}

/// The background grows down from under the settings button on "Open" (and rests open), shrinks
/// back on "Initial", and stands open at once on "Final".
std::shared_ptr<engine::AnimatorController> backgroundController() {
    auto c = std::make_shared<engine::AnimatorController>();
    const Vec3 folded{1, 0, 1}, open{1, 1, 1};
    auto grow = [](Vec3 from, Vec3 to) {
        // An ease-out drawn with a few keys, in step with the buttons' slide.
        std::vector<engine::Keyframe> keys;
        for (int i = 0; i <= 6; ++i) {
            float t = static_cast<float>(i) / 6, k = 1 - (1 - t) * (1 - t) * (1 - t);
            keys.push_back({t * SettingsController::kSlideTime, from + (to - from) * k});
        }
        return keys;
    };
    c->states = {{.name = "Initial", .targets = {{.property = AnimatedProperty::Scale, .value = folded}}},
                 {.name = "Opening",
                  .clip = {.tracks = {{.property = AnimatedProperty::Scale, .keys = grow(folded, open)}}}},
                 {.name = "Final", .targets = {{.property = AnimatedProperty::Scale, .value = open}}},
                 {.name = "Folding",
                  .clip = {.tracks = {{.property = AnimatedProperty::Scale, .keys = grow(open, folded)}}}},
                 {.name = "Folded", .targets = {{.property = AnimatedProperty::Scale, .value = folded}}}};
    c->transitions = {{.to = "Opening", .trigger = "Open"},
                      {.to = "Final", .trigger = "Final"},
                      {.to = "Folding", .trigger = "Initial"},
                      {.from = "Opening", .to = "Final", .exitTime = 1},
                      {.from = "Folding", .to = "Folded", .exitTime = 1}};
    c->defaultState = "Initial";
    return c;
}

engine::GameObject& worldButton(engine::Engine& e, const char* name, const char* sprite, float side,
                                int order, std::function<void()> press) {
    auto& o = e.createObject(name);
    o.transform().setPosition(worldAt(kSettingsAt));
    auto& r = o.addComponent<engine::SpriteRenderer>();
    r.setSprite(engine::loadSprite(e, sprite, 180 * kPixelsPerUnit / side));
    r.setSortingOrder(order);
    o.addComponent<engine::CircleCollider2D>().setRadius(side * 0.48f / kPixelsPerUnit);
    o.addComponent<engine::Button>().onClick().addListener(std::move(press));
    return o;
}

/// The language pop-up (each language under its own name, the one in use marked) and the settings
/// panel's button that opens it, which it returns.
engine::GameObject& buildLanguageMenu(engine::Engine& e) {
    auto& popUp = menu::PopUpCanvas(e, "LanguageMenu", "Hidden", 22);
    auto& chooser = popUp.addComponent<LanguageMenu>();
    auto ref = chooser.refAs<LanguageMenu>();
    chooser.PopUp = popUp.ref();
    const std::string csv =
        e.loadTextResource(TobrelPlugin::TobrelPluginConfig::LOCALIZATION_FILE).value_or(std::string());
    const std::vector<std::string> languages =
        TobrelPlugin::Localization::CSV::LocalizationManager::Languages(csv);
    const float rows = static_cast<float>((languages.size() + 1) / 2);
    auto& card = menu::PopUpPanel(e, popUp, "LanguageScreen", "Language", {900, 240 + rows * 150});
    ui::PictureButton(e, card, "Close Button", "Sprites/UI/Button_Close", {{1, 1}, {-40, -40}, {140, 140}},
                      menu::Call(ref, &LanguageMenu::Close));
    using TobrelPlugin::Localization::CSV::LocalizationData;
    // Split once for all the languages' views.
    const LocalizationData::Table table =
        LocalizationData::Split(TobrelPlugin::Localization::CSV::splitCells(csv, '\n'));
    for (size_t i = 0; i < languages.size(); ++i) {
        const std::string& language = languages[i];
        // Each language under its own name, as the table writes it.
        std::string own = language;
        try {
            LocalizationData view(table, language, e);
            if (const auto* v = view.find("Text", "language"))
                if (const auto* text = std::get_if<std::string>(v)) own = *text;
        } catch (const std::exception&) {
            // A malformed table: the English name stands.
        }
        const float x = i % 2 == 0 ? -200.0f : 200.0f, y = -230.0f - static_cast<float>(i / 2) * 150.0f;
        auto& button = menu::WideButton(e, card, language + " Button", "Sprites/UI/Button_Blue", own,
                                        {{0.5f, 1}, {x, y}, {380, 120}}, [ref, language] {
                                            if (auto* c = ref.get()) c->Choose(language);
                                        });
        // A language's own name is never translated.
        if (auto* label = button.gameObject().getComponentInChildren<engine::Label>())
            label->setTranslated(false);
        chooser.entries.push_back(
            {language, button.gameObject().getComponent<engine::Image>()->refAs<engine::Image>()});
    }
    // The buttons are drawn sliced: the marked one's picture keeps their borders.
    if (!chooser.entries.empty())
        if (engine::Image* first = chooser.entries.front().button.get(); first && first->sprite()) {
            chooser.otherPicture = first->sprite();
            if (auto green = engine::loadSprite(e, "Sprites/UI/Button_Green")) {
                chooser.currentPicture = std::make_shared<engine::Sprite>(*green);
                chooser.currentPicture->border = first->sprite()->border;
            }
        }
    return worldButton(e, "Language Button", "Sprites/UI/Button_Language", kSwitchSide, 1,
                       menu::Call(ref, &LanguageMenu::Open));
}

void buildSettings(engine::Engine& e) {
    auto& world = e.createObject("Settings");
    auto& controller = world.addComponent<SettingsController>();
    auto ref = controller.refAs<SettingsController>();

    auto& bg = e.createObject("Settings Background");
    bg.transform().setPosition(worldAt({kSettingsAt.x, kSettingsAt.y + 85}));
    auto& bgRenderer = bg.addComponent<engine::SpriteRenderer>();
    bgRenderer.setSprite(capsule(170, 640));  // under the music, sound and language buttons
    bgRenderer.setSortingOrder(0);
    bg.addComponent<engine::Animator>().setController(backgroundController());
    auto& bgController = bg.addComponent<SettingsBgController>();

    auto& sound = worldButton(e, "Sound Button", "Sprites/UI/Button_SoundOn", kSwitchSide, 1,
                              menu::Call(ref, &SettingsController::SfxPressed));
    sound.addComponent<engine::Animator>().setController(switchController(
        e, "Sprites/UI/Button_SoundOn", "Sprites/UI/Button_SoundOff", 180 * kPixelsPerUnit / kSwitchSide));
    auto& music = worldButton(e, "Music Button", "Sprites/UI/Button_MusicOn", kSwitchSide, 2,
                              menu::Call(ref, &SettingsController::MusicPressed));
    music.addComponent<engine::Animator>().setController(switchController(
        e, "Sprites/UI/Button_MusicOn", "Sprites/UI/Button_MusicOff", 180 * kPixelsPerUnit / kSwitchSide));
    auto& settings = worldButton(e, "Settings Button", "Sprites/UI/Button_Settings", kSettingsSide, 3,
                                 menu::Call(ref, &SettingsController::SettingsClicked));
    auto& settingsAnim = settings.addComponent<engine::Animator>();
    settingsAnim.setController(settingsButtonController());
    settingsAnim.addEventListener("FoldBackground", [bgRef = bgController.refAs<SettingsBgController>()] {
        if (auto* b = bgRef.get()) b->SetInitialBg();
    });

    controller.settingsButton = settings.ref();
    controller.musicButton = music.ref();
    controller.sfxButton = sound.ref();
    controller.settingsBg = bg.ref();
    controller.languageButton = buildLanguageMenu(e).ref();
}

/// An on/off switch: a grey track with the knob on the left; when on, its graphic (a green track
/// with the knob on the right) covers it.
engine::Toggle& onOffSwitch(engine::Engine& e, engine::GameObject& parent, ui::Place p) {
    auto& assets = e.require<engine::SpriteAssets>();
    auto& track = ui::Node(e, parent, "Switch", p).addComponent<engine::Image>();
    track.setSprite(assets.roundedRect(static_cast<int>(p.size.y * 0.5f)));
    track.setType(engine::Image::Type::Sliced);
    track.setColor(ui::Rgb(170, 178, 196));
    const float knob = p.size.y - 16;
    auto& offKnob = ui::Node(e, track.gameObject(), "Knob", {{0, 0.5f}, {8 + knob / 2, 0}, {knob, knob}})
                        .addComponent<engine::Image>();
    offKnob.setSprite(assets.roundedRect(static_cast<int>(knob / 2)));
    offKnob.setRaycastTarget(false);
    auto& on =
        ui::Node(e, track.gameObject(), "On", {{0.5f, 0.5f}, {0, 0}, p.size}).addComponent<engine::Image>();
    on.setSprite(assets.roundedRect(static_cast<int>(p.size.y * 0.5f)));
    on.setType(engine::Image::Type::Sliced);
    on.setColor(ui::Rgb(76, 196, 92));
    on.setRaycastTarget(false);
    auto& onKnob = ui::Node(e, on.gameObject(), "Knob", {{1, 0.5f}, {-8 - knob / 2, 0}, {knob, knob}})
                       .addComponent<engine::Image>();
    onKnob.setSprite(assets.roundedRect(static_cast<int>(knob / 2)));
    onKnob.setRaycastTarget(false);
    auto& toggle = track.gameObject().addComponent<engine::Toggle>();
    toggle.setGraphic(&on);
    toggle.setIsOnWithoutNotify(true);
    return toggle;
}

void buildPopUps(engine::Engine& e, HomeScreenHandler& handler) {
    auto ref = handler.refAs<HomeScreenHandler>();

    auto& privacy = menu::PopUpCanvas(e, "PrivacyPolicy", "Hidden", 20);
    auto& card = menu::PopUpPanel(e, privacy, "PrivacyScreen", "Privacy", {900, 1040});
    ui::Picture(e, card, "Padlock", "Sprites/UI/Lock", {{0.5f, 1}, {0, -255}, {130, 150}});
    menu::Body(e, card, "Message",
               "Welcome to Tessaro!\nWe use data about your device to show ads and to make the game better. "
               "Please read our Privacy Policy and tap \"I agree\" to play.",
               44, {{0.5f, 1}, {0, -500}, {760, 360}});
    auto& link = menu::WideButton(e, card, "Privacy Policy Button", "Sprites/UI/Button_Blue",
                                  "Privacy Policy", {{0.5f, 0}, {0, 300}, {560, 120}},
                                  menu::Call(ref, &HomeScreenHandler::PrivacyPolicyClicked));
    (void)link;
    menu::WideButton(e, card, "I Agree Button", "Sprites/UI/Button_Green", "I agree",
                     {{0.5f, 0}, {0, 140}, {560, 150}}, menu::Call(ref, &HomeScreenHandler::IAgreeClicked));
    handler.PrivacyPolicyObject = privacy.ref();

    auto& ads = menu::PopUpCanvas(e, "PersonalizedAds", "Hidden", 21);
    auto& adsCard = menu::PopUpPanel(e, ads, "PersonalizedAdsScreen", "Ads", {900, 860});
    ui::PictureButton(e, adsCard, "Close Button", "Sprites/UI/Button_Close", {{1, 1}, {-40, -40}, {140, 140}},
                      menu::Call(ref, &HomeScreenHandler::HidePersonalizedAdsPopUp));
    menu::Body(
        e, adsCard, "Message",
        "Tessaro is free thanks to ads. Allow ads that match your interests? You will see ads either way.",
        42, {{0.5f, 1}, {0, -290}, {760, 240}});
    auto& row = ui::Sliced(e, adsCard, "Row", "Sprites/UI/Panel", {80, 80, 80, 80},
                           {{0.5f, 0}, {0, 360}, {760, 160}});
    menu::Body(e, row.gameObject(), "Label", "Personalised ads", 44,
               {{0, 0.5f}, {40, 0}, {440, 100}, {0, 0.5f}}, engine::TextAnchor::MiddleLeft)
        .setFontStyle(engine::Label::Style::Bold);
    auto& toggle = onOffSwitch(e, row.gameObject(), {{1, 0.5f}, {-130, 0}, {190, 96}});
    toggle.onValueChanged().addListener([ref](bool on) {
        if (auto* h = ref.get()) h->TogglePersonalizedAdsSettings(on);
    });
    menu::WideButton(e, adsCard, "Done Button", "Sprites/UI/Button_Green", "Done",
                     {{0.5f, 0}, {0, 140}, {420, 130}},
                     menu::Call(ref, &HomeScreenHandler::HidePersonalizedAdsPopUp));
    handler.PersonalizedAdsObject = ads.ref();

    // The home screen's button for the pop-up.
    auto* home = e.find("Canvas/HomeScreen");
    auto& adsButton =
        menu::WideButton(e, *home, "Ads Button", "Sprites/UI/Button_Blue", "",
                         {{1, 1}, {-115, -345}, {150, 150}}, [ref, t = toggle.refAs<engine::Toggle>()] {
                             if (auto* h = ref.get())
                                 if (auto* s = t.get()) h->ShowPersonalizedAdsPopUp(*s);
                         });
    ui::Picture(e, adsButton.gameObject(), "Icon", "Sprites/UI/Icon_Ad", {{0.5f, 0.5f}, {0, 6}, {96, 96}});
}

}  // namespace

void BuildHomeScene(engine::Engine& e) {
    AddPluginRoot(e);

    auto& cameraObject = e.createObject("Main Camera");
    cameraObject.setTag("MainCamera");
    cameraObject.transform().setPosition({0, 0, -10});
    auto& camera = cameraObject.addComponent<engine::Camera>();
    camera.setOrthographicSize(kCameraSize);
    camera.setBackgroundColor(ui::Rgb(30, 80, 200));
    auto& backdrop = e.createObject("Background");
    auto& backdropRenderer = backdrop.addComponent<engine::SpriteRenderer>();
    backdropRenderer.setSprite(engine::loadSprite(e, "Sprites/UI/Background", kPixelsPerUnit));
    backdropRenderer.setSortingOrder(-10);

    // The settings panel starts before the audio player, so that a first run's music setting ("On")
    // exists when the player decides whether to fade the music in.
    buildSettings(e);
    AddAudioHandler(e);

    auto& screen = menu::ScreenCanvas(e, "Canvas", "HomeScreen", false);
    auto& canvas = *screen.parent();
    auto& managers = e.createObject("Home Manager");
    auto& game = managers.addComponent<GameManager>();
    game.settingsButton = e.findIncludingInactive("Settings Button")->ref();
    auto& handler = managers.addComponent<HomeScreenHandler>();
    auto gameRef = game.refAs<GameManager>();

    ui::Picture(e, screen, "Logo", "Sprites/UI/Logo", {{0.5f, 1}, {0, -480}, {720, 288}});
    ui::Picture(e, screen, "Glow", "Sprites/Effects/Glow", {{0.5f, 0.5f}, {0, 90}, {560, 560}})
        .setColor(engine::Color{1, 1, 1, 0.45f});
    ui::PictureButton(e, screen, "Play Button", "Sprites/UI/Button_Play", {{0.5f, 0.5f}, {0, 90}, {360, 360}},
                      menu::Call(gameRef, &GameManager::PlayPressed));
    struct Entry {
        const char* name;
        const char* sprite;
        const char* text;
        float x;
        void (GameManager::*op)();
    };
    const Entry row[] = {
        {"Levels Button", "Sprites/UI/Button_Levels", "Levels", -280, &GameManager::OpenLevels},
        {"Shop Button", "Sprites/UI/Button_Shop", "Shop", 0, &GameManager::OpenStore},
        {"Rate Button", "Sprites/UI/Button_Rate", "Rate", 280, &GameManager::RateUs}};
    for (const Entry& entry : row) {
        ui::PictureButton(e, screen, entry.name, entry.sprite, {{0.5f, 0.5f}, {entry.x, -245}, {180, 180}},
                          menu::Call(gameRef, entry.op));
        menu::Title(e, screen, std::string(entry.text) + " Label", entry.text, 44,
                    {{0.5f, 0.5f}, {entry.x, -378}, {260, 70}});
    }
    // The promo card sits above the more-apps thumbnail's corner (up to 190 px square, bottom left).
    AddPromoVideo(e, canvas, {140, 210, 800, 330});
    canvas.addComponent<TobrelPlugin::MoreApps::MoreApps>();

    buildPopUps(e, handler);
}

}  // namespace tessaro
