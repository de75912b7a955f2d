/*
 * Builds the badge as a panel holding one label and sizes both from the label's measured line.
 * make stores the narrowest rectangle and runs the first fit; update runs another when the text
 * catalogue's generation differs from the one last fitted. Every fit starts from the stored
 * rectangles, not the current ones, so repeated fits don't add up.
 */
#include "sdk/ads/AdBadge.h"

#include <algorithm>

#include "engine/ui/TextCatalogue.h"
#include "sdk/overlay/OverlayKit.h"

namespace sdk::ads {

namespace ok = sdk::overlay;

AdBadge& AdBadge::make(engine::GameObject& parent, engine::ScreenRect r, int radius, int fontSize) {
    auto& panel = ok::panel(parent, "AdBadge", r, engine::Color::bytes(251, 192, 45), radius);
    panel.setRaycastTarget(false);
    auto& text = ok::text(panel.gameObject(), "Text", {0, 0, r.width, r.height}, "Ad", fontSize,
                          engine::Color::bytes(32, 33, 36), true, engine::TextAnchor::MiddleCenter);
    text.setWrap(false);
    auto& badge = panel.gameObject().addComponent<AdBadge>();
    badge.label = text.refAs<engine::Label>();
    badge.rect = r;
    badge.padding = static_cast<float>(fontSize) / 3;
    badge.fit();
    return badge;
}

void AdBadge::fit() {
    // Noted before the label check, so a badge whose label is gone doesn't fit again at every
    // update.
    generation_ = engine().require<engine::TextCatalogue>().generation();
    engine::Label* l = label.get();
    if (!l) return;
    const float width = std::max(rect.width, ok::lineWidth(*l) + 2 * padding);
    gameObject().getComponent<engine::RectTransform>()->placeInParent({rect.x, rect.y, width, rect.height});
    l->rectTransform().placeInParent({0, 0, width, rect.height});
    if (engine::RectTransform* f = follower.get()) {
        const float x = followerRect.x + (width - rect.width);
        const float w = std::max(0.0f, std::min(followerRect.width, followerLimit - x));
        f->placeInParent({x, followerRect.y, w, followerRect.height});
        for (engine::Label* text : f->gameObject().getComponentsInChildren<engine::Label>())
            text->rectTransform().placeInParent({0, 0, w, followerRect.height});
    }
}

void AdBadge::update() {
    auto* catalogue = engine().find<engine::TextCatalogue>();
    if (catalogue && catalogue->generation() != generation_) fit();
}

}  // namespace sdk::ads
