#include "scenes/MenuKit.h"

#include <algorithm>

#include "engine/ui/Canvas.h"

namespace tessaro::menu {

namespace {
const engine::SpriteBorder kWideBorder{64, 64, 64, 64};
const engine::SpriteBorder kPillBorder{48, 48, 48, 48};
const engine::SpriteBorder kPopupBorder{100, 100, 100, 120};
const engine::SpriteBorder kRibbonBorder{150, 0, 150, 0};
}  // namespace

engine::GameObject& ScreenCanvas(engine::Engine& e, const std::string& canvasName,
                                 const std::string& screenName, bool backdrop) {
    auto& canvas = ui::AddCanvas(e, canvasName).gameObject();
    auto& screen = ui::FullScreen(e, canvas, screenName);
    if (backdrop)
        ui::Picture(e, screen, "Background", "Sprites/UI/Background", {{0.5f, 0.5f}, {0, 0}, {1080, 1920}});
    return screen;
}

engine::Label& Title(engine::Engine& e, engine::GameObject& parent, const std::string& name,
                     std::string_view text, int size, ui::Place p, engine::TextAnchor align) {
    auto& label = ui::Text(e, parent, name, text, size, engine::Color::white(), p, align, true, false);
    label.setOutline(kInk, std::max(3, size / 14));
    return label;
}

engine::Label& Body(engine::Engine& e, engine::GameObject& parent, const std::string& name,
                    std::string_view text, int size, ui::Place p, engine::TextAnchor align) {
    auto& label = ui::Text(e, parent, name, text, size, kInk, p, align, false, false);
    label.setWrap(true);
    return label;
}

void TopBar(engine::Engine& e, engine::GameObject& canvas, std::string_view title, std::function<void()> back,
            float ribbonWidth) {
    ui::PictureButton(e, canvas, "Back Button", "Sprites/UI/Button_Back", {{0, 1}, {115, -125}, {150, 150}},
                      std::move(back));
    auto& ribbon = ui::Sliced(e, canvas, "Ribbon", "Sprites/UI/Ribbon", kRibbonBorder,
                              {{0.5f, 1}, {0, -135}, {ribbonWidth, 150}});
    Title(e, ribbon.gameObject(), "Title", title, 64, {{0.5f, 0.5f}, {0, 14}, {ribbonWidth - 40, 110}});
}

engine::Label& CoinPill(engine::Engine& e, engine::GameObject& parent, ui::Place p) {
    auto& pill = ui::Sliced(e, parent, "Coin Pill", "Sprites/UI/Pill", kPillBorder, p);
    const float h = p.size.y;
    ui::Picture(e, pill.gameObject(), "Coin Icon", "Sprites/UI/Icon_Coin",
                {{0, 0.5f}, {h * 0.5f, 0}, {h * 0.92f, h * 0.92f}});
    auto& label = Title(e, pill.gameObject(), "Coins", "0", static_cast<int>(h * 0.5f),
                        {{0.5f, 0.5f}, {h * 0.45f, 0}, {p.size.x - h * 1.1f, h}});
    label.setColor(ui::Rgb(255, 226, 122));
    label.gameObject().setTag("Coins");
    return label;
}

engine::Button& WideButton(engine::Engine& e, engine::GameObject& parent, const std::string& name,
                           const std::string& sprite, std::string_view text, ui::Place p,
                           std::function<void()> press) {
    auto& image = ui::Sliced(e, parent, name, sprite, kWideBorder, p, true);
    auto& button = image.gameObject().addComponent<engine::Button>();
    button.onClick().addListener(std::move(press));
    Title(e, image.gameObject(), "Label", text, static_cast<int>(p.size.y * 0.36f),
          {{0.5f, 0.5f}, {0, p.size.y * 0.04f}, {p.size.x - 40, p.size.y}});
    return button;
}

engine::GameObject& PopUpCanvas(engine::Engine& e, const std::string& name, std::string_view layer,
                                int order) {
    return ui::AddCanvas(e, name, layer, order).gameObject();
}

engine::GameObject& PopUpPanel(engine::Engine& e, engine::GameObject& parent, const std::string& name,
                               std::string_view title, engine::Vec2 size) {
    auto& panel = ui::FullScreen(e, parent, name);
    auto& dim = ui::Picture(e, panel, "Dim", "Sprites/UI/Dim", {{0.5f, 0.5f}, {0, 0}, {1080, 1920}}, true);
    dim.setColor(engine::Color{1, 1, 1, 0.9f});
    auto& card =
        ui::Sliced(e, panel, "Card", "Sprites/UI/Popup", kPopupBorder, {{0.5f, 0.5f}, {0, 0}, size}, true);
    Title(e, card.gameObject(), "Title", title, 64, {{0.5f, 1}, {0, -62}, {size.x - 160, 110}});
    return card.gameObject();
}

}  // namespace tessaro::menu
