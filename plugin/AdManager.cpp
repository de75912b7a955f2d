#include "plugin/AdManager.h"

#include "engine/core/Engine.h"
#include "plugin/PluginManager.h"
#include "plugin/ui/UIManager.h"
#include "sdk/ads/AdRuntime.h"
#include "sdk/ads/Advertising.h"

namespace TobrelPlugin::Ads {

AdManager::AdManager(PluginManager& root) : root_(root) {
    auto& runtime = root.engine().require<sdk::ads::AdRuntime>();
    runtime.initialize();
    advertising_ = root.gameObject().addComponent<sdk::ads::Advertising>().refAs<sdk::ads::Advertising>();
    subscriptions_.push_back(runtime.rewardedCompleted.subscribe([this](const sdk::ads::AdEventInfo& info) {
        onEvent("Rewarded ad has completed. The user should be rewarded now.", info, [](AdManager& m) {
            if (m.handler) m.handler(true);
        });
    }));
    subscriptions_.push_back(runtime.rewardedSkipped.subscribe([this](const sdk::ads::AdEventInfo& info) {
        onEvent("Rewarded ad was skipped. The user should NOT be rewarded.", info, [](AdManager& m) {
            if (m.handler) m.handler(false);
        });
    }));
    subscriptions_.push_back(
        runtime.interstitialCompleted.subscribe([this](const sdk::ads::AdEventInfo& info) {
            onEvent("Interstitial ad has completed.", info, [](AdManager& m) {
                if (m.interstitialHandler) m.interstitialHandler(true);
            });
        }));
    ShowBannerAd();
}

void AdManager::onEvent(const char* line, const sdk::ads::AdEventInfo& info, void (*call)(AdManager&)) {
    root_.engine().log().info(line);
    // The handler is read when the call runs, in a later frame, in a routine on the root (which
    // outlives scenes). A service replaced meanwhile is gone and calls nothing.
    root_.startRoutine(DelayCoroutine(GetPopupDelayTime(info.network),
                                      [self = weak_from_this(), call] {
                                          if (auto m = self.lock()) call(*m);
                                      }),
                       "DelayCoroutine");
}

void AdManager::ShowBannerAd() {
    if (auto* a = advertising_.get()) a->ShowBanner(sdk::ads::BannerPosition::Bottom);
}

void AdManager::HideBannerAd() {
    if (auto* a = advertising_.get()) a->HideBanner();
}

void AdManager::DestroyBannerAd() {
    if (auto* a = advertising_.get()) a->DestroyBanner();
}

bool AdManager::ShowInterstitialAd(std::function<void(bool)> interstitialHandler_) {
    interstitialHandler = std::move(interstitialHandler_);
    auto* a = advertising_.get();
    if (!a || !a->IsInterstitialReady()) return false;
    a->ShowInterstitial();
    return true;
}

bool AdManager::ShowRewardAd(std::function<void(bool)> handler_, bool showParentalGate) {
    handler = std::move(handler_);
    auto* a = advertising_.get();
    if (!a || !a->IsRewardedReady()) return false;
    if (showParentalGate) {
        engine::Random& random = root_.engine().launchRandom("parental gate");
        const int num1 = random.range(1, 9);
        const int num2 = random.range(1, 9);
        root_.ui()->showParentalDialog(num1, num2, [this](bool passed) { passStep(passed); });
    } else {
        passStep(true);
    }
    return true;
}

void AdManager::passStep(bool passed) {
    if (!passed) return;
    if (auto* a = advertising_.get()) a->ShowRewarded();
}

bool AdManager::IsRewarded() const {
    return root_.engine().prefs().getInt(kRewardKey, 0) == 1;
}

void AdManager::IsRewarded(bool value) {
    auto& prefs = root_.engine().prefs();
    prefs.setInt(kRewardKey, value ? 1 : 0);
    prefs.save();
}

float AdManager::GetPopupDelayTime(sdk::ads::AdNetwork network) {
    return kRunsOnIPhone && network == sdk::ads::AdNetwork::IronSource ? 0.5f : 0.0f;
}

engine::Routine AdManager::DelayCoroutine(float time, std::function<void()> action) {
    if (time < 0 || !action) co_return;
    co_await engine::WaitSeconds{time};
    action();
}

}  // namespace TobrelPlugin::Ads
