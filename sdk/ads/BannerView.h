#pragma once
// BannerView: the banner ad, a 1080x150 bar at the bottom (or top) of the screen above the game's
// UI: the advertised app's icon with the "Ad" badge, its name and rating, an install button. It is
// hit-testable: a touch on it goes to the banner, never to the game. Main thread only.

#include "engine/core/Engine.h"
#include "sdk/ads/AdCreative.h"
#include "sdk/ads/AdNetwork.h"
#include "sdk/ads/AdRuntime.h"

namespace sdk::ads {

class BannerView : public engine::ComponentOf<BannerView> {
  public:
    static BannerView& open(AdRuntime& runtime, BannerPosition position, AdNetwork network,
                            const AdCreative& creative);
    /// Shown on the "PopUp" layer, hidden on "Hidden".
    void setShown(bool shown);
    bool shown() const;
    AdNetwork network() const { return network_; }

  private:
    void build(AdRuntime& runtime, BannerPosition position, const AdCreative& creative);
    AdNetwork network_ = AdNetwork::AdMob;
};

}  // namespace sdk::ads
