#pragma once
// StoreItems: the one record of what the player owns and uses, shared by both stores. The shop
// names its items "Striker 3" / "Trail 3", the classic store "Striker3_50" / "Trail1_Free"; both
// name the third striker. Owned items are the stored purchase lists ("Purchased_Striker",
// "Purchased_Trails", with either store's names, as older builds wrote them), plus the first item
// of each kind, which is free. The item in use is "Selected_Striker" / "Selected_Trail" in either
// form. Main thread only.

#include <string>
#include <string_view>

namespace engine {
class Engine;
}

namespace tessaro {

class StoreItems {
  public:
    StoreItems() = delete;
    /// "Striker" for the category "Strikers", else "Trail".
    static const char* Word(std::string_view category);
    /// The item's place (1, 2, ...) in either store's name for the word ("Striker 3", "Striker3_50"
    /// -> 3), or 0 when the name is not one of that word's items.
    static int Position(std::string_view word, std::string_view name);
    /// True for the free first item and for items whose place is in the stored purchase list.
    static bool Owned(engine::Engine& engine, std::string_view category, int position);
    /// Records the item as owned (no-op when it is already); saves.
    static void Own(engine::Engine& engine, std::string_view category, std::string_view name);
    /// The place of the item in use (1 when none is stored or the stored name is unknown).
    static int SelectedPosition(engine::Engine& engine, std::string_view category);
};

}  // namespace tessaro
