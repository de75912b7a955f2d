#include "sdk/android/NativeDialogView.h"

#include <algorithm>

#include "engine/platform/Platform.h"
#include "sdk/overlay/OverlayKit.h"

namespace sdk::android {

namespace ok = sdk::overlay;
using engine::Color;
using engine::ScreenRect;

namespace {
// The phone's dialog look, in logical pixels of the 1080x1920 screen.
constexpr float kCardWidth = 900, kPad = 64, kTitleSize = 54, kMessageSize = 42, kLinkSize = 40,
                kButtonSize = 42, kButtonHeight = 112, kButtonPad = 40, kGap = 12;
constexpr int kCardRadius = 44, kButtonRadius = 56;
constexpr Color kScrim = Color::bytes(0, 0, 0, 128);
constexpr Color kCard = Color::bytes(250, 246, 252);
constexpr Color kShadow = Color::bytes(0, 0, 0, 46);
constexpr Color kTitle = Color::bytes(29, 27, 32);
constexpr Color kMessage = Color::bytes(73, 69, 79);
constexpr Color kAccent = Color::bytes(103, 80, 164);
constexpr Color kButtonFill = Color::bytes(103, 80, 164, 22);
}  // namespace

NativeDialogView& NativeDialogView::open(engine::Engine& engine, const DialogContent& content, int stackIndex,
                                         std::function<void(const std::string&)> onTap) {
    auto& root = ok::makeOverlayCanvas(engine, "NativeDialog", ok::kDialogOrder + stackIndex);
    auto& view = root.addComponent<NativeDialogView>();
    *view.content_ = content;
    view.build(onTap);
    return view;
}

engine::GameObject* NativeDialogView::button(const std::string& label) const {
    for (auto& [text, ref] : *buttons_)
        if (text == label) return ref.get();
    return nullptr;
}

void NativeDialogView::build(const std::function<void(const std::string&)>& onTap) {
    engine::GameObject& root = gameObject();
    const DialogContent& c = *content_;
    // The dim covers the whole screen and takes every touch, as a modal dialog does.
    ok::panel(root, "Scrim", {0, 0, engine::kCanvasWidth, engine::kCanvasHeight}, kScrim);

    const float inner = kCardWidth - 2 * kPad;
    // Measure the texts at their wrap width first; the card is laid out from the top down.
    auto& card = ok::place(root, "Card", {0, 0, kCardWidth, 10});
    auto& title = ok::text(card.gameObject(), "Title", {kPad, 0, inner, 10}, c.title,
                           static_cast<int>(kTitleSize), kTitle, true);
    auto& message = ok::text(card.gameObject(), "Message", {kPad, 0, inner, 10}, c.message,
                             static_cast<int>(kMessageSize), kMessage);
    const float titleH = c.title.empty() ? 0 : ok::wrappedHeight(title);
    const float messageH = c.message.empty() ? 0 : ok::wrappedHeight(message);
    std::vector<engine::Label*> links;
    float linksH = 0;
    for (std::size_t i = 0; i < c.links.size(); ++i) {
        auto& l = ok::text(card.gameObject(), "Link" + std::to_string(i), {kPad, 0, inner, 10},
                           c.links[i].first, static_cast<int>(kLinkSize), kAccent, true);
        links.push_back(&l);
        linksH += ok::wrappedHeight(l) + kGap * 2;
    }
    // Buttons side by side at the bottom right, or stacked when they are too wide together.
    std::vector<float> widths;
    float row = 0;
    for (const auto& b : c.buttons) {
        auto& measure = ok::text(card.gameObject(), "Measure", {0, 0, 10, 10}, b,
                                 static_cast<int>(kButtonSize), kAccent, true);
        measure.setWrap(false);
        widths.push_back(std::min(inner, ok::lineWidth(measure) + 2 * kButtonPad));
        engine().destroy(measure.gameObject());
        row += widths.back() + (row > 0 ? kGap : 0);
    }
    const bool stacked = row > inner;
    const float buttonsH = c.buttons.empty() ? 0
                           : stacked ? static_cast<float>(c.buttons.size()) * (kButtonHeight + kGap) - kGap
                                     : kButtonHeight;
    const float height = kPad + titleH + (titleH > 0 ? 28 : 0) + messageH + (linksH > 0 ? 20 + linksH : 0) +
                         44 + buttonsH + 36;
    const float x = (engine::kCanvasWidth - kCardWidth) / 2, y = (engine::kCanvasHeight - height) / 2;

    // Shadow, card, then the contents placed from the card's top edge.
    auto& shadow =
        ok::panel(root, "Shadow", {x - 6, y - 14, kCardWidth + 12, height + 12}, kShadow, kCardRadius + 6);
    shadow.setRaycastTarget(false);
    shadow.gameObject().setSiblingIndex(1);
    card.placeInParent({x, y, kCardWidth, height});
    card.gameObject().setAsLastSibling();
    auto& back = ok::panel(card.gameObject(), "Background", {0, 0, kCardWidth, height}, kCard, kCardRadius);
    back.gameObject().setAsFirstSibling();

    float top = height - kPad;
    title.rectTransform().placeInParent({kPad, top - titleH, inner, titleH});
    top -= titleH + (titleH > 0 ? 28 : 0);
    message.rectTransform().placeInParent({kPad, top - messageH, inner, messageH});
    top -= messageH;
    if (!links.empty()) top -= 20;
    for (std::size_t i = 0; i < links.size(); ++i) {
        const float h = ok::wrappedHeight(*links[i]);
        top -= kGap;
        // A link is a button of its own: a tap opens its address with the system.
        auto& area = ok::place(card.gameObject(), "LinkArea" + std::to_string(i),
                               {kPad, top - h - kGap, inner, h + 2 * kGap});
        auto& hit = area.gameObject().addComponent<engine::Image>();
        hit.setColor(Color::clear());
        auto& link = area.gameObject().addComponent<engine::Button>();
        link.onClick().addListener(
            [&e = engine(), address = c.links[i].second] { e.require<engine::Platform>().openURL(address); });
        links[i]->gameObject().setParent(&area.gameObject(), false);
        links[i]->rectTransform().placeInParent({0, kGap, inner, h});
        top -= h + kGap;
    }

    // The last label sits rightmost (the affirmative place); stacked, the first is on top.
    const std::size_t n = c.buttons.size();
    float bx = kPad + inner;
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = stacked ? k : n - 1 - k;
        const float w = widths[i];
        ScreenRect r = stacked ? ScreenRect{kPad + inner - w,
                                            36 + static_cast<float>(n - 1 - i) * (kButtonHeight + kGap), w,
                                            kButtonHeight}
                               : ScreenRect{bx - w, 36, w, kButtonHeight};
        bx -= w + kGap;
        const std::string& label = c.buttons[i];
        // The affirmative (last) button is filled with the accent; the others are tonal.
        const bool affirmative = i == n - 1;
        auto& b = ok::button(card.gameObject(), label, r, affirmative ? kAccent : kButtonFill, kButtonRadius,
                             label, static_cast<int>(kButtonSize), affirmative ? Color::white() : kAccent);
        b.onClick().addListener([onTap, label] { onTap(label); });
        buttons_->emplace_back(label, b.gameObject().ref());
    }
}

}  // namespace sdk::android
