#include "scenes/PromoVideo.h"

#include <algorithm>

#include "engine/render/SpriteAssets.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RawImage.h"
#include "engine/video/VideoPlayer.h"
#include "plugin/moreapps/MoreAppsVideo.h"

namespace tessaro {

namespace {

constexpr int kTextureWidth = 480;
constexpr int kTextureHeight = 270;

engine::RectTransform& place(engine::Engine& e, engine::GameObject& parent, const char* name,
                             engine::ScreenRect r) {
    auto& o = e.createObject(name, &parent);
    auto& rt = o.addComponent<engine::RectTransform>();
    rt.placeInParent(r);
    return rt;
}

}  // namespace

engine::GameObject& AddPromoVideo(engine::Engine& engine, engine::GameObject& canvas, engine::ScreenRect r) {
    auto& promo = place(engine, canvas, "PromoVideo", r).gameObject();
    const float pad = std::max(8.0f, r.width * 0.025f);
    const float titleHeight = std::max(40.0f, r.height * 0.13f);
    // The video at 16:9, as wide as the card allows below the title, centred.
    const float videoHeight = std::min((r.width - 2 * pad) * 9 / 16, r.height - titleHeight - 3 * pad);
    const float videoWidth = videoHeight * 16 / 9;

    auto& box = engine.createObject("Box", &promo);
    auto& boxImage = box.addComponent<engine::Image>();
    boxImage.rectTransform().placeInParent({0, 0, r.width, r.height});
    boxImage.setSprite(engine.require<engine::SpriteAssets>().roundedRect(36));
    boxImage.setType(engine::Image::Type::Sliced);
    boxImage.setColor(engine::Color::bytes(16, 22, 47, 235));

    auto& title =
        place(engine, promo, "Title", {pad, r.height - pad - titleHeight, r.width - 2 * pad, titleHeight})
            .gameObject()
            .addComponent<engine::Label>();
    title.setFontSize(static_cast<int>(titleHeight * 0.6f));
    title.setFontStyle(engine::Label::Style::Bold);
    title.setColor(engine::Color::white());
    title.setAlignment(engine::TextAnchor::MiddleCenter);
    title.setRaycastTarget(false);

    auto& screen = place(engine, promo, "Screen", {(r.width - videoWidth) / 2, pad, videoWidth, videoHeight})
                       .gameObject();
    screen.addComponent<engine::RawImage>();
    screen.addComponent<engine::VideoPlayer>();

    auto& video = promo.addComponent<TobrelPlugin::MoreApps::MoreAppsVideo>();
    video.box = box.ref();
    video.vidTexture =
        engine::Texture::solid(kTextureWidth, kTextureHeight, engine::Color::black(), "PromoVideoTexture");
    return promo;
}

}  // namespace tessaro
