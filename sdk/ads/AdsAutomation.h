#pragma once
// The ad package's part of the automation driver: the printed "ads" (every ad of the run: kind,
// network, placement, outcome) and the step {"ad": ...}: "close" taps the close button of the ad on
// screen, "complete" waits out a rewarded ad's countdown and then closes it, "skip" taps a rewarded
// ad's skip button; "interstitial" and "rewarded" ask the game's ads service for one (through
// `request`). The step fails when there is no such ad or control, with the reason.

#include <functional>
#include <string>

#include "sdk/ads/AdRuntime.h"

namespace engine {
class Automation;
class Engine;
}  // namespace engine

namespace sdk::ads {

/// Asks the app's ads service for an ad of that kind; false (with `error`) when none could show.
using AdRequest = std::function<bool(AdKind kind, std::string& error)>;

void AddAdsAutomation(engine::Engine& engine, engine::Automation& driver, AdRequest request);

}  // namespace sdk::ads
