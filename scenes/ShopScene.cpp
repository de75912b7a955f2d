#include "scenes/ShopScene.h"

#include <string>

#include "engine/ui/GridLayoutGroup.h"
#include "progress/SceneSwitch.h"
#include "progress/StoreHandler.h"
#include "scenes/AudioPlayer.h"
#include "scenes/MenuKit.h"
#include "scenes/PluginRoot.h"

namespace tessaro {

namespace {

constexpr engine::Vec2 kSlot{250, 262};
const engine::SpriteBorder kSlotBorder{60, 60, 60, 60};

/// The carousel store's picture of an item, which shows it framed (Sprites/Store/Trail3_50).
std::string storePicture(const char* word, int n) {
    const int price = ShopSceneData::kPrices[static_cast<size_t>(n - 1)];
    return std::string("Sprites/Store/") + word + std::to_string(n) + "_" +
           (price == 0 ? std::string("Free") : std::to_string(price));
}

void item(engine::Engine& e, engine::GameObject& row, const char* word, int n) {
    const std::string name = std::string(word) + " " + std::to_string(n);
    auto& slot =
        ui::Sliced(e, row, name, "Sprites/UI/Slot", kSlotBorder, {{0.5f, 0.5f}, {0, 0}, kSlot}, true);
    slot.gameObject().addComponent<engine::Button>();
    const int price = ShopSceneData::kPrices[static_cast<size_t>(n - 1)];
    // The price comes first among the item's texts: the store reads it back.
    auto& pill = ui::Sliced(e, slot.gameObject(), "Price", "Sprites/UI/Pill", {48, 48, 48, 48},
                            {{0.5f, 0}, {0, 44}, {196, 66}});
    pill.setColor(ui::Rgb(255, 255, 255, 235));
    // Items are never paid for here: the tag, shown while the item is locked, is the balance that
    // unlocks it.
    if (price > 0) {
        menu::Title(e, pill.gameObject(), "Cost", std::to_string(price), 40,
                    {{0.5f, 0.5f}, {22, 2}, {130, 66}});
        ui::Picture(e, pill.gameObject(), "Lock", "Sprites/UI/Lock", {{0, 0.5f}, {40, 0}, {48, 56}});
    } else {
        menu::Title(e, pill.gameObject(), "Cost", "Free", 40, {{0.5f, 0.5f}, {0, 2}, {180, 66}});
    }
    ui::Picture(e, slot.gameObject(), "Image", storePicture(word, n), {{0.5f, 1}, {0, -100}, {168, 168}});
    ui::Picture(e, slot.gameObject(), "Tick", "Sprites/UI/Icon_Tick", {{1, 1}, {-30, -30}, {78, 78}});
}

engine::GameObject& row(engine::Engine& e, engine::GameObject& store, const char* name, const char* word,
                        float top) {
    menu::Title(e, store, std::string(name) + " Title", name, 56, {{0.5f, 1}, {0, top}, {600, 80}});
    auto& grid = ui::Node(e, store, name,
                          {{0.5f, 1}, {0, top - 60}, {3 * kSlot.x + 2 * 30, 2 * kSlot.y + 24}, {0.5f, 1}});
    auto& layout = grid.addComponent<engine::GridLayoutGroup>();
    layout.setCellSize(kSlot);
    layout.setSpacing({30, 24});
    layout.setConstraint(engine::GridLayoutGroup::Constraint::FixedColumnCount);
    layout.setConstraintCount(3);
    layout.setChildAlignment(engine::TextAnchor::UpperCenter);
    for (int n = 1; n <= 6; ++n) item(e, grid, word, n);
    return grid;
}

}  // namespace

void BuildShopScene(engine::Engine& e) {
    AddPluginRoot(e);
    AddAudioHandler(e);
    auto& nav = e.createObject("Scene Switch").addComponent<SceneSwitch>();
    auto navRef = nav.refAs<SceneSwitch>();

    auto& screen = menu::ScreenCanvas(e, "Canvas", "ShopScreen");
    menu::TopBar(e, screen, "Shop", menu::Call(navRef, &SceneSwitch::OpenHome));
    menu::CoinPill(e, screen, {{1, 1}, {-155, -125}, {250, 96}});

    auto& storeObject = ui::FullScreen(e, screen, "Store");
    auto& store = storeObject.addComponent<StoreHandler>();
    auto storeRef = store.refAs<StoreHandler>();
    row(e, storeObject, "Strikers", "Striker", -265);
    row(e, storeObject, "Trails", "Trail", -945);

    // The older one-at-a-time store, which sells for coins.
    menu::WideButton(e, screen, "Classic Shop Button", "Sprites/UI/Button_Orange", "Classic shop",
                     {{0.5f, 0}, {0, 250}, {400, 110}},
                     menu::Call(storeRef, &StoreHandler::OpenCarouselStore));

    // The confirmation pop-up, on a canvas of its own above the shop.
    auto& actionPanel = menu::PopUpCanvas(e, "ActionPanel", "Default", 5);
    auto& card = menu::PopUpPanel(e, actionPanel, "PurchaseConfirmationPanel", "Use it?", {820, 820});
    auto& preview =
        ui::Picture(e, card, "Preview", "Sprites/Store/Striker1_Free", {{0.5f, 1}, {0, -300}, {260, 260}});
    menu::Body(e, card, "Message", "Your striker wears it from the next level on.", 42,
               {{0.5f, 0}, {0, 320}, {700, 120}});
    menu::WideButton(e, card, "Use Button", "Sprites/UI/Button_Green", "Use",
                     {{0.5f, 0}, {-180, 150}, {320, 140}},
                     menu::Call(storeRef, &StoreHandler::ConfirmActive));
    menu::WideButton(e, card, "Cancel Button", "Sprites/UI/Button_Red", "Cancel",
                     {{0.5f, 0}, {180, 150}, {320, 140}},
                     menu::Call(storeRef, &StoreHandler::HidePurchaseConfirmationPanel));
    auto& panel = *card.parent();
    panel.setActive(false);
    store.ActionPanel = actionPanel.ref();
    store.PurchaseConfirmationPanel = panel.ref();
    store.PopUpPicture = preview.refAs<engine::Image>();
}

}  // namespace tessaro
