#include "sdk/overlay/OverlayKit.h"
#include "engine/render/SpriteAssets.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/TextCatalogue.h"
#include "sdk/overlay/SystemOverlay.h"

namespace sdk::overlay {

engine::GameObject& makeOverlayCanvas(engine::Engine& engine, std::string name, int sortingOrder) {
    auto& root = engine.createObject(std::move(name));
    root.addComponent<SystemOverlay>();
    auto& canvas = root.addComponent<engine::Canvas>();
    canvas.setSortingLayerName(engine::Canvas::kPopUpLayer);
    canvas.setSortingOrder(sortingOrder);
    engine.dontDestroyOnLoad(root);
    return root;
}

engine::RectTransform& place(engine::GameObject& parent, std::string name, engine::ScreenRect r) {
    auto& o = parent.engine().createObject(std::move(name), &parent);
    auto& rt = o.addComponent<engine::RectTransform>();
    rt.placeInParent(r);
    return rt;
}

engine::Image& panel(engine::GameObject& parent, std::string name, engine::ScreenRect r, engine::Color color,
                     int radius) {
    auto& img = place(parent, std::move(name), r).gameObject().addComponent<engine::Image>();
    img.setColor(color);
    if (radius > 0) {
        img.setSprite(parent.engine().require<engine::SpriteAssets>().roundedRect(radius));
        img.setType(engine::Image::Type::Sliced);
    }
    return img;
}

std::shared_ptr<engine::Font> boldFont() {
    static const std::shared_ptr<engine::Font> font = [] {
        auto f = std::make_shared<engine::Font>();
        f->name = "DejaVuSans-Bold";
        f->file = engine::Font::defaultFile().parent_path() / "DejaVuSans-Bold.ttf";
        std::error_code ec;
        return std::filesystem::exists(f->file, ec) ? f : engine::Font::defaultFont();
    }();
    return font;
}

std::string translated(engine::Engine& engine, std::string_view english) {
    return engine.require<engine::TextCatalogue>().translate(english);
}

engine::Label& text(engine::GameObject& parent, std::string name, engine::ScreenRect r,
                    std::string_view content, int size, engine::Color color, bool bold,
                    engine::TextAnchor align) {
    auto& label = place(parent, std::move(name), r).gameObject().addComponent<engine::Label>();
    label.setText(content);
    label.setTranslated(true);  // the overlays' own labels speak the player's language
    label.setFontSize(size);
    label.setColor(color);
    label.setAlignment(align);
    label.setRaycastTarget(false);
    if (bold) label.setFont(boldFont());
    return label;
}

engine::Label& composedText(engine::GameObject& parent, std::string name, engine::ScreenRect r,
                            std::vector<ComposedLabel::Part> parts, int size, engine::Color color, bool bold,
                            engine::TextAnchor align) {
    auto& label = text(parent, std::move(name), r, "", size, color, bold, align);
    auto& composed = label.gameObject().addComponent<ComposedLabel>();
    composed.parts = std::move(parts);
    composed.compose();
    return label;
}

engine::Button& button(engine::GameObject& parent, std::string name, engine::ScreenRect r, engine::Color fill,
                       int radius, std::string_view caption, int size, engine::Color captionColor,
                       bool bold) {
    auto& img = panel(parent, std::move(name), r, fill, radius);
    auto& b = img.gameObject().addComponent<engine::Button>();
    text(img.gameObject(), "Text", {0, 0, r.width, r.height}, caption, size, captionColor, bold,
         engine::TextAnchor::MiddleCenter)
        .setWrap(false);
    return b;
}

float wrappedHeight(engine::Label& label) {
    auto tex = label.renderedTexture();
    return tex ? static_cast<float>(tex->height()) : 0.0f;
}

float lineWidth(engine::Label& label) {
    return label.preferredSize().x;
}

}  // namespace sdk::overlay
