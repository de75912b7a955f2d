#pragma once
// Key names of the player's stored progress and the star values of a completed level.

namespace tessaro {

class PrefsHandler {
  public:
    PrefsHandler() = delete;

    static constexpr const char* PURCHASED_STRIKERS = "Purchased_Striker";
    static constexpr const char* PURCHASED_TRAILS = "Purchased_Trails";
    static constexpr const char* SELECTED_STRIKER = "Selected_Striker";
    static constexpr const char* SELECTED_TRAIL = "Selected_Trail";
    static constexpr const char* COINS = "Coins";
    static constexpr const char* LAST_PLAYER_LEVEL = "LastLevel";

    /// Stars of a one-shot, a two-shot and any slower completion; a level pays as many coins.
    static constexpr int GOLD_STAR = 3;
    static constexpr int SLIVER_STAR = 2;
    static constexpr int BRONZE_STAR = 1;
};

}  // namespace tessaro
