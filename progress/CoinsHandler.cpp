#include "progress/CoinsHandler.h"

#include <algorithm>
#include <limits>
#include <string>

#include "engine/core/Engine.h"
#include "engine/ui/Label.h"
#include "progress/PrefsHandler.h"

namespace tessaro {

namespace {

// The balance is a 32-bit value; sums are taken wide and held at the limits instead of wrapping.
std::int32_t clampToInt32(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

void storeBalance(engine::Engine& engine, std::int64_t balance) {
    engine.prefs().setInt(PrefsHandler::COINS, clampToInt32(balance));
    engine.prefs().save();
    CoinsHandler::UpdateScreen(engine);
}

}  // namespace

std::int32_t CoinsHandler::GetCoins(engine::Engine& engine) {
    return engine.prefs().getInt(PrefsHandler::COINS);
}

bool CoinsHandler::CanBuy(engine::Engine& engine, std::int32_t cost) {
    return std::int64_t{GetCoins(engine)} - cost >= 0;
}

void CoinsHandler::CreditCoins(engine::Engine& engine, std::int32_t earnedCoins) {
    storeBalance(engine, std::int64_t{GetCoins(engine)} + earnedCoins);
}

void CoinsHandler::DebitCoins(engine::Engine& engine, std::int32_t cost) {
    engine.log().info("Reduce Coins = " + std::to_string(cost));
    storeBalance(engine, std::int64_t{GetCoins(engine)} - cost);
}

void CoinsHandler::UpdateScreen(engine::Engine& engine) {
    engine::GameObject* label = engine.findWithTag("Coins");
    if (!label) {
        engine.log().info("Coins Text not found");
        return;
    }
    if (auto* text = label->getComponent<engine::Label>()) text->setText(std::to_string(GetCoins(engine)));
}

}  // namespace tessaro
