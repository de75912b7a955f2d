#pragma once
// FullScreenAdView: an interstitial or rewarded ad drawn over everything, as the phone shows one:
// the advertised app's gradient, its icon, name, rating and an install button, the "Ad" badge,
// and the close button. A rewarded ad shows its countdown ("Reward in 5 s") and offers "Skip"
// while it runs; once it is over the close button takes the place of skip (a countdown of 0 keeps
// both). The full-screen
// backdrop takes every touch. The view tells the runtime when the player closes or skips.
// Main thread only.

#include <string>

#include "engine/core/Engine.h"
#include "sdk/ads/AdCreative.h"
#include "sdk/ads/AdNetwork.h"
#include "sdk/ads/AdRuntime.h"

namespace engine {
class Label;
class Image;
}  // namespace engine

namespace sdk::ads {

class FullScreenAdView : public engine::ComponentOf<FullScreenAdView> {
  public:
    /// Draws the ad on a new surviving overlay object.
    static FullScreenAdView& open(AdRuntime& runtime, AdKind kind, AdNetwork network, std::string placement,
                                  const AdCreative& creative);

    AdKind kind() const { return kind_; }
    AdNetwork network() const { return network_; }
    const std::string& placement() const { return placement_; }
    /// Seconds of the countdown still to go (0 for an interstitial).
    double remaining() const;
    bool countdownOver() const { return remaining() <= 0; }
    /// The close button, when it is offered.
    engine::GameObject* closeButton() const;
    /// The skip button of a rewarded ad, or null.
    engine::GameObject* skipButton() const;

    void update() override;

  private:
    void build(const AdCreative& creative);
    void refresh();

    engine::Transient<AdRuntime*> runtime_;
    AdKind kind_ = AdKind::Interstitial;
    AdNetwork network_ = AdNetwork::AdMob;
    std::string placement_;
    double endsAt_ = 0;   // real time at which the countdown is over
    double seconds_ = 0;  // the countdown's length, as it was when the ad opened
    bool closed_ = false;
    engine::Ref<engine::GameObject> close_, skip_;
    engine::Ref<engine::Label> countdown_;
    engine::Ref<engine::Image> progress_;
};

}  // namespace sdk::ads
