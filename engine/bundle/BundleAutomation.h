#pragma once
// The automation driver's bundle step:
//   {"bundle": "FILE"}  opens an asset bundle file as the game does and registers its scenes, so
//                       that a later {"load": NAME} opens one of them; fails with the refusal.

#include "engine/core/Automation.h"

namespace engine {

class Engine;

void AddBundleAutomation(Engine& engine, Automation& driver);

}  // namespace engine
