/*
 * Registers a callback that builds the hint report anew on each call from the scene's Hint and the
 * engine's HintLedger.
 */
#include "scenes/PlayAutomation.h"

#include <cmath>

#include "game/Hint.h"
#include "game/HintLedger.h"

namespace tessaro {

namespace {
double rounded(float v) {
    // Widening before the division keeps float error out of the printed number: 1.239f scales to
    // about 123.9, rounds to 124 and gives 1.24.
    return std::round(static_cast<double>(v) * 100) / 100;
}
}  // namespace

void AddPlayAutomation(engine::Engine& engine, engine::Automation& driver) {
    // The callback keeps a reference to the engine, which must outlive it.
    driver.addStatePart("hint", [&engine] {
        nlohmann::json state = {
            {"shown", false}, {"drag", nullptr}, {"wait", 0}, {"free", false}, {"missedShots", 0}};
        Hint* hint = engine.findObjectOfType<Hint>();
        // Without a Hint the defaults go out and no ledger is required.
        if (!hint) return state;
        const HintLedger& ledger = engine.require<HintLedger>();
        state["free"] = ledger.free();
        state["missedShots"] = ledger.missedShots();
        state["shown"] = hint->shown();
        // While shown without a stored shot, the drag stays null and the wait 0.
        if (hint->shown() && hint->shot()) {
            const HintShot& s = *hint->shot();
            state["drag"] = {{"from", {rounded(s.from.x), rounded(s.from.y)}},
                             {"to", {rounded(s.to.x), rounded(s.to.y)}},
                             {"frames", s.frames}};
            state["wait"] = rounded(s.wait);
        }
        return state;
    });
}

}  // namespace tessaro
