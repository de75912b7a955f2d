#include "sdk/ads/Advertising.h"

namespace sdk::ads {

AdRuntime& Advertising::runtime() const {
    return engine().require<AdRuntime>();
}

void Advertising::ShowBanner(BannerPosition position) {
    runtime().showBanner(placement, position);
}

void Advertising::HideBanner() {
    runtime().hideBanner();
}

void Advertising::DestroyBanner() {
    runtime().destroyBanner();
}

bool Advertising::IsInterstitialReady() const {
    return runtime().isInterstitialReady();
}

void Advertising::ShowInterstitial() {
    runtime().showInterstitial(placement);
}

bool Advertising::IsRewardedReady() const {
    return runtime().isRewardedReady();
}

void Advertising::ShowRewarded() {
    runtime().showRewarded(placement);
}

}  // namespace sdk::ads
