#include "scenes/PluginSampleScene.h"

#include "engine/render/SpriteAssets.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GridLayoutGroup.h"
#include "plugin/PluginSample.h"
#include "scenes/AudioPlayer.h"
#include "scenes/PluginRoot.h"
#include "scenes/PluginSampleWeb.h"
#include "scenes/PluginUiKit.h"
#include "sdk/ads/AdRuntime.h"

namespace tessaro {

namespace ui = pluginui;
using engine::Color;
using engine::GameObject;
using engine::TextAnchor;
using TobrelPlugin::PluginSample;

namespace {

constexpr float kCellW = 320, kCellH = 110;
/// The lowest a control reaches: the bottom banner's band and a margin stay clear.
constexpr float kClearOfBanner = sdk::ads::AdRuntime::kBannerHeight + 15;

std::shared_ptr<engine::Sprite> cardSprite(engine::Engine& e) {
    return ui::slicedSprite(e, "Sprites/UI/Panel", 80, 80, 80, 80);
}

GameObject* servicesGrid(engine::Engine& e) {
    return e.find("Canvas/Services");
}

engine::Button& serviceButton(GameObject& grid, const std::string& name, const std::string& caption,
                              std::shared_ptr<engine::Sprite> face) {
    return ui::pictureButton(grid, name, kCellW / 2, kCellH / 2, kCellW, kCellH, std::move(face), caption,
                             32);
}

}  // namespace

void RegisterPluginSampleScene(engine::Engine& engine) {
    engine.scenes().add("PluginSampleScene", kPluginSampleSceneIndex, BuildPluginSampleScene);
}

void AddSampleButton(engine::Engine& engine, const std::string& name, const std::string& caption,
                     std::function<void(PluginSample&)> press) {
    GameObject* grid = servicesGrid(engine);
    GameObject* canvas = engine.find("Canvas");
    PluginSample* sample = canvas ? canvas->getComponent<PluginSample>() : nullptr;
    if (!grid || !sample || !press) return;
    serviceButton(*grid, name, caption, ui::redButton(engine))
        .onClick()
        .addListener(sample->refAs<PluginSample>(), [press](PluginSample& s) { press(s); });
}

void BuildPluginSampleScene(engine::Engine& e) {
    AddPluginRoot(e);
    AddAudioHandler(e);

    auto& canvasObject = e.createObject("Canvas");
    canvasObject.addComponent<engine::Canvas>().rectTransform();
    auto& sample = canvasObject.addComponent<PluginSample>();
    auto ref = sample.refAs<PluginSample>();
    ui::picture(ui::fill(canvasObject, "Background").gameObject(),
                engine::loadSprite(e, "Sprites/UI/Background"))
        .setRaycastTarget(false);

    // Title.
    auto& band = ui::box(canvasObject, "Ribbon", 560, 1790, 680, 150);
    ui::picture(band.gameObject(), ui::ribbon(e)).setRaycastTarget(false);
    ui::label(ui::box(band.gameObject(), "Title", 340, 83, 520, 110).gameObject(), "Plugin Sample", 60,
              Color::white(), true, TextAnchor::MiddleCenter, false);
    ui::label(ui::box(canvasObject, "Subtitle", 540, 1670, 980, 60).gameObject(),
              "TobrelPlugin 1.1: every service, with its outcome below", 34, Color::white(), false);

    // Back home, in the top-left corner beside the title.
    ui::pictureButton(canvasObject, "BackButton", 120, 1790, 190, 110, ui::blueButton(e), "Back", 40)
        .onClick()
        .addListener(ref, [](PluginSample& s) { s.Back(); });

    // The localised label and its language switch.
    auto& loc = ui::box(canvasObject, "Localization", 540, 1500, 1000, 220);
    ui::picture(loc.gameObject(), cardSprite(e)).setRaycastTarget(false);
    sample.localizedLabel =
        ui::label(ui::box(loc.gameObject(), "LocalizedLabel", 330, 110, 580, 180).gameObject(), "", 42,
                  ui::kInk, true, TextAnchor::MiddleLeft)
            .refAs<engine::Label>();
    auto& language = ui::pictureButton(loc.gameObject(), "LanguageButton", 810, 110, 330, 130,
                                       ui::orangeButton(e), "English", 40);
    language.onClick().addListener(ref, [](PluginSample& s) { s.NextLanguage(); });
    sample.languageCaption =
        language.gameObject().getComponentInChildren<engine::Label>(true)->refAs<engine::Label>();

    // One button per service: in-game dialogs green, native dialogs blue, the rest orange.
    auto& grid = ui::box(canvasObject, "Services", 540, 860, 1000, 960);
    auto& layout = grid.gameObject().addComponent<engine::GridLayoutGroup>();
    layout.setCellSize({kCellW, kCellH});
    layout.setSpacing({20, 16});
    layout.setConstraint(engine::GridLayoutGroup::Constraint::FixedColumnCount);
    layout.setConstraintCount(3);
    layout.setChildAlignment(TextAnchor::UpperCenter);
    struct Service {
        const char* name;
        const char* caption;
        std::shared_ptr<engine::Sprite> face;
        void (PluginSample::*press)();
    } services[] = {
        {"RateUsButton", "Rate Us", ui::greenButton(e), &PluginSample::RateUs},
        {"RateStarsButton", "Rate With Stars", ui::greenButton(e), &PluginSample::RateWithStars},
        {"FeedbackFormButton", "Feedback Form", ui::greenButton(e), &PluginSample::FeedbackForm},
        {"ParentalGateButton", "Parental Gate", ui::greenButton(e), &PluginSample::ParentalGate},
        {"ParentalCheckButton", "Parental Check", ui::greenButton(e), &PluginSample::ParentalCheck},
        {"AlertButton", "Native Alert", ui::blueButton(e), &PluginSample::NativeAlert},
        {"ConsentButton", "Consent", ui::blueButton(e), &PluginSample::Consent},
        {"ConsentUpdateButton", "Consent Update", ui::blueButton(e), &PluginSample::ConsentUpdate},
        {"EmailButton", "E-mail", ui::blueButton(e), &PluginSample::Email},
        {"AnalyticsButton", "Analytics Event", ui::orangeButton(e), &PluginSample::AnalyticsEvent},
        {"MoreAppsButton", "More Apps", ui::orangeButton(e), &PluginSample::MoreApps},
        {"WebViewButton", "Web View", ui::orangeButton(e), &PluginSample::WebView},
        {"BannerAdButton", "Banner Ad", ui::orangeButton(e), &PluginSample::BannerAd},
        {"InterstitialAdButton", "Interstitial Ad", ui::orangeButton(e), &PluginSample::InterstitialAd},
        {"RewardedAdButton", "Rewarded Ad", ui::orangeButton(e), &PluginSample::RewardedAd},
    };
    for (const auto& s : services) {
        auto press = s.press;
        serviceButton(grid.gameObject(), s.name, s.caption, s.face)
            .onClick()
            .addListener(ref, [press](PluginSample& p) { (p.*press)(); });
    }

    // The outcome card, clear of the corner where the cross-promotion thumbnail shows and of the
    // banner's band, reaching up to just below the grid's last row.
    constexpr float cardW = 830, cardH = 420, inner = 750;
    constexpr float historyTop = cardH - 180, historyBottom = 80;
    auto& result =
        ui::box(canvasObject, "Result", 1060 - cardW / 2, kClearOfBanner + cardH / 2, cardW, cardH);
    ui::picture(result.gameObject(), cardSprite(e)).setRaycastTarget(false);
    ui::label(ui::box(result.gameObject(), "ResultTitle", cardW / 2, cardH - 45, inner, 40).gameObject(),
              "OUTCOME", 28, ui::kMutedText, true, TextAnchor::MiddleLeft);
    sample.outcome =
        ui::label(ui::box(result.gameObject(), "Outcome", cardW / 2, cardH - 120, inner, 100).gameObject(),
                  "", 38, ui::kInk, true, TextAnchor::MiddleLeft)
            .refAs<engine::Label>();
    sample.history = ui::label(ui::box(result.gameObject(), "History", cardW / 2,
                                       (historyTop + historyBottom) / 2, inner, historyTop - historyBottom)
                                   .gameObject(),
                               "", 28, ui::kBodyText, false, TextAnchor::UpperLeft, false)
                         .refAs<engine::Label>();
    auto& bar = ui::box(result.gameObject(), "ProgressBar", cardW / 2, 40, inner, 28);
    auto& track = bar.gameObject().addComponent<engine::Image>();
    track.setSprite(e.require<engine::SpriteAssets>().roundedRect(14));
    track.setType(engine::Image::Type::Sliced);
    track.setColor(Color::bytes(205, 214, 230));
    track.setRaycastTarget(false);
    auto& fillRect = ui::box(bar.gameObject(), "Fill", 0, 14, 28, 28);
    fillRect.setPivot({0, 0.5f});
    fillRect.setAnchoredPosition({0, 14});
    auto& fill = fillRect.gameObject().addComponent<engine::Image>();
    fill.setSprite(e.require<engine::SpriteAssets>().roundedRect(14));
    fill.setType(engine::Image::Type::Sliced);
    fill.setColor(Color::bytes(58, 190, 95));
    fill.setRaycastTarget(false);
    sample.progressBar = bar.gameObject().ref();
    sample.progressFill = fill.refAs<engine::Image>();
    sample.progressWidth = inner;
    bar.gameObject().setActive(false);

    // The web utilities' and asset bundles' buttons.
    AddSampleWebButtons(e);
}

}  // namespace tessaro
