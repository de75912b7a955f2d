#pragma once
// AdManager: the plugin's ads service (the root's `adManager`), a thin layer over the ad package.
// It shows the bottom banner from construction on, interstitials and rewarded ads on request, and
// turns the package's completion events into calls of the latest request's handler, one frame or
// more later on the main thread (a routine on the plugin root, so a scene load in between does not
// lose it):
//
//   root->adManager()->ShowRewardAd([](bool completed) { ... }, false);
//
// A service replaced by PluginManager::ResetAdManager stops hearing the package's events (its
// subscriptions go with it). Main thread only.

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "sdk/ads/AdEvent.h"
#include "sdk/ads/AdNetwork.h"

namespace sdk::ads {
class Advertising;
}

namespace TobrelPlugin {
class PluginManager;
}

namespace TobrelPlugin::Ads {

class AdManager : public std::enable_shared_from_this<AdManager> {
  public:
    /// Stored setting: 1 when IsRewarded is true.
    static constexpr const char* kRewardKey = "reward_20";
    /// This build runs as the Android app; the iPhone's ironSource delay never applies.
    static constexpr bool kRunsOnIPhone = false;

    /// Initialises the ad package, attaches its component to the root's object, subscribes to
    /// its events and shows the banner.
    explicit AdManager(PluginManager& root);
    AdManager(const AdManager&) = delete;
    AdManager& operator=(const AdManager&) = delete;

    void ShowBannerAd();
    void HideBannerAd();
    void DestroyBannerAd();
    /// Stores the handler (even when no ad follows); true when an interstitial was ready and shows.
    bool ShowInterstitialAd(std::function<void(bool)> interstitialHandler);
    /// Stores the handler (even when no ad follows); true when a rewarded ad was ready. With
    /// showParentalGate the façade's parental dialog (which passes at once) comes first.
    bool ShowRewardAd(std::function<void(bool)> handler, bool showParentalGate);

    /// Reads "reward_20" (1 is true, anything else false).
    bool IsRewarded() const;
    /// Writes "reward_20" and saves the stored settings.
    void IsRewarded(bool value);

    /// The wait before a completion reaches the game's handler: 0.5 s for ironSource on an
    /// iPhone, else 0.
    static float GetPopupDelayTime(sdk::ads::AdNetwork network);
    /// Waits `time` seconds, then runs the action; ends at once for a negative time or no action.
    static engine::Routine DelayCoroutine(float time, std::function<void()> action);

    /// The latest requests' handlers.
    std::function<void(bool)> handler;
    std::function<void(bool)> interstitialHandler;

  private:
    void passStep(bool passed);
    /// Logs the line and calls the handler (through `call`) after the delay, if this service
    /// still exists then.
    void onEvent(const char* line, const sdk::ads::AdEventInfo& info, void (*call)(AdManager&));

    PluginManager& root_;
    engine::Ref<sdk::ads::Advertising> advertising_;
    std::vector<sdk::ads::AdSubscription> subscriptions_;
};

}  // namespace TobrelPlugin::Ads
