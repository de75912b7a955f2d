#include "scenes/PluginUiKit.h"

#include "engine/render/SpriteAssets.h"
#include "sdk/overlay/OverlayKit.h"

namespace tessaro::pluginui {

engine::RectTransform& box(engine::GameObject& parent, std::string name, float cx, float cy, float w,
                           float h) {
    auto& o = parent.engine().createObject(std::move(name), &parent);
    auto& rt = o.addComponent<engine::RectTransform>();
    rt.setAnchorMin({0, 0});
    rt.setAnchorMax({0, 0});
    rt.setPivot({0.5f, 0.5f});
    rt.setSizeDelta({w, h});
    rt.setAnchoredPosition({cx, cy});
    return rt;
}

engine::RectTransform& fill(engine::GameObject& parent, std::string name) {
    auto& o = parent.engine().createObject(std::move(name), &parent);
    auto& rt = o.addComponent<engine::RectTransform>();
    rt.setAnchorMin({0, 0});
    rt.setAnchorMax({1, 1});
    rt.setPivot({0.5f, 0.5f});
    rt.setSizeDelta({0, 0});
    rt.setAnchoredPosition({0, 0});
    return rt;
}

std::shared_ptr<engine::Sprite> slicedSprite(engine::Engine& e, std::string_view path, float left,
                                             float bottom, float right, float top) {
    auto shared = engine::loadSprite(e, path);
    if (!shared) return nullptr;
    // A copy: the shared picture stays as the catalogue loads it for every other user.
    auto s = std::make_shared<engine::Sprite>(*shared);
    s->border = {left, bottom, right, top};
    return s;
}

engine::Image& picture(engine::GameObject& o, std::shared_ptr<engine::Sprite> sprite) {
    auto& img = o.addComponent<engine::Image>();
    const bool sliced = sprite && !sprite->border.empty();
    img.setSprite(std::move(sprite));
    img.setType(sliced ? engine::Image::Type::Sliced : engine::Image::Type::Simple);
    return img;
}

engine::Label& label(engine::GameObject& o, std::string_view text, int size, engine::Color color, bool bold,
                     engine::TextAnchor align, bool wrap) {
    auto& l = o.addComponent<engine::Label>();
    l.setText(text);
    l.setTranslated(true);  // in the player's language
    l.setFontSize(size);
    l.setColor(color);
    l.setAlignment(align);
    l.setWrap(wrap);
    l.setRaycastTarget(false);
    if (bold) l.setFont(sdk::overlay::boldFont());
    return l;
}

engine::Button& pictureButton(engine::GameObject& parent, std::string name, float cx, float cy, float w,
                              float h, std::shared_ptr<engine::Sprite> sprite, std::string_view caption,
                              int captionSize, engine::Color captionColor) {
    auto& rt = box(parent, std::move(name), cx, cy, w, h);
    picture(rt.gameObject(), std::move(sprite));
    auto& b = rt.gameObject().addComponent<engine::Button>();
    if (!caption.empty()) {
        // The wide buttons' glossy face sits a little above their shadowed lower edge.
        auto& text = box(rt.gameObject(), "Text", w / 2, h / 2 + h * 0.04f, w - 40, h);
        label(text.gameObject(), caption, captionSize, captionColor, true, engine::TextAnchor::MiddleCenter,
              false);
    }
    return b;
}

engine::Image& dim(engine::GameObject& parent, std::string name) {
    auto& rt = fill(parent, std::move(name));
    return picture(rt.gameObject(), engine::loadSprite(parent.engine(), "Sprites/UI/Dim"));
}

std::shared_ptr<engine::Sprite> greenButton(engine::Engine& e) {
    return slicedSprite(e, "Sprites/UI/Button_Green", 64, 64, 64, 64);
}
std::shared_ptr<engine::Sprite> blueButton(engine::Engine& e) {
    return slicedSprite(e, "Sprites/UI/Button_Blue", 64, 64, 64, 64);
}
std::shared_ptr<engine::Sprite> orangeButton(engine::Engine& e) {
    return slicedSprite(e, "Sprites/UI/Button_Orange", 64, 64, 64, 64);
}
std::shared_ptr<engine::Sprite> redButton(engine::Engine& e) {
    return slicedSprite(e, "Sprites/UI/Button_Red", 64, 64, 64, 64);
}
std::shared_ptr<engine::Sprite> popupCard(engine::Engine& e) {
    return slicedSprite(e, "Sprites/UI/Popup", 100, 100, 100, 120);
}
std::shared_ptr<engine::Sprite> ribbon(engine::Engine& e) {
    return slicedSprite(e, "Sprites/UI/Ribbon", 150, 0, 150, 0);
}
std::shared_ptr<engine::Sprite> slot(engine::Engine& e) {
    return slicedSprite(e, "Sprites/UI/Slot", 60, 60, 60, 60);
}

}  // namespace tessaro::pluginui
