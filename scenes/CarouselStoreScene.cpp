#include "scenes/CarouselStoreScene.h"

#include <string>

#include "engine/render/SpriteAssets.h"
#include "plugin/ui/LocalizedLabel.h"
#include "progress/SceneSwitch.h"
#include "progress/StoreHandlerOLD.h"
#include "scenes/AudioPlayer.h"
#include "scenes/MenuKit.h"
#include "scenes/PluginRoot.h"
#include "scenes/ShopScene.h"

namespace tessaro {

namespace {

constexpr engine::Vec2 kCard{980, 600};

/// The six pictures of a carousel, in order (Sprites/Store/Striker1_Free, Striker2_25 ...).
std::vector<std::shared_ptr<engine::Sprite>> pictures(engine::Engine& e, const char* word) {
    std::vector<std::shared_ptr<engine::Sprite>> out;
    for (int n = 1; n <= 6; ++n) {
        const int price = ShopSceneData::kPrices[static_cast<size_t>(n - 1)];
        out.push_back(engine::loadSprite(e, std::string("Sprites/Store/") + word + std::to_string(n) + "_" +
                                                (price == 0 ? std::string("Free") : std::to_string(price))));
    }
    return out;
}

struct CarouselParts {
    engine::Image* holder = nullptr;
    engine::Image* selected = nullptr;
    engine::Label* cost = nullptr;
    engine::Label* action = nullptr;
};

CarouselParts card(engine::Engine& e, engine::GameObject& screen, const std::string& category,
                   const char* title, float y, engine::Ref<StoreHandlerOLD> store) {
    auto& panel = ui::Sliced(e, screen, category + " Card", "Sprites/UI/Panel", {80, 80, 80, 80},
                             {{0.5f, 0}, {0, y}, kCard});
    auto& p = panel.gameObject();
    menu::Title(e, p, "Title", title, 56, {{0.5f, 1}, {0, -62}, {600, 80}});
    CarouselParts parts;
    parts.holder =
        &ui::Picture(e, p, "Holder", "Sprites/Store/Striker1_Free", {{0.5f, 0.5f}, {0, 40}, {270, 270}});
    parts.selected = &ui::Picture(e, parts.holder->gameObject(), "Selected", "Sprites/UI/Icon_Tick",
                                  {{1, 1}, {-14, -14}, {86, 86}});
    auto call = [store, category](void (StoreHandlerOLD::*op)(const std::string&)) {
        return [store, category, op] {
            if (auto* s = store.get()) (s->*op)(category);
        };
    };
    ui::PictureButton(e, p, "Prev Button", "Sprites/UI/Button_Left", {{0.5f, 0.5f}, {-330, 40}, {150, 150}},
                      call(&StoreHandlerOLD::ShowPrev));
    ui::PictureButton(e, p, "Next Button", "Sprites/UI/Button_Right", {{0.5f, 0.5f}, {330, 40}, {150, 150}},
                      call(&StoreHandlerOLD::ShowNext));
    auto& pill =
        ui::Sliced(e, p, "Price", "Sprites/UI/Pill", {48, 48, 48, 48}, {{0.5f, 0}, {-200, 110}, {250, 96}});
    ui::Picture(e, pill.gameObject(), "Coin", "Sprites/UI/Icon_Coin", {{0, 0.5f}, {46, 0}, {82, 82}});
    parts.cost = &menu::Title(e, pill.gameObject(), "Cost", "", 44, {{0.5f, 0.5f}, {36, 2}, {160, 96}});
    auto& action = menu::WideButton(e, p, "Action Button", "Sprites/UI/Button_Green", "Select",
                                    {{0.5f, 0}, {180, 110}, {340, 120}}, call(&StoreHandlerOLD::Purchase));
    parts.action = action.gameObject().getComponentInChildren<engine::Label>(true);
    return parts;
}

}  // namespace

void BuildCarouselStoreScene(engine::Engine& e) {
    AddPluginRoot(e);
    AddAudioHandler(e);
    auto& nav = e.createObject("Scene Switch").addComponent<SceneSwitch>();

    auto& screen = menu::ScreenCanvas(e, "Canvas", "CarouselStoreScreen");
    auto& storeObject = e.createObject("Carousel Store");
    auto& store = storeObject.addComponent<StoreHandlerOLD>();
    auto storeRef = store.refAs<StoreHandlerOLD>();
    menu::TopBar(e, screen, "Classic", menu::Call(nav.refAs<SceneSwitch>(), &SceneSwitch::OpenStore), 420);
    menu::CoinPill(e, screen, {{1, 1}, {-230, -125}, {200, 96}});
    ui::PictureButton(e, screen, "Add Coins Button", "Sprites/UI/Button_AddCoins",
                      {{1, 1}, {-70, -125}, {110, 110}}, menu::Call(storeRef, &StoreHandlerOLD::AddCoins));

    // The note, above the banner, when the "+" button finds no rewarded ad ready.
    auto& note = ui::Sliced(e, screen, "No Video Note", "Sprites/UI/Pill", {48, 48, 48, 48},
                            {{0.5f, 0}, {0, 200}, {640, 96}});
    auto& noteText = menu::Title(e, note.gameObject(), "Text", "No video right now", 40,
                                 {{0.5f, 0.5f}, {0, 2}, {560, 90}});
    noteText.gameObject().addComponent<TobrelPlugin::UI::LocalizedLabel>().id = "no_video";
    note.gameObject().setActive(false);
    store.NoVideoNote = note.gameObject().ref();

    store.strikers = pictures(e, "Striker");
    store.trails = pictures(e, "Trail");
    CarouselParts strikers = card(e, screen, "Strikers", "Strikers", 1350, storeRef);
    CarouselParts trails = card(e, screen, "Trails", "Trails", 720, storeRef);
    store.strikerHolder = strikers.holder->refAs<engine::Image>();
    store.strikerSelectedImage = strikers.selected->refAs<engine::Image>();
    store.strikerCostTxt = strikers.cost->refAs<engine::Label>();
    store.strikerActionTxt = strikers.action->refAs<engine::Label>();
    store.trailHolder = trails.holder->refAs<engine::Image>();
    store.trailSelectedImage = trails.selected->refAs<engine::Image>();
    store.trailCostTxt = trails.cost->refAs<engine::Label>();
    store.trailActionTxt = trails.action->refAs<engine::Label>();
    menu::Title(e, screen, "Hint", "Buy with coins, then choose for free", 40,
                {{0.5f, 0}, {0, 300}, {1000, 70}});

    auto& actionPanel = menu::PopUpCanvas(e, "ActionPanel", "Default", 5);
    auto& confirm = menu::PopUpPanel(e, actionPanel, "PurchaseConfirmationPanel", "Buy it?", {820, 680});
    menu::Body(e, confirm, "Message", "It costs", 46, {{0.5f, 1}, {0, -230}, {700, 80}});
    auto& pill = ui::Sliced(e, confirm, "Price", "Sprites/UI/Pill", {48, 48, 48, 48},
                            {{0.5f, 1}, {0, -330}, {300, 96}});
    ui::Picture(e, pill.gameObject(), "Coin", "Sprites/UI/Icon_Coin", {{0, 0.5f}, {50, 0}, {88, 88}});
    auto& costInfo =
        menu::Title(e, pill.gameObject(), "CostInfo", "0", 54, {{0.5f, 0.5f}, {40, 2}, {190, 96}});
    costInfo.setColor(ui::Rgb(255, 226, 122));
    menu::WideButton(e, confirm, "Buy Button", "Sprites/UI/Button_Green", "Buy",
                     {{0.5f, 0}, {-180, 140}, {320, 140}}, menu::Call(storeRef, &StoreHandlerOLD::Buy));
    menu::WideButton(e, confirm, "Cancel Button", "Sprites/UI/Button_Red", "Cancel",
                     {{0.5f, 0}, {180, 140}, {320, 140}},
                     menu::Call(storeRef, &StoreHandlerOLD::HidePurchaseConfirmationPanel));
    auto& failed = menu::PopUpPanel(e, actionPanel, "PurchaseFailedPanel", "Oops!", {820, 700});
    menu::Body(e, failed, "Message", "Not enough coins yet. Win stars in the levels to earn more!", 46,
               {{0.5f, 1}, {0, -330}, {700, 240}});
    menu::WideButton(e, failed, "OK Button", "Sprites/UI/Button_Green", "OK",
                     {{0.5f, 0}, {0, 140}, {360, 140}},
                     menu::Call(storeRef, &StoreHandlerOLD::HidePurchaseFailed));
    confirm.parent()->setActive(false);
    failed.parent()->setActive(false);
    store.ActionPanel = actionPanel.ref();
    store.PurchaseConfirmationPanel = confirm.parent()->ref();
    store.PurchaseFailedPanel = failed.parent()->ref();
    store.CostInfo = costInfo.refAs<engine::Label>();
}

}  // namespace tessaro
