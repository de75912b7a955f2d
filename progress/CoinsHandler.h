#pragma once
// CoinsHandler: the only way the stored coin balance changes; it also refreshes the balance label
// (the scene object tagged "Coins").

#include <cstdint>

namespace engine {
class Engine;
}

namespace tessaro {

class CoinsHandler {
  public:
    CoinsHandler() = delete;

    /// The stored balance (0 when none is stored).
    static std::int32_t GetCoins(engine::Engine& engine);
    /// True when the balance minus the cost is 0 or more.
    static bool CanBuy(engine::Engine& engine, std::int32_t cost);
    /// Stores balance + earnedCoins, saves, and refreshes the label.
    static void CreditCoins(engine::Engine& engine, std::int32_t earnedCoins);
    /// Logs the debit, stores balance - cost without a check of its own (callers test CanBuy),
    /// saves, and refreshes the label.
    static void DebitCoins(engine::Engine& engine, std::int32_t cost);
    /// Shows the balance in the text of the object tagged "Coins"; logs when there is none.
    static void UpdateScreen(engine::Engine& engine);
};

}  // namespace tessaro
