#pragma once
// StoreHandler: the shop. Its object has two children, "Strikers" and "Trails", each with six
// items in display order, named a word, a space and the position ("Trail 3"). An item carries a
// button and an image, a child "Tick" (the mark of the selected item), a child "Image" (the item's
// picture) and a label with its unlock balance in a child "Price" (shown while it is locked). An
// item is unlocked while the balance (read once when the shop starts) is at least that, or once
// it is owned (bought in the classic store, or chosen here before); choosing an unlocked item,
// after a confirmation pop-up, records it as owned and stores its name as "Selected_Striker" /
// "Selected_Trail". Choosing spends nothing. The tick marks the item in use, whichever store chose
// it. Main thread only.

#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace engine {
class Image;
class Label;
}  // namespace engine

namespace tessaro {

class StoreHandler : public engine::ComponentOf<StoreHandler> {
  public:
    /// The alpha of a locked item's pictures and price.
    static constexpr float kLockedAlpha = 0.4f;
    static constexpr int kItemsPerRow = 6;

    std::int32_t coins = 0;
    engine::Ref<engine::GameObject> PurchaseConfirmationPanel;
    /// Has a canvas of its own: the layer that holds the pop-up.
    engine::Ref<engine::GameObject> ActionPanel;
    /// Optional: shows the picture of the item whose pop-up is open.
    engine::Ref<engine::Image> PopUpPicture;
    engine::Ref<engine::GameObject> currentSelectedObject;
    // The parts of the item being laid out.
    engine::Ref<engine::GameObject> Tick, ChildObject;
    engine::Ref<engine::Label> CostText;
    engine::Ref<engine::Image> ChildImage;

    void CheckIfStrikerUnlocked();
    void CheckIfTrailUnlocked();
    /// The tap handler of an unlocked item (`m` is not used).
    void ShowPurchaseConfirmationPanel(engine::GameObject& SelectedObject, int m);
    void HidePurchaseConfirmationPanel();
    /// The pop-up's confirm control: marks and stores the item whose pop-up is open.
    void ConfirmActive();
    /// Stores the selection ("Strikers" -> "Selected_Striker", else "Selected_Trail") and sends
    /// "Striker selected" / "Trail selected" with the item's name.
    void SetSelected(const std::string& category, const std::string& selectedItem);
    /// Sound "Select", then the carousel store (the shop's small button to the older store).
    void OpenCarouselStore();

    void start() override;
    void visitRefs(engine::RefVisitor& v) override {
        v(PurchaseConfirmationPanel);
        v(ActionPanel);
        v(PopUpPicture);
        v(currentSelectedObject);
        v(Tick);
        v(ChildObject);
        v(CostText);
        v(ChildImage);
    }

  private:
    void layOutRow(const char* rowName);
    void setActionLayer(const char* layer);
};

}  // namespace tessaro
