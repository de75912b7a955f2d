#pragma once
// Advertising: the ad package's component, attached to a scene object of the app. It asks the
// package's run-time (AdRuntime) for ads with the default ad client and its placement. The
// package's events are the run-time's (AdRuntime::rewardedCompleted and the others).
// Main thread only.

#include <string>

#include "engine/core/Engine.h"
#include "sdk/ads/AdRuntime.h"

namespace sdk::ads {

class Advertising : public engine::ComponentOf<Advertising> {
  public:
    std::string placement = AdRuntime::kDefaultPlacement;

    void ShowBanner(BannerPosition position = BannerPosition::Bottom);
    void HideBanner();
    void DestroyBanner();
    bool IsInterstitialReady() const;
    void ShowInterstitial();
    bool IsRewardedReady() const;
    void ShowRewarded();

  private:
    AdRuntime& runtime() const;
};

}  // namespace sdk::ads
