#pragma once
// AdRuntime: the ad mediation package's run-time (one per engine). Once initialised it loads ads
// in the background: each load takes the setting ads_load_seconds of real time and is filled with
// the chance ads_fill_rate (0 means no ad is ever ready) by one of the networks in ads_networks;
// an unfilled load is tried again after another wait. It draws the banner as a bar at the bottom
// of the screen (BannerView) and interstitial and rewarded ads as full-screen overlays that take
// all input (FullScreenAdView). While a full-screen ad shows, game time stands still
// (Time::timeScale 0) and all audio is paused; both come back exactly as they were. A rewarded ad
// counts down ads_reward_seconds of real time (ads_reward_seconds_headless in headless runs) and
// can be skipped while it runs; once it is over only its close button is left (a countdown of 0
// keeps skip as well).
// The events are raised on the main thread when the player closes the ad.
//
// Settings: ads_fill_rate (1.0), ads_networks ("AdMob, ironSource, Unity Ads, AppLovin"),
// ads_load_seconds (1.0), ads_reward_seconds (5), ads_reward_seconds_headless (0).
// Main thread only.

#include <deque>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Module.h"
#include "engine/core/Ref.h"
#include "sdk/ads/AdEvent.h"
#include "sdk/ads/AdNetwork.h"

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

namespace sdk::ads {

enum class AdKind { Banner, Interstitial, Rewarded };
/// "banner", "interstitial", "rewarded".
const char* adKindName(AdKind kind);

enum class BannerPosition { Bottom, Top };

/// An ad shown during the run and what became of it: "showing", "completed", "skipped" for
/// full-screen ads; "shown", "hidden", "destroyed" for a banner.
struct AdRecord {
    AdKind kind = AdKind::Interstitial;
    AdNetwork network = AdNetwork::AdMob;
    std::string placement;
    std::string outcome;
};

class BannerView;
class FullScreenAdView;

class AdRuntime : public engine::Module {
  public:
    static constexpr const char* kDefaultPlacement = "DefaultPlacement";
    static constexpr float kBannerHeight = 150;

    explicit AdRuntime(engine::Engine& engine);
    ~AdRuntime() override;
    AdRuntime(const AdRuntime&) = delete;
    AdRuntime& operator=(const AdRuntime&) = delete;

    /// Starts the package (once; later calls do nothing) and the first loads.
    void initialize();
    bool initialized() const { return initialized_; }

    AdEvent rewardedCompleted;
    AdEvent rewardedSkipped;
    AdEvent interstitialCompleted;

    /// Shows the banner (once one is loaded) until hidden; a hidden banner comes back at once.
    void showBanner(const std::string& placement, BannerPosition position);
    void hideBanner();
    /// Removes the banner; the next showBanner loads a new one.
    void destroyBanner();
    /// The banner is on screen.
    bool bannerShown() const;

    bool isInterstitialReady() const;
    /// Shows the loaded interstitial; false when none is ready or a full-screen ad is up.
    bool showInterstitial(const std::string& placement);
    bool isRewardedReady() const;
    bool showRewarded(const std::string& placement);
    /// The full-screen ad on screen, or null.
    FullScreenAdView* currentAd() const;

    const std::deque<AdRecord>& records() const { return records_; }
    /// The records as the driver prints them: [{"kind", "network", "placement", "outcome"}].
    nlohmann::json recordsAsJson() const;

    /// Real seconds since start-up (ads run on real time, not on game time).
    double now() const;
    /// The countdown of a rewarded ad for this run (headless or not).
    double rewardSeconds() const;

    engine::Engine& engine() { return engine_; }

    // Used by the views ---------------------------------------------------------------------
    /// The player closed the ad (completed) or left it early (skipped).
    void fullScreenAdClosed(FullScreenAdView& view, bool completed);
    void bannerTapped();

    void afterUpdate() override;

  private:
    struct Slot {
        enum class State { Idle, Loading, Ready } state = State::Idle;
        double readyAt = 0;
        AdNetwork network = AdNetwork::AdMob;
    };
    void startLoading(Slot& slot);
    void advance(Slot& slot);
    std::vector<AdNetwork> networks();
    bool showFullScreen(AdKind kind, Slot& slot, const std::string& placement);
    void setBannerRecord(const std::string& outcome);

    engine::Engine& engine_;
    bool initialized_ = false;
    std::mt19937 random_;
    Slot interstitial_, rewarded_, banner_;
    // Banner
    bool bannerWanted_ = false;
    BannerPosition bannerPosition_ = BannerPosition::Bottom;
    std::string bannerPlacement_ = kDefaultPlacement;
    engine::Ref<engine::GameObject> bannerView_;
    int bannerRecord_ = -1;
    // The full-screen ad and what it paused
    engine::Ref<engine::GameObject> adView_;
    int adRecord_ = -1;
    float savedTimeScale_ = 1;
    bool audioWasPaused_ = false;
    std::deque<AdRecord> records_;
    std::vector<std::string> warnedNetworks_;
};

}  // namespace sdk::ads
