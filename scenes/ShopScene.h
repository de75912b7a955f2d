#pragma once
// The shop ("ShopScene", build index 3): the top bar with the way home and the balance, the store
// object with its two rows "Strikers" and "Trails" of six items each ("Striker 1".."Striker 6",
// "Trail 1".."Trail 6", the names the play scene's skins and trails carry; prices 0, 25, 50, 75,
// 100 and 150), a small button to the carousel store, and the confirmation pop-up on a canvas of
// its own ("ActionPanel").

#include <array>

#include "engine/core/Engine.h"

namespace tessaro {

struct ShopSceneData {
    /// The prices of the six items of each row, in display order (the carousel store's too).
    static constexpr std::array<int, 6> kPrices = {0, 25, 50, 75, 100, 150};
};

void BuildShopScene(engine::Engine& engine);

}  // namespace tessaro
