#include "sdk/ads/BannerView.h"

#include "engine/ui/Canvas.h"
#include "sdk/ads/AdBadge.h"
#include "sdk/overlay/OverlayKit.h"

namespace sdk::ads {

namespace ok = sdk::overlay;
using engine::Color;
using engine::TextAnchor;

namespace {
constexpr float W = engine::kCanvasWidth, BH = AdRuntime::kBannerHeight;
constexpr Color kInk = Color::bytes(32, 33, 36);
constexpr Color kGrey = Color::bytes(95, 99, 104);
}  // namespace

BannerView& BannerView::open(AdRuntime& runtime, BannerPosition position, AdNetwork network,
                             const AdCreative& creative) {
    auto& root = ok::makeOverlayCanvas(runtime.engine(), "Banner ad", ok::kBannerOrder);
    auto& view = root.addComponent<BannerView>();
    view.network_ = network;
    view.build(runtime, position, creative);
    return view;
}

void BannerView::build(AdRuntime& runtime, BannerPosition position, const AdCreative& creative) {
    engine::GameObject& root = gameObject();
    const float y = position == BannerPosition::Bottom ? 0 : engine::kCanvasHeight - BH;
    // The bar takes the touches on it; a tap counts as a click on the ad.
    auto& bar = ok::panel(root, "Bar", {0, y, W, BH}, Color::bytes(252, 252, 252));
    auto& click = bar.gameObject().addComponent<engine::Button>();
    click.onClick().addListener([&runtime] { runtime.bannerTapped(); });
    ok::panel(bar.gameObject(), "Edge", {0, position == BannerPosition::Bottom ? BH - 3 : 0, W, 3},
              Color(0, 0, 0, 0.12f))
        .setRaycastTarget(false);
    drawAppIcon(bar.gameObject(), {24, 22, 106, 106}, creative);
    AdBadge::make(bar.gameObject(), {14, BH - 44, 58, 34}, 8, 24);
    ok::text(bar.gameObject(), "App", {156, 76, 560, 54}, creative.app, 42, kInk, true,
             TextAnchor::MiddleLeft)
        .setWrap(false);
    ok::composedText(bar.gameObject(), "Rating", {156, 24, 560, 46},
                     {{ratingLine(creative) + "  \u00b7  "}, {"FREE", true}}, 32, kGrey, false,
                     TextAnchor::MiddleLeft)
        .setWrap(false);
    auto& install = ok::button(bar.gameObject(), "Install", {W - 24 - 260, 30, 260, 90},
                               Color::bytes(52, 168, 83), 45, "INSTALL", 38, Color::white());
    install.onClick().addListener([&runtime] { runtime.bannerTapped(); });
}

void BannerView::setShown(bool shown) {
    if (auto* c = gameObject().getComponent<engine::Canvas>())
        c->setSortingLayerName(shown ? engine::Canvas::kPopUpLayer : engine::Canvas::kHiddenLayer);
}

bool BannerView::shown() const {
    auto* c = gameObject().getComponent<engine::Canvas>();
    return c && c->sortingLayerName() == engine::Canvas::kPopUpLayer && gameObject().activeInHierarchy();
}

}  // namespace sdk::ads
