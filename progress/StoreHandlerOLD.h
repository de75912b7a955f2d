#pragma once
// StoreHandlerOLD: the older shop screen that shows one striker and one trail at a time, each
// carousel with previous and next arrows (wrapping round), its price and an action button. It
// sells for coins: buying debits the balance and appends the item to the stored list of purchases
// ("Purchased_Striker" / "Purchased_Trails"); a bought item is then chosen with the same button.
// "Striker1_Free" and "Trail1_Free" are always owned and are the default selection. The carousel
// pictures are named name, "_", price ("Striker2_25"). The category "Strikers" means the striker
// carousel; any other text the trail carousel. Coins come from rewarded ads ("+"), never for free.
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/render/Sprite.h"

namespace engine {
class Image;
class Label;
}  // namespace engine

namespace tessaro {

class StoreHandlerOLD : public engine::ComponentOf<StoreHandlerOLD> {
  public:
    static constexpr const char* kFreeStriker = "Striker1_Free";
    static constexpr const char* kFreeTrail = "Trail1_Free";
    /// The price label's alpha (of 255) for an owned item, and for one still for sale.
    static constexpr int kOwnedAlpha = 100;
    static constexpr int kForSaleAlpha = 255;
    /// Coins a completed rewarded ad from AddCoins credits.
    static constexpr std::int32_t kAddedCoins = 50;
    /// Seconds the "no video" note stays up.
    static constexpr float kNoteSeconds = 2.5f;

    std::vector<std::shared_ptr<engine::Sprite>> strikers, trails;
    engine::Ref<engine::Image> strikerHolder, trailHolder;
    engine::Ref<engine::Image> strikerSelectedImage, trailSelectedImage;
    engine::Ref<engine::Label> strikerCostTxt, trailCostTxt;
    /// Optional: the action buttons' labels, which say "Selected", "Select" or "Buy".
    engine::Ref<engine::Label> strikerActionTxt, trailActionTxt;
    std::int32_t currentIndexStriker = 0, currentIndexTrail = 0;
    std::string SELECTED_STRIKER, SELECTED_TRAIL;
    /// Has a canvas: the layer that holds the two panels.
    engine::Ref<engine::GameObject> ActionPanel, PurchaseConfirmationPanel, PurchaseFailedPanel;
    engine::Ref<engine::Label> CostInfo;
    /// Optional: the short note shown when no rewarded ad is ready ("No video right now").
    engine::Ref<engine::GameObject> NoVideoNote;
    std::string purchaseCategory;
    std::int32_t purchaseCost = 0;

    void ShowNext(const std::string& category);
    void ShowPrev(const std::string& category);
    /// The action button: selects an owned item, else asks to buy it (or says it cannot be bought).
    void Purchase(const std::string& category);
    /// The confirmation panel's confirm button: pays for the pending item and records it.
    void Buy();
    void HidePurchaseConfirmationPanel();
    void HidePurchaseFailed();
    /// The "+" button: asks for a rewarded ad; kAddedCoins are credited only when the player
    /// watches it to the end. A skipped ad gives nothing; with none ready the note shows.
    void AddCoins();

    void RefreshSelectedItem();
    void RefreshStrikerHolder();
    void RefreshTrailHolder();
    void SetSelected(const std::string& category, const std::string& selectedItem);
    void UpdatePurchase(const std::string& category, const std::string& itemPurchased);
    bool IsStrikerPurchased(const std::string& strikerName) const;
    bool IsTrailPurchased(const std::string& trailName) const;
    void ShowPurchaseConfirmationPanel(const std::string& category, std::int32_t cost);
    void ShowPurchaseFailed();

    /// The price piece of a picture's name: the text between its first "_" and the next "_" or
    /// the end ("Striker2_25" -> "25", "Striker1_Free" -> "Free").
    static std::string PricePiece(const std::string& name);

    void start() override;
    void update() override;
    void visitRefs(engine::RefVisitor& v) override;

  private:
    struct Carousel {
        std::vector<std::shared_ptr<engine::Sprite>>& items;
        std::int32_t& index;
        engine::Image* holder;
        engine::Image* selectedImage;
        engine::Label* cost;
        engine::Label* action;
        const std::string& selected;
        bool striker;
    };
    Carousel carousel(const std::string& category);
    void refresh(const Carousel& c);
    bool owned(const Carousel& c, const std::string& name) const;
    /// The current item's name, or empty when the carousel has no pictures.
    static std::string currentName(const Carousel& c);
    void setActionLayer(const char* layer);
    bool pending_ = false;
    float noteLeft_ = 0;
};

}  // namespace tessaro
