#include "progress/StoreHandler.h"

#include <charconv>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "plugin/AnalyticsManager.h"
#include "plugin/PluginManager.h"
#include "progress/AudioHandler.h"
#include "progress/CoinsHandler.h"
#include "progress/PrefsHandler.h"
#include "progress/StoreItems.h"

namespace tessaro {

namespace {

bool parseInt(const std::string& text, std::int32_t& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

engine::Color withAlpha(engine::Color c, float a) {
    c.a = a;
    return c;
}

}  // namespace

void StoreHandler::start() {
    coins = CoinsHandler::GetCoins(engine());
    CoinsHandler::UpdateScreen(engine());
    CheckIfStrikerUnlocked();
    CheckIfTrailUnlocked();
}

void StoreHandler::CheckIfStrikerUnlocked() {
    layOutRow("Strikers");
}

void StoreHandler::CheckIfTrailUnlocked() {
    layOutRow("Trails");
}

void StoreHandler::layOutRow(const char* rowName) {
    engine::GameObject* row = gameObject().findChild(rowName);
    if (!row) {
        engine().log().error(std::string("StoreHandler: no row \"") + rowName + "\"");
        return;
    }
    // Either store may have chosen the item in use, under its own name: compared by place.
    const int selected = StoreItems::SelectedPosition(engine(), rowName);
    for (int i = 0; i < kItemsPerRow && static_cast<size_t>(i) < row->childCount(); ++i) {
        engine::GameObject& item = row->child(static_cast<size_t>(i));
        ChildObject = item.ref();
        engine::GameObject* tick = item.findChild("Tick");
        engine::GameObject* picture = item.findChild("Image");
        Tick = tick ? tick->ref() : engine::Ref<engine::GameObject>();
        ChildImage = picture && picture->getComponent<engine::Image>()
                         ? picture->getComponent<engine::Image>()->refAs<engine::Image>()
                         : engine::Ref<engine::Image>();
        auto* label = item.getComponentInChildren<engine::Label>(true);
        CostText = label ? label->refAs<engine::Label>() : engine::Ref<engine::Label>();
        auto* ownImage = item.getComponent<engine::Image>();

        if (tick) tick->setActive(false);
        if (i + 1 == selected) {
            if (tick) tick->setActive(true);
        } else {
            engine().log().info("NOT POSSIBLE");
        }

        std::int32_t price = 0;
        if (!label || !parseInt(label->text(), price)) {
            price = 0;
            if (ownImage) ownImage->setColor(withAlpha(ownImage->color(), 1));
        }
        // The tag is the balance that unlocks the item; an item bought in the classic store is
        // open whatever the balance.
        const bool locked = coins < price && !StoreItems::Owned(engine(), rowName, i + 1);
        if (engine::GameObject* tag = item.findChild("Price")) tag->setActive(locked);
        const float alpha = locked ? kLockedAlpha : 1.0f;
        if (ownImage) ownImage->setColor(withAlpha(ownImage->color(), alpha));
        engine::Color pictureColor = engine::Color::white();
        if (auto* image = ChildImage.get()) {
            image->setColor(withAlpha(image->color(), alpha));
            pictureColor = image->color();
        }
        if (label) label->setColor(withAlpha(pictureColor, alpha));
        if (!locked)
            if (auto* button = item.getComponent<engine::Button>()) {
                auto self = refAs<StoreHandler>();
                auto target = item.ref();
                button->onClick().addListener([self, target] {
                    if (auto* s = self.get())
                        if (auto* t = target.get()) s->ShowPurchaseConfirmationPanel(*t, 0);
                });
            }
    }
}

void StoreHandler::setActionLayer(const char* layer) {
    if (auto* panel = ActionPanel.get())
        if (auto* canvas = panel->getComponent<engine::Canvas>()) canvas->setSortingLayerName(layer);
}

void StoreHandler::ShowPurchaseConfirmationPanel(engine::GameObject& SelectedObject, int /*m*/) {
    AudioHandler::Play("Select");
    currentSelectedObject = SelectedObject.ref();
    if (auto* preview = PopUpPicture.get())
        if (auto* picture = SelectedObject.findChild("Image"))
            if (auto* image = picture->getComponent<engine::Image>()) preview->setSprite(image->sprite());
    setActionLayer("PopUp");
    if (auto* panel = PurchaseConfirmationPanel.get()) panel->setActive(true);
}

void StoreHandler::HidePurchaseConfirmationPanel() {
    AudioHandler::Play("Select");
    setActionLayer("Default");
    if (auto* panel = PurchaseConfirmationPanel.get()) panel->setActive(false);
}

void StoreHandler::ConfirmActive() {
    engine::GameObject* item = currentSelectedObject.get();
    if (!item) return;
    const std::string& name = item->name();
    std::vector<std::string> pieces;
    for (size_t from = 0;;) {
        size_t at = name.find(' ', from);
        pieces.push_back(name.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) break;
        from = at + 1;
    }
    std::int32_t n = 0;
    if (pieces.size() < 2 || !parseInt(pieces[1], n)) return;
    engine::GameObject* parent = item->parent();
    const std::string category = parent ? parent->name() : std::string();
    engine::GameObject* row = gameObject().findChild(category == "Strikers" ? "Strikers" : "Trails");
    if (row)
        for (size_t i = 0; i < static_cast<size_t>(kItemsPerRow) && i < row->childCount(); ++i)
            if (auto* tick = row->child(i).findChild("Tick"))
                tick->setActive(static_cast<std::int32_t>(i) + 1 == n);
    // What the player chose here is theirs in the classic store too, whatever the balance later.
    StoreItems::Own(engine(), category, name);
    SetSelected(category, name);
    HidePurchaseConfirmationPanel();
}

void StoreHandler::SetSelected(const std::string& category, const std::string& selectedItem) {
    const bool striker = category == "Strikers";
    auto& prefs = engine().prefs();
    prefs.setString(striker ? PrefsHandler::SELECTED_STRIKER : PrefsHandler::SELECTED_TRAIL, selectedItem);
    if (auto* root = TobrelPlugin::PluginManager::Instance())
        if (auto* analytics = root->analytics())
            analytics->LogEvent(striker ? "Striker selected" : "Trail selected",
                                std::vector<std::string>{"Action", selectedItem});
    prefs.save();
}

void StoreHandler::OpenCarouselStore() {
    AudioHandler::Play("Select");
    engine().loadScene("CarouselStoreScene");
}

}  // namespace tessaro
