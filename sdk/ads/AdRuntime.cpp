#include "sdk/ads/AdRuntime.h"

#include <algorithm>
#include <sstream>

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "sdk/ads/AdCreative.h"
#include "sdk/ads/BannerView.h"
#include "sdk/ads/FullScreenAdView.h"

namespace sdk::ads {

const char* adKindName(AdKind kind) {
    switch (kind) {
        case AdKind::Banner:
            return "banner";
        case AdKind::Interstitial:
            return "interstitial";
        case AdKind::Rewarded:
            return "rewarded";
    }
    return "banner";
}

AdRuntime::AdRuntime(engine::Engine& engine) : engine_(engine), random_(engine.launchSeed()) {
    engine.require<engine::Audio>();  // made first: it outlives the pause of an ad on screen
}

AdRuntime::~AdRuntime() = default;

double AdRuntime::now() const {
    return engine_.time().realtimeSinceStartup;
}

double AdRuntime::rewardSeconds() const {
    const double s = engine_.headless() ? engine_.config().getDouble("ads_reward_seconds_headless", 0)
                                        : engine_.config().getDouble("ads_reward_seconds", 5);
    return std::isfinite(s) ? std::clamp(s, 0.0, 120.0) : 0.0;
}

void AdRuntime::initialize() {
    if (initialized_) return;
    initialized_ = true;
    startLoading(interstitial_);
    startLoading(rewarded_);
}

std::vector<AdNetwork> AdRuntime::networks() {
    std::vector<AdNetwork> out;
    std::stringstream list(
        engine_.config().getString("ads_networks", "AdMob, ironSource, Unity Ads, AppLovin"));
    std::string name;
    while (std::getline(list, name, ',')) {
        const auto first = name.find_first_not_of(' ');
        if (first == std::string::npos) continue;
        name = name.substr(first, name.find_last_not_of(' ') - first + 1);
        if (auto n = adNetworkFromName(name)) {
            out.push_back(*n);
        } else if (std::find(warnedNetworks_.begin(), warnedNetworks_.end(), name) == warnedNetworks_.end()) {
            warnedNetworks_.push_back(name);
            engine_.log().warning("Ads: setting ads_networks names no known network: \"" + name + "\"");
        }
    }
    if (out.empty()) out = allAdNetworks();
    return out;
}

void AdRuntime::startLoading(Slot& slot) {
    const double wait = engine_.config().getDouble("ads_load_seconds", 1.0);
    slot.state = Slot::State::Loading;
    slot.readyAt = now() + (std::isfinite(wait) ? std::clamp(wait, 0.0, 600.0) : 1.0);
}

void AdRuntime::advance(Slot& slot) {
    if (slot.state != Slot::State::Loading || now() + 1e-9 < slot.readyAt) return;
    double fill = engine_.config().getDouble("ads_fill_rate", 1.0);
    fill = std::isfinite(fill) ? std::clamp(fill, 0.0, 1.0) : 1.0;
    std::uniform_real_distribution<double> roll(0.0, 1.0);
    if (fill > 0 && roll(random_) < fill) {
        const auto list = networks();
        std::uniform_int_distribution<std::size_t> pick(0, list.size() - 1);
        slot.network = list[pick(random_)];
        slot.state = Slot::State::Ready;
    } else {
        startLoading(slot);  // no fill this time: ask again after another wait
    }
}

void AdRuntime::afterUpdate() {
    if (!initialized_) return;
    advance(interstitial_);
    advance(rewarded_);
    if (bannerWanted_ && !bannerView_) {
        if (banner_.state == Slot::State::Idle) startLoading(banner_);
        advance(banner_);
        if (banner_.state == Slot::State::Ready) {
            BannerView& view =
                BannerView::open(*this, bannerPosition_, banner_.network, pickCreative(random_));
            bannerView_ = view.gameObject().ref();
            records_.push_back({AdKind::Banner, banner_.network, bannerPlacement_, "shown"});
            bannerRecord_ = static_cast<int>(records_.size()) - 1;
        }
    }
}

void AdRuntime::setBannerRecord(const std::string& outcome) {
    if (bannerRecord_ >= 0) records_[static_cast<std::size_t>(bannerRecord_)].outcome = outcome;
}

void AdRuntime::showBanner(const std::string& placement, BannerPosition position) {
    bannerWanted_ = true;
    bannerPlacement_ = placement;
    if (auto* o = bannerView_.get()) {
        if (position != bannerPosition_) {
            // A move to the other edge is a new banner there.
            engine_.destroy(*o);
            bannerView_.reset();
            setBannerRecord("destroyed");
            bannerRecord_ = -1;
            banner_.state = Slot::State::Ready;
        } else {
            o->getComponent<BannerView>()->setShown(true);
            setBannerRecord("shown");
        }
    }
    bannerPosition_ = position;
}

void AdRuntime::hideBanner() {
    bannerWanted_ = false;
    if (auto* o = bannerView_.get()) {
        o->getComponent<BannerView>()->setShown(false);
        setBannerRecord("hidden");
    }
}

void AdRuntime::destroyBanner() {
    bannerWanted_ = false;
    if (auto* o = bannerView_.get()) engine_.destroy(*o);
    bannerView_.reset();
    setBannerRecord("destroyed");
    bannerRecord_ = -1;
    banner_.state = Slot::State::Idle;
}

bool AdRuntime::bannerShown() const {
    auto* o = bannerView_.get();
    return o && !o->destroyRequested() && o->getComponent<BannerView>()->shown();
}

void AdRuntime::bannerTapped() {
    engine_.log().info("Ads: the banner was tapped");
}

bool AdRuntime::isInterstitialReady() const {
    return initialized_ && interstitial_.state == Slot::State::Ready && !adView_;
}

bool AdRuntime::isRewardedReady() const {
    return initialized_ && rewarded_.state == Slot::State::Ready && !adView_;
}

bool AdRuntime::showInterstitial(const std::string& placement) {
    return isInterstitialReady() && showFullScreen(AdKind::Interstitial, interstitial_, placement);
}

bool AdRuntime::showRewarded(const std::string& placement) {
    return isRewardedReady() && showFullScreen(AdKind::Rewarded, rewarded_, placement);
}

bool AdRuntime::showFullScreen(AdKind kind, Slot& slot, const std::string& placement) {
    // As on a phone, the game stops behind a full-screen ad: no game time passes, nothing sounds.
    savedTimeScale_ = engine_.time().timeScale;
    engine_.mutableTime().timeScale = 0;
    auto& audio = engine_.require<engine::Audio>();
    audioWasPaused_ = audio.paused();
    audio.setPaused(true);
    FullScreenAdView& view =
        FullScreenAdView::open(*this, kind, slot.network, placement, pickCreative(random_));
    adView_ = view.gameObject().ref();
    records_.push_back({kind, slot.network, placement, "showing"});
    adRecord_ = static_cast<int>(records_.size()) - 1;
    slot.state = Slot::State::Idle;
    return true;
}

FullScreenAdView* AdRuntime::currentAd() const {
    auto* o = adView_.get();
    return o && !o->destroyRequested() ? o->getComponent<FullScreenAdView>() : nullptr;
}

void AdRuntime::fullScreenAdClosed(FullScreenAdView& view, bool completed) {
    const AdKind kind = view.kind();
    const AdEventInfo info{view.network(), view.placement()};
    engine_.destroy(view.gameObject());
    adView_.reset();
    if (adRecord_ >= 0)
        records_[static_cast<std::size_t>(adRecord_)].outcome = completed ? "completed" : "skipped";
    adRecord_ = -1;
    // Time and sound come back exactly as they were before the ad.
    engine_.mutableTime().timeScale = savedTimeScale_;
    if (!audioWasPaused_) engine_.require<engine::Audio>().setPaused(false);
    startLoading(kind == AdKind::Rewarded ? rewarded_ : interstitial_);
    if (kind == AdKind::Interstitial)
        interstitialCompleted.raise(info);
    else if (completed)
        rewardedCompleted.raise(info);
    else
        rewardedSkipped.raise(info);
}

nlohmann::json AdRuntime::recordsAsJson() const {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& r : records_)
        out.push_back({{"kind", adKindName(r.kind)},
                       {"network", adNetworkName(r.network)},
                       {"placement", r.placement},
                       {"outcome", r.outcome}});
    return out;
}

}  // namespace sdk::ads
