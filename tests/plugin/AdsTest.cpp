// Ads through the real package stand-in: the banner from the start, readiness after the load delay
// and by the fill rate, rewarded outcomes reaching the latest handler in a later frame, the
// handler replaced even when no ad follows, the parental gate path, the stored reward flag, the
// game standing still (time and sound) while a full-screen ad shows, and a replaced service that
// no longer hears the package.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "PluginFixture.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "plugin/AdManager.h"
#include "plugin/LocalizationManager.h"
#include "plugin/PluginResources.h"
#include "sdk/ads/AdIconCache.h"
#include "sdk/ads/Advertising.h"
#include "sdk/ads/BannerView.h"
#include "sdk/ads/FullScreenAdView.h"

using namespace TobrelPlugin;
using sdk::ads::AdKind;
using sdk::ads::AdRuntime;
using sdk::ads::FullScreenAdView;

namespace {

struct AdsFixture : ::testing::Test {
    testing_support::TestEngine t;
    PluginManager* root = nullptr;

    Ads::AdManager& boot() {
        root = &plugin_test::bootRoot(*t);
        return *root->adManager();
    }
    AdRuntime& runtime() { return t->require<AdRuntime>(); }
    /// Frames of real time until the loads are done (1 s by default).
    void waitForLoads() { t->runFrames(61); }
    /// Taps a control of the ad on screen through the input module; returns after the frame in
    /// which the release was handled.
    void tap(engine::GameObject* target) {
        ASSERT_NE(target, nullptr);
        std::string error;
        auto& input = t->require<engine::Input>();
        ASSERT_TRUE(input.tapObject(*target, error)) << error;
        for (int i = 0; i < 10 && !input.isPointerQueueEmpty(); ++i) t->frame();
    }
    FullScreenAdView& ad() {
        FullScreenAdView* a = runtime().currentAd();
        EXPECT_NE(a, nullptr);
        return *a;
    }
};

}  // namespace

TEST_F(AdsFixture, RewardedOutcomesReachTheHandlerInALaterFrame) {
    auto& ads = boot();
    waitForLoads();
    struct Case {
        bool complete;
        bool expected;
        const char* line;
    } cases[] = {{true, true, "Rewarded ad has completed. The user should be rewarded now."},
                 {false, false, "Rewarded ad was skipped. The user should NOT be rewarded."}};
    long long eventFrame = -1;
    auto a = runtime().rewardedCompleted.subscribe(
        [&](const sdk::ads::AdEventInfo&) { eventFrame = t->time().frameCount; });
    auto b = runtime().rewardedSkipped.subscribe(
        [&](const sdk::ads::AdEventInfo&) { eventFrame = t->time().frameCount; });
    for (const auto& c : cases) {
        std::vector<bool> got;
        long long handlerFrame = -1;
        ASSERT_TRUE(ads.ShowRewardAd(
            [&](bool r) {
                got.push_back(r);
                handlerFrame = t->time().frameCount;
            },
            false));
        t->frame();
        tap(c.complete ? ad().closeButton() : ad().skipButton());
        t->runFrames(3);
        EXPECT_TRUE(t->log().contains(c.line));
        EXPECT_EQ(got, std::vector<bool>{c.expected});
        EXPECT_GE(eventFrame, 0);
        EXPECT_EQ(handlerFrame, eventFrame + 1) << "not inside the package's event: in the next frame";
        waitForLoads();
    }
    ASSERT_EQ(runtime().records().size(), 3u);
    EXPECT_EQ(runtime().records()[1].outcome, "completed");
    EXPECT_EQ(runtime().records()[2].outcome, "skipped");
}

TEST_F(AdsFixture, SkipIsOfferedWhileTheRewardIsEarnedAndOnlyCloseOnceItIs) {
    auto& ads = boot();
    struct Case {
        double seconds;
        bool skipAtTheEnd;  // a countdown of 0 (headless runs) keeps both ways out for scripts
    } cases[] = {{2.0, false}, {0.0, true}};
    for (const auto& c : cases) {
        t->config().set("ads_reward_seconds_headless", c.seconds);
        waitForLoads();
        std::vector<bool> got;
        ASSERT_TRUE(ads.ShowRewardAd([&](bool r) { got.push_back(r); }, false));
        t->frame();
        if (c.seconds > 0) {
            EXPECT_NE(ad().skipButton(), nullptr) << "during the countdown";
            EXPECT_EQ(ad().closeButton(), nullptr) << "during the countdown";
        }
        t->runFrames(static_cast<int>(c.seconds * 60) + 2);
        ASSERT_TRUE(ad().countdownOver());
        EXPECT_EQ(ad().skipButton() != nullptr, c.skipAtTheEnd) << c.seconds;
        tap(ad().closeButton());
        t->runFrames(2);
        EXPECT_EQ(got, std::vector<bool>{true}) << c.seconds;
    }
}

TEST_F(AdsFixture, AFalseReturnStillReplacesTheHandler) {
    auto& ads = boot();
    waitForLoads();
    int first = 0, second = 0;
    ASSERT_TRUE(ads.ShowRewardAd([&](bool) { ++first; }, false));
    // While that ad is up no other is ready: the request fails but its handler takes over.
    EXPECT_FALSE(ads.ShowRewardAd([&](bool ok) { second += ok ? 1 : 100; }, false));
    t->frame();
    tap(ad().closeButton());
    t->frame();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    // The same for interstitials, and an empty handler is simply skipped.
    int interstitials = 0;
    waitForLoads();
    ASSERT_TRUE(ads.ShowInterstitialAd([&](bool) { ++interstitials; }));
    EXPECT_FALSE(ads.ShowInterstitialAd(nullptr));
    t->frame();
    tap(ad().closeButton());
    t->runFrames(2);
    EXPECT_EQ(interstitials, 0) << "the empty handler that replaced it";
    EXPECT_TRUE(t->log().contains("Interstitial ad has completed."));
}

TEST_F(AdsFixture, ReadinessWaitsForTheLoadAndFollowsTheFillRate) {
    t->config().set("ads_load_seconds", 2.0);
    auto& ads = boot();
    t->runFrames(110);
    int calls = 0;
    EXPECT_FALSE(ads.ShowInterstitialAd([&](bool) { ++calls; })) << "still loading";
    EXPECT_FALSE(runtime().bannerShown());
    t->runFrames(11);
    EXPECT_TRUE(runtime().isInterstitialReady());
    EXPECT_TRUE(runtime().isRewardedReady());
    EXPECT_TRUE(runtime().bannerShown()) << "the banner shows once loaded";
}

TEST_F(AdsFixture, AFillRateOfZeroNeverHasAnAdReady) {
    t->config().set("ads_fill_rate", 0.0);
    auto& ads = boot();
    int calls = 0;
    t->runFrames(600);
    EXPECT_FALSE(ads.ShowInterstitialAd([&](bool) { ++calls; }));
    EXPECT_FALSE(ads.ShowRewardAd([&](bool) { ++calls; }, true));
    EXPECT_FALSE(runtime().bannerShown());
    t->runFrames(60);
    EXPECT_EQ(calls, 0) << "no ad, no handler call";
    EXPECT_TRUE(runtime().records().empty());
}

TEST_F(AdsFixture, NetworksComeFromTheSettingAndTravelWithTheEvents) {
    t->config().set("ads_networks", "ironsource, NoSuchNetwork");
    auto& ads = boot();
    waitForLoads();
    EXPECT_TRUE(t->log().contains("Ads: setting ads_networks names no known network: \"NoSuchNetwork\""));
    ASSERT_TRUE(ads.ShowInterstitialAd(nullptr));
    EXPECT_EQ(ad().network(), sdk::ads::AdNetwork::IronSource);
    for (auto network : sdk::ads::allAdNetworks())
        EXPECT_EQ(Ads::AdManager::GetPopupDelayTime(network), 0.0f) << sdk::ads::adNetworkName(network);
}

TEST_F(AdsFixture, TheParentalGateDrawsTwoNumbersAndShowsTheAdAsWithout) {
    auto& ads = boot();
    waitForLoads();
    // What the engine's generator has drawn so far is unknown; compare the next draws instead.
    std::mt19937 copy = t->launchRandom("parental gate").generator();
    ASSERT_TRUE(ads.ShowRewardAd([](bool) {}, true));
    EXPECT_NE(runtime().currentAd(), nullptr) << "shown before ShowRewardAd returned";
    std::uniform_int_distribution<int> d(1, 8);
    d(copy);
    d(copy);
    EXPECT_EQ(t->launchRandom("parental gate").generator(), copy) << "two numbers from 1 to 8 were drawn";
}

TEST_F(AdsFixture, TheRewardFlagIsStoredAsOneAndSaved) {
    auto& ads = boot();
    struct Case {
        std::optional<int> stored;
        bool expected;
    } cases[] = {{std::nullopt, false}, {1, true}, {0, false}, {2, false}, {-1, false}};
    for (const auto& c : cases) {
        t->prefs().deleteKey(Ads::AdManager::kRewardKey);
        if (c.stored) t->prefs().setInt(Ads::AdManager::kRewardKey, *c.stored);
        EXPECT_EQ(ads.IsRewarded(), c.expected);
    }
    ads.IsRewarded(true);
    t->prefs().flush();  // the save is on the disk once the engine's writer has replaced the file
    engine::Prefs reread(t->log(), t->dataDir() / "prefs.json");
    reread.load();
    EXPECT_EQ(reread.getInt(Ads::AdManager::kRewardKey), 1) << "written and saved";
    ads.IsRewarded(false);
    EXPECT_FALSE(ads.IsRewarded());
}

TEST_F(AdsFixture, TimeAndSoundStandStillDuringAFullScreenAdAndComeBackAsTheyWere) {
    auto& ads = boot();
    waitForLoads();
    auto& speaker = t->createObject("Music").addComponent<engine::AudioSource>();
    speaker.setLoop(true);
    speaker.setClip(engine::AudioClip::fromSamples(*t, "music", std::vector<float>(8000 * 4, 0.1f), 1, 8000));
    speaker.play();
    t->mutableTime().timeScale = 0.5f;
    t->runFrames(30);
    const double gameTime = t->time().time;
    const float played = speaker.time();
    ASSERT_TRUE(ads.ShowInterstitialAd(nullptr));
    EXPECT_EQ(t->time().timeScale, 0.0f);
    EXPECT_TRUE(t->require<engine::Audio>().paused());
    t->runFrames(300);
    EXPECT_NEAR(t->time().time, gameTime, 1e-9) << "no game time passes";
    EXPECT_NEAR(speaker.time(), played, 1e-4f) << "the music holds its place";
    // The ad takes every touch: nothing of the game lies under any point of the screen.
    auto& input = t->require<engine::Input>();
    for (engine::Vec2 p : {engine::Vec2{10, 10}, engine::Vec2{540, 960}, engine::Vec2{1070, 1910}})
        EXPECT_NE(input.hitTest(p)->getComponentInParent<FullScreenAdView>(), nullptr);
    tap(ad().closeButton());
    EXPECT_EQ(t->time().timeScale, 0.5f);
    EXPECT_FALSE(t->require<engine::Audio>().paused());
    const float resumed = speaker.time();
    EXPECT_LT(resumed - played, 0.05f) << "at most the frames of the tap";
    t->runFrames(60);
    EXPECT_NEAR(speaker.time(), resumed + 1.0f, 1e-3f) << "and plays on from there";

    // Sound the game had paused itself stays paused after the ad.
    t->require<engine::Audio>().setPaused(true);
    waitForLoads();
    ASSERT_TRUE(ads.ShowInterstitialAd(nullptr));
    t->frame();
    tap(ad().closeButton());
    EXPECT_TRUE(t->require<engine::Audio>().paused());
}

TEST_F(AdsFixture, TheBannerIsABarAtTheBottomThatTakesItsTouches) {
    auto& ads = boot();
    waitForLoads();
    ASSERT_TRUE(runtime().bannerShown()) << "shown from the construction on";
    auto& input = t->require<engine::Input>();
    engine::GameObject* hit = input.hitTest({540, 75});
    ASSERT_NE(hit, nullptr);
    EXPECT_NE(hit->getComponentInParent<sdk::ads::BannerView>(), nullptr);
    EXPECT_EQ(input.hitTest({540, 151}), nullptr) << "150 pixels high";
    auto* bar = hit->getComponentInParent<sdk::ads::BannerView>();
    auto rect = bar->gameObject().findChild("Bar")->getComponent<engine::RectTransform>()->worldRect();
    EXPECT_NEAR(rect.width, 1080, 1e-3);
    EXPECT_NEAR(rect.height, 150, 1e-3);
    EXPECT_EQ(bar->gameObject().getComponent<engine::Canvas>()->sortingLayerName(), "PopUp");
    ads.HideBannerAd();
    EXPECT_FALSE(runtime().bannerShown());
    EXPECT_EQ(input.hitTest({540, 75}), nullptr);
    ads.ShowBannerAd();
    EXPECT_TRUE(runtime().bannerShown());
    ads.DestroyBannerAd();
    t->frame();
    EXPECT_FALSE(runtime().bannerShown());
    EXPECT_EQ(t->findObjectOfType<sdk::ads::BannerView>(true), nullptr);
    EXPECT_EQ(runtime().records()[0].outcome, "destroyed");
}

TEST_F(AdsFixture, AReplacedServiceNoLongerHearsThePackage) {
    auto& old = boot();
    waitForLoads();
    int oldCalls = 0, newCalls = 0;
    ASSERT_TRUE(old.ShowRewardAd([&](bool) { ++oldCalls; }, false));
    root->ResetAdManager();
    Ads::AdManager& fresh = *root->adManager();
    EXPECT_NE(&fresh, &old);
    EXPECT_EQ(root->gameObject().getComponents<sdk::ads::Advertising>().size(), 2u)
        << "each construction attaches another advertising component";
    fresh.handler = [&](bool completed) { newCalls += completed ? 1 : 100; };
    t->frame();
    tap(ad().closeButton());
    t->runFrames(2);
    EXPECT_EQ(oldCalls, 0);
    EXPECT_EQ(newCalls, 1);
    // A completion already on its way when the service is replaced goes nowhere.
    waitForLoads();
    ASSERT_TRUE(fresh.ShowRewardAd([&](bool) { ++newCalls; }, false));
    t->frame();
    tap(ad().closeButton());
    root->ResetAdManager();
    t->runFrames(2);
    EXPECT_EQ(newCalls, 1);
}

TEST_F(AdsFixture, TheIconIsPixelForPixelTheStraightDrawing) {
    // The drawing skips the work that cannot change a pixel; the picture must be exactly the one
    // that working out every sample and every bubble at every pixel gives.
    const sdk::ads::AdCreative apps[] = {
        {"Bubble Garden", "", "4.7", engine::Color::bytes(255, 94, 126), engine::Color::bytes(255, 171, 64)},
        {"Odd", "", "1.0", engine::Color(0.3f, 0.9f, 0.001f, 1), engine::Color(0.002f, 0.5f, 0.7f, 0.5f)}};
    for (const auto& app : apps) {
        SCOPED_TRACE(app.app);
        const auto& tex = *t->require<sdk::ads::AdIconCache>().icon(app)->texture;
        constexpr int n = 256;
        constexpr float radius = 58;
        const float bubbles[3][4] = {
            {0.78f, 0.24f, 0.17f, 0.35f}, {0.22f, 0.80f, 0.11f, 0.28f}, {0.76f, 0.80f, 0.06f, 0.45f}};
        ASSERT_EQ(tex.width(), n);
        const auto& s = tex.surface();
        int wrong = 0;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                engine::Color c = engine::Color::lerp(app.top, app.bottom, static_cast<float>(y) / (n - 1));
                for (const auto& b : bubbles) {
                    const float dx = static_cast<float>(x) / n - b[0], dy = static_cast<float>(y) / n - b[1];
                    const float a = std::clamp((b[2] - std::sqrt(dx * dx + dy * dy)) * n, 0.0f, 1.0f) * b[3];
                    c = engine::Color::lerp(c, engine::Color::white(), a);
                }
                int inside = 0;
                for (int sy = 0; sy < 4; ++sy)
                    for (int sx = 0; sx < 4; ++sx) {
                        const float fx = static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / 4;
                        const float fy = static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / 4;
                        const float ex = fx - std::clamp(fx, radius, n - radius);
                        const float ey = fy - std::clamp(fy, radius, n - radius);
                        if (ex * ex + ey * ey <= radius * radius) ++inside;
                    }
                const SDL_Color want = c.toSdl();
                const auto* p = static_cast<const std::uint8_t*>(s.pixels) + y * s.pitch + x * 4;
                const std::uint8_t alpha = static_cast<std::uint8_t>(inside * 255 / 16);
                if (p[0] != want.r || p[1] != want.g || p[2] != want.b || p[3] != alpha) ++wrong;
            }
        EXPECT_EQ(wrong, 0) << "pixels that differ from the straight drawing";
    }
}

TEST_F(AdsFixture, EachAppIconIsDrawnOnceAndSharedByEveryAdThatShowsIt) {
    boot();
    const sdk::ads::AdCreative first{"Alpha", "", "4.5", engine::Color::bytes(255, 0, 0),
                                     engine::Color::bytes(0, 0, 255)};
    const sdk::ads::AdCreative second{"Beta", "", "4.1", engine::Color::bytes(0, 255, 0),
                                      engine::Color::bytes(0, 0, 0)};
    auto& cache = t->require<sdk::ads::AdIconCache>();
    const int before = cache.drawn();
    auto iconOf = [](sdk::ads::BannerView& v) {
        engine::GameObject* icon = v.gameObject().findChild("Bar/Icon");
        return icon ? icon->getComponent<engine::Image>()->sprite() : nullptr;
    };
    using sdk::ads::BannerPosition;
    auto& a =
        sdk::ads::BannerView::open(runtime(), BannerPosition::Bottom, sdk::ads::AdNetwork::AdMob, first);
    auto& b = sdk::ads::BannerView::open(runtime(), BannerPosition::Top, sdk::ads::AdNetwork::Meta, first);
    auto& c = sdk::ads::BannerView::open(runtime(), BannerPosition::Top, sdk::ads::AdNetwork::Meta, second);
    ASSERT_NE(iconOf(a), nullptr);
    EXPECT_EQ(iconOf(a), iconOf(b)) << "the same app's icon is one picture";
    EXPECT_NE(iconOf(a), iconOf(c));
    EXPECT_EQ(cache.drawn() - before, 2) << "one drawing per app";
    // The shared picture is the app's own: its top row has the top colour, its corners are clear.
    const auto& tex = *iconOf(c)->texture;
    EXPECT_EQ(tex.getPixel(0, 0).a, 0.0f);
    const engine::Color mid = tex.getPixel(tex.width() / 2, 2);
    EXPECT_LT(mid.r, 0.1f);
    EXPECT_GT(mid.g, 0.9f);
}

// A language chosen while ads show is read at once by every label the ads draw of their own,
// those put together from parts ("4.7 ★ · FREE", "Ad by AdMob") included.
TEST_F(AdsFixture, TheAdsOwnLabelsSwitchLanguageWhileTheyShow) {
    t->config().set("ads_reward_seconds_headless", 30.0);  // the countdown pill shows
    auto& ads = boot();
    waitForLoads();
    ASSERT_TRUE(ads.ShowRewardAd([](bool) {}, false));
    t->runFrames(2);
    ASSERT_NE(runtime().currentAd(), nullptr);
    auto shown = [&](const char* path) -> std::string {
        engine::GameObject* o = t->find(path);
        if (!o || !o->getComponent<engine::Label>()) return "(no label at " + std::string(path) + ")";
        return o->getComponent<engine::Label>()->shownText();
    };
    struct Case {
        const char* path;
        const char* english;  // a part of the text in English
        const char* french;   // the same part in French
    };
    const Case cases[] = {
        {"Banner ad/Bar/Rating", "FREE", "GRATUIT"},
        {"Banner ad/Bar/Install/Text", "INSTALL", "INSTALLER"},
        {"Banner ad/Bar/AdBadge/Text", "Ad", "Pub"},
        {"rewarded ad/Network", "Ad by ", "Pub de "},
        {"rewarded ad/Card/Free", "Free \u00b7 Offers in-app purchases",
         "Gratuit \u00b7 Achats int\u00e9gr\u00e9s"},
        {"rewarded ad/Card/Install/Text", "INSTALL", "INSTALLER"},
        {"rewarded ad/Skip/Text", "Skip", "Passer"},
        {"rewarded ad/Countdown/Text", "Reward in", "R\u00e9compense dans"},
    };
    std::vector<std::string> before;
    for (const Case& c : cases) {
        before.push_back(shown(c.path));
        EXPECT_NE(before.back().find(c.english), std::string::npos) << c.path << ": " << before.back();
    }
    const std::string tagline = shown("rewarded ad/Card/Tagline");
    root->SetLanguage("French");
    t->frame();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string now = shown(cases[i].path);
        EXPECT_NE(now.find(cases[i].french), std::string::npos) << cases[i].path << ": " << now;
        EXPECT_NE(now, before[i]) << cases[i].path;
    }
    EXPECT_NE(shown("rewarded ad/Card/Tagline"), tagline) << "the advertised app's line stayed English";
    // And back: nothing keeps the first translation.
    root->SetLanguage("English");
    t->frame();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        if (std::string_view(cases[i].path) == "rewarded ad/Countdown/Text") continue;  // its seconds move on
        EXPECT_EQ(shown(cases[i].path), before[i]) << cases[i].path;
    }
    EXPECT_EQ(shown("rewarded ad/Card/Tagline"), tagline);
}

// In every language of the table the ads' "Ad" badges hold their word on one line, the banner's
// badge stays clear of the app's name, and the rewarded ad's countdown pill sits between the
// badge and the skip button.
TEST_F(AdsFixture, TheAdBadgesHoldTheirWordInEveryLanguage) {
    t->config().set("ads_reward_seconds_headless", 30.0);
    auto& ads = boot();
    waitForLoads();
    ASSERT_TRUE(ads.ShowRewardAd([](bool) {}, false));
    t->runFrames(2);
    auto rect = [&](const char* path) {
        engine::GameObject* o = t->find(path);
        EXPECT_NE(o, nullptr) << path;
        return o ? o->getComponent<engine::RectTransform>()->worldRect() : engine::ScreenRect{};
    };
    for (const std::string& language :
         Localization::CSV::LocalizationManager::Languages(*root->Resources->Localization)) {
        SCOPED_TRACE(language);
        root->SetLanguage(language);
        t->frame();
        for (const char* badge : {"Banner ad/Bar/AdBadge", "rewarded ad/AdBadge"}) {
            auto* text = t->find(std::string(badge) + "/Text")->getComponent<engine::Label>();
            EXPECT_LE(text->preferredSize().x, rect(badge).width) << badge << ": " << text->shownText();
            EXPECT_FALSE(text->wrap()) << badge;
        }
        EXPECT_LT(rect("Banner ad/Bar/AdBadge").x + rect("Banner ad/Bar/AdBadge").width,
                  rect("Banner ad/Bar/App").x);
        const auto badge = rect("rewarded ad/AdBadge"), pill = rect("rewarded ad/Countdown"),
                   skip = rect("rewarded ad/Skip");
        EXPECT_GT(pill.x, badge.x + badge.width);
        EXPECT_LT(pill.x + pill.width, skip.x);
        EXPECT_NEAR(rect("rewarded ad/Countdown/Text").width, pill.width, 1e-3);
    }
}
