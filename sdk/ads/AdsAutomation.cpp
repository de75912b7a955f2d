#include "sdk/ads/AdsAutomation.h"

#include <cmath>

#include "engine/core/Automation.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "sdk/ads/FullScreenAdView.h"

namespace sdk::ads {

namespace {

constexpr int kTapFrameLimit = 600;

bool tap(engine::Engine& engine, engine::Automation& driver, engine::GameObject& target, std::string& error) {
    auto& input = engine.require<engine::Input>();
    if (!input.tapObject(target, error)) return false;
    if (!driver.runUntil([&] { return input.isPointerQueueEmpty(); }, kTapFrameLimit)) {
        error = "the tap did not finish";
        return false;
    }
    engine.frame();  // the release is handled in this frame
    return true;
}

}  // namespace

void AddAdsAutomation(engine::Engine& engine, engine::Automation& driver, AdRequest request) {
    driver.addStatePart("ads", [&engine] {
        const auto* runtime = engine.find<AdRuntime>();
        return runtime ? runtime->recordsAsJson() : nlohmann::json::array();
    });
    driver.addStep("ad", [&engine, &driver, request](const nlohmann::json& arg, std::string& error) {
        const std::string what = arg.is_string() ? arg.get<std::string>() : "";
        if (what == "interstitial" || what == "rewarded") {
            if (!request) {
                error = "no ads service takes requests";
                return false;
            }
            if (!request(what == "rewarded" ? AdKind::Rewarded : AdKind::Interstitial, error)) return false;
            engine.frame();
            return true;
        }
        if (what != "close" && what != "complete" && what != "skip") {
            error = "\"ad\" needs \"complete\", \"skip\", \"close\", \"interstitial\" or \"rewarded\"";
            return false;
        }
        auto* runtime = engine.find<AdRuntime>();
        FullScreenAdView* ad = runtime ? runtime->currentAd() : nullptr;
        if (!ad) {
            error = "no full-screen ad is on screen";
            return false;
        }
        if (what == "skip") {
            if (ad->kind() != AdKind::Rewarded) {
                error = "an interstitial ad cannot be skipped; close it";
                return false;
            }
            engine::GameObject* skip = ad->skipButton();
            if (!skip) {
                error = "the rewarded ad's reward is earned; it can only be closed";
                return false;
            }
            return tap(engine, driver, *skip, error);
        }
        if (what == "complete" && !ad->countdownOver()) {
            // Wait out the countdown (real time; exactly 1/60 s a frame headless).
            const int limit = static_cast<int>(std::ceil(ad->remaining() * 60 * 4)) + 120;
            if (!driver.runUntil([&] { return runtime->currentAd() != ad || ad->countdownOver(); }, limit)) {
                error = "the rewarded ad's countdown never ended";
                return false;
            }
            engine.frame();  // the ad shows its close button
        }
        engine::GameObject* close = ad->closeButton();
        if (!close) {
            error =
                "the rewarded ad's countdown is still running; \"complete\" waits for it, \"skip\" leaves it";
            return false;
        }
        return tap(engine, driver, *close, error);
    });
}

}  // namespace sdk::ads
