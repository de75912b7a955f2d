#pragma once
// What the menus add to the automation driver: the printed `levelGrid`, the icons of the level
// selection page on screen, each {"level": n, "open": bool, "stars": filled stars} in grid order
// (an empty list on any other screen).

#include "engine/core/Automation.h"
#include "engine/core/Engine.h"

namespace tessaro {

void AddMenuAutomation(engine::Engine& engine, engine::Automation& driver);

}  // namespace tessaro
