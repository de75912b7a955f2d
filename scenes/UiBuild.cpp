#include "scenes/UiBuild.h"

#include "engine/render/SpriteAssets.h"

namespace tessaro::ui {

namespace {
void place(engine::RectTransform& rt, const Place& p) {
    rt.setAnchorMin(p.anchor);
    rt.setAnchorMax(p.anchor);
    rt.setPivot(p.pivot);
    rt.setSizeDelta(p.size);
    rt.setAnchoredPosition(p.offset);
}
}  // namespace

engine::Color Rgb(int r, int g, int b, int a) {
    return engine::Color::bytes(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                                static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(a));
}

engine::Canvas& AddCanvas(engine::Engine& e, const std::string& name, std::string_view layer, int order) {
    auto& c = e.createObject(name).addComponent<engine::Canvas>();
    c.setSortingLayerName(layer);
    c.setSortingOrder(order);
    return c;
}

engine::GameObject& FullScreen(engine::Engine& e, engine::GameObject& parent, const std::string& name) {
    auto& o = e.createObject(name, &parent);
    auto& rt = o.addComponent<engine::RectTransform>();
    rt.setAnchorMin({0, 0});
    rt.setAnchorMax({1, 1});
    rt.setSizeDelta({0, 0});
    rt.setAnchoredPosition({0, 0});
    return o;
}

engine::GameObject& Node(engine::Engine& e, engine::GameObject& parent, const std::string& name, Place p) {
    auto& o = e.createObject(name, &parent);
    place(o.addComponent<engine::RectTransform>(), p);
    return o;
}

engine::Image& Picture(engine::Engine& e, engine::GameObject& parent, const std::string& name,
                       const std::string& sprite, Place p, bool takesHits) {
    auto& image = Node(e, parent, name, p).addComponent<engine::Image>();
    image.setSprite(engine::loadSprite(e, sprite));
    image.setRaycastTarget(takesHits);
    return image;
}

engine::Image& Sliced(engine::Engine& e, engine::GameObject& parent, const std::string& name,
                      const std::string& sprite, engine::SpriteBorder border, Place p, bool takesHits) {
    auto& image = Picture(e, parent, name, sprite, p, takesHits);
    if (auto s = image.sprite()) s->border = border;
    image.setType(engine::Image::Type::Sliced);
    return image;
}

engine::Label& Text(engine::Engine& e, engine::GameObject& parent, const std::string& name,
                    std::string_view text, int size, engine::Color color, Place p, engine::TextAnchor align,
                    bool bold, bool shadow) {
    auto style = bold ? engine::Label::Style::Bold : engine::Label::Style::Normal;
    auto setUp = [&](engine::Label& l) {
        l.setText(text);
        l.setTranslated(true);  // the menus speak the player's language
        l.setFontSize(size);
        l.setFontStyle(style);
        l.setAlignment(align);
        l.setRaycastTarget(false);
    };
    if (shadow) {
        // A sibling drawn first, a few pixels lower.
        Place under = p;
        under.offset.y -= std::max(3.0f, static_cast<float>(size) / 12);
        auto& s = Node(e, parent, name + " Shadow", under).addComponent<engine::Label>();
        setUp(s);
        s.setColor(Rgb(12, 24, 70, 120));
    }
    auto& label = Node(e, parent, name, p).addComponent<engine::Label>();
    setUp(label);
    label.setColor(color);
    return label;
}

engine::Button& PictureButton(engine::Engine& e, engine::GameObject& parent, const std::string& name,
                              const std::string& sprite, Place p, std::function<void()> press) {
    auto& image = Picture(e, parent, name, sprite, p, true);
    image.setPreserveAspect(true);
    auto& button = image.gameObject().addComponent<engine::Button>();
    button.onClick().addListener(std::move(press));
    return button;
}

}  // namespace tessaro::ui
