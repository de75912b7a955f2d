#include "progress/StoreHandlerOLD.h"

#include <charconv>

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "plugin/AdManager.h"
#include "plugin/PluginManager.h"
#include "progress/CoinsHandler.h"
#include "progress/PrefsHandler.h"
#include "progress/PurchaseList.h"
#include "progress/StoreItems.h"

namespace tessaro {

namespace {

engine::Color white(int alpha) {
    return engine::Color::bytes(255, 255, 255, alpha);
}

}  // namespace

void StoreHandlerOLD::visitRefs(engine::RefVisitor& v) {
    v(strikerHolder);
    v(trailHolder);
    v(strikerSelectedImage);
    v(trailSelectedImage);
    v(strikerCostTxt);
    v(trailCostTxt);
    v(strikerActionTxt);
    v(trailActionTxt);
    v(ActionPanel);
    v(PurchaseConfirmationPanel);
    v(PurchaseFailedPanel);
    v(CostInfo);
    v(NoVideoNote);
}

void StoreHandlerOLD::start() {
    CoinsHandler::UpdateScreen(engine());
    if (auto* root = TobrelPlugin::PluginManager::Instance())
        if (auto* ads = root->adManager()) ads->ShowBannerAd();
    RefreshSelectedItem();
    RefreshStrikerHolder();
    RefreshTrailHolder();
}

StoreHandlerOLD::Carousel StoreHandlerOLD::carousel(const std::string& category) {
    if (category == "Strikers")
        return {strikers,
                currentIndexStriker,
                strikerHolder.get(),
                strikerSelectedImage.get(),
                strikerCostTxt.get(),
                strikerActionTxt.get(),
                SELECTED_STRIKER,
                true};
    return {trails,
            currentIndexTrail,
            trailHolder.get(),
            trailSelectedImage.get(),
            trailCostTxt.get(),
            trailActionTxt.get(),
            SELECTED_TRAIL,
            false};
}

std::string StoreHandlerOLD::currentName(const Carousel& c) {
    if (c.index < 0 || static_cast<size_t>(c.index) >= c.items.size() ||
        !c.items[static_cast<size_t>(c.index)])
        return {};
    return c.items[static_cast<size_t>(c.index)]->name;
}

std::string StoreHandlerOLD::PricePiece(const std::string& name) {
    size_t first = name.find('_');
    if (first == std::string::npos) return {};
    size_t next = name.find('_', first + 1);
    return name.substr(first + 1, next == std::string::npos ? std::string::npos : next - first - 1);
}

bool StoreHandlerOLD::owned(const Carousel& c, const std::string& name) const {
    return c.striker ? IsStrikerPurchased(name) : IsTrailPurchased(name);
}

bool StoreHandlerOLD::IsStrikerPurchased(const std::string& strikerName) const {
    return StoreItems::Owned(engine(), "Strikers", StoreItems::Position("Striker", strikerName));
}

bool StoreHandlerOLD::IsTrailPurchased(const std::string& trailName) const {
    return StoreItems::Owned(engine(), "Trails", StoreItems::Position("Trail", trailName));
}

void StoreHandlerOLD::ShowNext(const std::string& category) {
    Carousel c = carousel(category);
    if (c.items.empty()) return;
    c.index = c.index + 1 >= static_cast<std::int32_t>(c.items.size()) ? 0 : c.index + 1;
    refresh(c);
}

void StoreHandlerOLD::ShowPrev(const std::string& category) {
    Carousel c = carousel(category);
    if (c.items.empty()) return;
    c.index = c.index - 1 < 0 ? static_cast<std::int32_t>(c.items.size()) - 1 : c.index - 1;
    refresh(c);
}

void StoreHandlerOLD::RefreshSelectedItem() {
    auto& prefs = engine().prefs();
    SELECTED_STRIKER = prefs.getString(PrefsHandler::SELECTED_STRIKER, kFreeStriker);
    SELECTED_TRAIL = prefs.getString(PrefsHandler::SELECTED_TRAIL, kFreeTrail);
    // Either store may have chosen the item in use: each carousel opens on it by its place.
    const int striker = StoreItems::SelectedPosition(engine(), "Strikers");
    const int trail = StoreItems::SelectedPosition(engine(), "Trails");
    for (size_t i = 0; i < strikers.size(); ++i)
        if (strikers[i] && StoreItems::Position("Striker", strikers[i]->name) == striker)
            currentIndexStriker = static_cast<std::int32_t>(i);
    for (size_t i = 0; i < trails.size(); ++i)
        if (trails[i] && StoreItems::Position("Trail", trails[i]->name) == trail)
            currentIndexTrail = static_cast<std::int32_t>(i);
}

void StoreHandlerOLD::RefreshStrikerHolder() {
    refresh(carousel("Strikers"));
}

void StoreHandlerOLD::RefreshTrailHolder() {
    refresh(carousel("Trails"));
}

void StoreHandlerOLD::refresh(const Carousel& c) {
    const std::string name = currentName(c);
    if (name.empty()) return;
    const bool isOwned = owned(c, name);
    if (c.holder) c.holder->setSprite(c.items[static_cast<size_t>(c.index)]);
    if (c.cost) {
        c.cost->setText(PricePiece(name));
        c.cost->setColor(white(isOwned ? kOwnedAlpha : kForSaleAlpha));
    }
    const char* word = c.striker ? "Striker" : "Trail";
    const bool selected = StoreItems::Position(word, name) ==
                          StoreItems::SelectedPosition(engine(), c.striker ? "Strikers" : "Trails");
    if (c.selectedImage) c.selectedImage->gameObject().setActive(selected);
    if (c.action) c.action->setText(selected ? "Selected" : isOwned ? "Select" : "Buy");
}

void StoreHandlerOLD::Purchase(const std::string& category) {
    Carousel c = carousel(category);
    const std::string name = currentName(c);
    if (name.empty()) return;
    if (owned(c, name)) {
        SetSelected(category, name);
        return;
    }
    const std::string piece = PricePiece(name);
    std::int32_t price = 0;
    auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), price);
    if (piece.empty() || ec != std::errc() || end != piece.data() + piece.size()) return;
    if (CoinsHandler::CanBuy(engine(), price))
        ShowPurchaseConfirmationPanel(category, price);
    else
        ShowPurchaseFailed();
}

void StoreHandlerOLD::ShowPurchaseConfirmationPanel(const std::string& category, std::int32_t cost) {
    purchaseCategory = category;
    purchaseCost = cost;
    pending_ = true;
    setActionLayer("PopUp");
    if (auto* panel = PurchaseConfirmationPanel.get()) panel->setActive(true);
    if (auto* info = CostInfo.get()) info->setText(std::to_string(cost));
}

void StoreHandlerOLD::ShowPurchaseFailed() {
    setActionLayer("PopUp");
    if (auto* panel = PurchaseFailedPanel.get()) panel->setActive(true);
}

void StoreHandlerOLD::Buy() {
    // The pending purchase is consumed once; a Buy without one (a second press) does nothing.
    if (!pending_) return;
    pending_ = false;
    CoinsHandler::DebitCoins(engine(), purchaseCost);
    Carousel c = carousel(purchaseCategory);
    const std::string name = currentName(c);
    if (!name.empty()) {
        UpdatePurchase(purchaseCategory, name);
        if (c.cost) c.cost->setColor(white(kOwnedAlpha));
        if (c.action && StoreItems::Position(c.striker ? "Striker" : "Trail", name) !=
                            StoreItems::SelectedPosition(engine(), purchaseCategory))
            c.action->setText("Select");
        engine().log().info("Purchased Successfully!\nPurchase Request: " + name.substr(0, name.find('_')) +
                            "\nCost: " + PricePiece(name));
    }
    HidePurchaseConfirmationPanel();
}

void StoreHandlerOLD::UpdatePurchase(const std::string& category, const std::string& itemPurchased) {
    PurchaseList::Append(
        engine(), category == "Strikers" ? PrefsHandler::PURCHASED_STRIKERS : PrefsHandler::PURCHASED_TRAILS,
        itemPurchased);
}

void StoreHandlerOLD::SetSelected(const std::string& category, const std::string& selectedItem) {
    auto& prefs = engine().prefs();
    prefs.setString(category == "Strikers" ? PrefsHandler::SELECTED_STRIKER : PrefsHandler::SELECTED_TRAIL,
                    selectedItem);
    prefs.save();
    RefreshSelectedItem();
    if (category == "Strikers")
        RefreshStrikerHolder();
    else
        RefreshTrailHolder();
}

void StoreHandlerOLD::HidePurchaseConfirmationPanel() {
    setActionLayer("Default");
    if (auto* panel = PurchaseConfirmationPanel.get()) panel->setActive(false);
    pending_ = false;
    purchaseCategory.clear();
    purchaseCost = 0;
}

void StoreHandlerOLD::HidePurchaseFailed() {
    setActionLayer("Default");
    if (auto* panel = PurchaseFailedPanel.get()) panel->setActive(false);
}

void StoreHandlerOLD::AddCoins() {
    auto* root = TobrelPlugin::PluginManager::Instance();
    auto* ads = root ? root->adManager() : nullptr;
    // The reward belongs to the player even when the store is gone by the time the ad closes.
    engine::Engine& game = engine();
    const bool shown = ads && ads->ShowRewardAd(
                                  [&game](bool completed) {
                                      if (completed) CoinsHandler::CreditCoins(game, kAddedCoins);
                                  },
                                  false);
    if (shown) return;
    if (auto* note = NoVideoNote.get()) note->setActive(true);
    noteLeft_ = kNoteSeconds;
}

void StoreHandlerOLD::update() {
    if (noteLeft_ <= 0) return;
    noteLeft_ -= engine().time().deltaTime;
    if (noteLeft_ <= 0)
        if (auto* note = NoVideoNote.get()) note->setActive(false);
}

void StoreHandlerOLD::setActionLayer(const char* layer) {
    if (auto* panel = ActionPanel.get())
        if (auto* canvas = panel->getComponent<engine::Canvas>()) canvas->setSortingLayerName(layer);
}

}  // namespace tessaro
