#include "sdk/ads/FullScreenAdView.h"

#include <cmath>

#include "engine/render/SpriteAssets.h"
#include "sdk/ads/AdBadge.h"
#include "sdk/overlay/OverlayKit.h"

namespace sdk::ads {

namespace ok = sdk::overlay;
using engine::Color;
using engine::ScreenRect;
using engine::TextAnchor;

namespace {
constexpr float W = engine::kCanvasWidth, H = engine::kCanvasHeight;
constexpr Color kInstall = Color::bytes(52, 168, 83);
constexpr Color kInk = Color::bytes(32, 33, 36);
constexpr Color kGrey = Color::bytes(95, 99, 104);
constexpr Color kDark = Color(0, 0, 0, 0.45f);
}  // namespace

FullScreenAdView& FullScreenAdView::open(AdRuntime& runtime, AdKind kind, AdNetwork network,
                                         std::string placement, const AdCreative& creative) {
    auto& root = ok::makeOverlayCanvas(runtime.engine(), std::string(adKindName(kind)) + " ad",
                                       ok::kFullScreenAdOrder);
    auto& view = root.addComponent<FullScreenAdView>();
    *view.runtime_ = &runtime;
    view.kind_ = kind;
    view.network_ = network;
    view.placement_ = std::move(placement);
    view.seconds_ = kind == AdKind::Rewarded ? runtime.rewardSeconds() : 0;
    view.endsAt_ = runtime.now() + view.seconds_;
    view.build(creative);
    view.refresh();
    return view;
}

double FullScreenAdView::remaining() const {
    if (kind_ != AdKind::Rewarded || !*runtime_) return 0;
    return std::max(0.0, endsAt_ - (*runtime_)->now());
}

engine::GameObject* FullScreenAdView::closeButton() const {
    engine::GameObject* c = close_.get();
    return c && c->activeSelf() ? c : nullptr;
}

engine::GameObject* FullScreenAdView::skipButton() const {
    engine::GameObject* s = skip_.get();
    return s && s->activeSelf() ? s : nullptr;
}

void FullScreenAdView::build(const AdCreative& creative) {
    engine::GameObject& root = gameObject();
    auto& assets = engine().require<engine::SpriteAssets>();

    // The backdrop: the app's gradient over the whole screen, taking every touch.
    auto& backdrop = ok::panel(root, "Backdrop", {0, 0, W, H}, Color::white());
    backdrop.setSprite(gradientSprite(creative.top, creative.bottom));
    for (auto [x, y, size] : {std::tuple{-180.0f, 1380.0f, 620.0f}, std::tuple{640.0f, 180.0f, 700.0f},
                              std::tuple{760.0f, 1500.0f, 260.0f}}) {
        auto& disc = ok::place(root, "Glow", {x, y, size, size}).gameObject().addComponent<engine::Image>();
        disc.setSprite(assets.roundedRect(128));
        disc.setColor(Color(1, 1, 1, 0.12f));
        disc.setRaycastTarget(false);
    }

    // The card with the app.
    const float cw = 880, ch = 1060, cx = (W - cw) / 2, cy = 430;
    auto& cardShadow = ok::panel(root, "CardShadow", {cx + 6, cy - 18, cw, ch}, Color(0, 0, 0, 0.18f), 56);
    cardShadow.setRaycastTarget(false);
    auto& card = ok::panel(root, "Card", {cx, cy, cw, ch}, Color::white(), 56);
    card.setRaycastTarget(false);
    engine::GameObject& c = card.gameObject();
    const float icon = 300;
    drawAppIcon(c, {(cw - icon) / 2, ch - 90 - icon, icon, icon}, creative);
    ok::text(c, "App", {40, ch - 90 - icon - 120, cw - 80, 90}, creative.app, 68, kInk, true,
             TextAnchor::MiddleCenter);
    ok::text(c, "Rating", {40, ch - 90 - icon - 190, cw - 80, 60}, ratingLine(creative), 42,
             Color::bytes(251, 140, 0), false, TextAnchor::MiddleCenter);
    ok::text(c, "Tagline", {70, ch - 90 - icon - 330, cw - 140, 120}, creative.tagline, 42, kGrey, false,
             TextAnchor::UpperCenter);
    auto& install =
        ok::button(c, "Install", {90, 150, cw - 180, 150}, kInstall, 75, "INSTALL", 56, Color::white());
    install.onClick().addListener([] {});  // the advertised store page is not ours to open
    ok::text(c, "Free", {40, 70, cw - 80, 60}, "Free \u00b7 Offers in-app purchases", 34, kGrey, false,
             TextAnchor::MiddleCenter);

    // The "Ad" badge and the network that served the ad.
    AdBadge& badge = AdBadge::make(root, {40, H - 40 - 72, 104, 72}, 16, 40);
    ok::composedText(root, "Network", {40, 40, W - 80, 60},
                     {{"Ad by", true}, {std::string(" ") + adNetworkName(network_)}}, 34,
                     Color(1, 1, 1, 0.85f), false, TextAnchor::MiddleCenter);

    // Close (top right).
    auto& close = ok::button(root, "Close", {W - 40 - 112, H - 40 - 112, 112, 112}, kDark, 56, "\u2715", 52,
                             Color::white(), false);
    close.onClick().addListener([this] {
        if (closed_ || !countdownOver()) return;
        closed_ = true;
        (*runtime_)->fullScreenAdClosed(*this, true);
    });
    close_ = close.gameObject().ref();

    if (kind_ != AdKind::Rewarded) return;
    // A rewarded ad: the countdown pill, the video's progress and the skip button.
    const ScreenRect pillRect{164, H - 40 - 72, 420, 72};
    auto& pill = ok::panel(root, "Countdown", pillRect, kDark, 36);
    pill.setRaycastTarget(false);
    auto& label = ok::text(pill.gameObject(), "Text", {0, 0, 420, 72}, "", 36, Color::white(), true,
                           TextAnchor::MiddleCenter);
    countdown_ = label.refAs<engine::Label>();
    auto& track = ok::panel(root, "ProgressTrack", {0, 300, W, 10}, Color(1, 1, 1, 0.3f));
    track.setRaycastTarget(false);
    auto& bar = ok::panel(track.gameObject(), "Progress", {0, 0, 0, 10}, Color::white());
    bar.setRaycastTarget(false);
    progress_ = bar.refAs<engine::Image>();
    auto& skip = ok::button(root, "Skip", {W - 40 - 112 - 24 - 220, H - 40 - 96, 220, 80}, kDark, 40,
                            "Skip \u203a", 38, Color::white());
    skip.onClick().addListener([this] {
        if (closed_) return;
        closed_ = true;
        (*runtime_)->fullScreenAdClosed(*this, false);
    });
    skip_ = skip.gameObject().ref();
    // A long word on the badge pushes the pill to the right, short of the skip button.
    badge.follower = pill.gameObject().getComponent<engine::RectTransform>()->refAs<engine::RectTransform>();
    badge.followerRect = pillRect;
    badge.followerLimit = W - 40 - 112 - 24 - 220 - 20;
    badge.fit();
}

void FullScreenAdView::refresh() {
    const bool over = countdownOver();
    if (engine::GameObject* c = close_.get(); c && c->activeSelf() != over) c->setActive(over);
    if (kind_ != AdKind::Rewarded) return;
    // Once a countdown has earned the reward only close is left, as on a phone. A countdown of 0
    // (headless runs) earns it at once; there skip stays, so that scripts can still leave without.
    if (engine::GameObject* s = skip_.get(); s && seconds_ > 0 && s->activeSelf() == over)
        s->setActive(!over);
    const double total = std::max(1e-6, seconds_);
    if (engine::Label* l = countdown_.get()) {
        const int secs = static_cast<int>(std::ceil(remaining() - 1e-9));
        l->setText(over ? "\u2713 Reward earned"
                        : ok::translated(engine(), "Reward in") + " " + std::to_string(secs) + " s");
    }
    if (engine::Image* p = progress_.get()) {
        const float done = over ? 1.0f : static_cast<float>(1.0 - remaining() / total);
        p->rectTransform().placeInParent({0, 0, W * done, 10});
    }
}

void FullScreenAdView::update() {
    if (!closed_) refresh();
}

}  // namespace sdk::ads
