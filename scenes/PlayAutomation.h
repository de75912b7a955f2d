#pragma once
// What the play screen adds to the automation driver: the printed `hint` (numbers to two decimals), {"shown": bool, "drag":
// {"from": [x, y], "to": [x, y], "frames": n} or null, "wait": seconds, "free": bool,
// "missedShots": n}: whether the hint's ghost arrow is on the board, the stored shot it shows (as a
// drag step takes it), the seconds from the load to that drag, whether the hint button is free, and
// the shots of this level counted towards it. Off the play screen nothing shows.

#include "engine/core/Automation.h"
#include "engine/core/Engine.h"

namespace tessaro {

void AddPlayAutomation(engine::Engine& engine, engine::Automation& driver);

}  // namespace tessaro
