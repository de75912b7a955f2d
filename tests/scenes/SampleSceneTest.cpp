// The plugin sample scene and the demo bundle's downloaded scene, booted for real headless: their
// controls stay clear of the bottom banner, and the sample's ad and Back buttons do what they say.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "MenuFixture.h"
#include "engine/bundle/DataScene.h"
#include "engine/bundle/SceneDescription.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "plugin/PluginManager.h"
#include "plugin/PluginSample.h"
#include "sdk/ads/AdRuntime.h"
#include "sdk/ads/FullScreenAdView.h"

namespace {

using sdk::ads::AdRuntime;

class SampleScene : public menutest::Menus {
  protected:
    /// The demo bundle's scene, built from its description in the source tree (its pictures left
    /// out: only the places matter here).
    void registerDemoScene() {
        std::string text, error;
        ASSERT_TRUE(engine::readFile(
            std::string(TESSARO_SOURCE_DIR) + "/tools/bundle/demo/demo-scene/scenes/BundleDemoScene.json",
            text));
        auto description = engine::SceneDescription::parse(text, &error);
        ASSERT_TRUE(description) << error;
        demo_ = std::move(*description);
        e->scenes().add(demo_.name, -1, [this](engine::Engine& engine) {
            engine::buildDataScene(engine, demo_, [](std::string_view) { return nullptr; });
        });
    }
    /// The active buttons of the scene's own canvas, with their rectangles on screen.
    std::vector<std::pair<std::string, engine::ScreenRect>> sceneButtons() {
        std::vector<std::pair<std::string, engine::ScreenRect>> out;
        for (auto* b : e->findObjectsOfType<engine::Button>()) {
            engine::GameObject& o = b->gameObject();
            if (o.root().name() != "Canvas") continue;
            if (auto* rt = o.getComponent<engine::RectTransform>())
                out.emplace_back(o.name(), rt->worldRect());
        }
        return out;
    }
    std::string outcome() { return component<engine::Label>("Canvas/Result/Outcome").text(); }
    AdRuntime& ads() { return e->require<AdRuntime>(); }

    engine::SceneDescription demo_;
};

TEST_F(SampleScene, EveryControlStaysAboveTheBannersBand) {
    registerDemoScene();
    struct Case {
        const char* scene;
        size_t fewestButtons;
    };
    for (Case c : {Case{"PluginSampleScene", 19}, Case{"BundleDemoScene", 2}}) {
        SCOPED_TRACE(c.scene);
        open(c.scene);
        e->runSeconds(1.5);
        const auto buttons = sceneButtons();
        EXPECT_GE(buttons.size(), c.fewestButtons);
        for (const auto& [name, r] : buttons) {
            EXPECT_GE(r.y, AdRuntime::kBannerHeight) << name << " reaches into the banner";
            EXPECT_LE(r.y + r.height, 1920) << name << " reaches off the top";
        }
        if (std::string(c.scene) == "PluginSampleScene") {
            EXPECT_TRUE(ads().bannerShown());
            const auto card = object("Canvas/Result").getComponent<engine::RectTransform>()->worldRect();
            EXPECT_GE(card.y, AdRuntime::kBannerHeight) << "the outcome card reaches into the banner";
        }
    }
}

TEST_F(SampleScene, AdButtonsReportTheirOutcomesOnScreenAndInTheLog) {
    struct Case {
        const char* name;
        double fillRate;
        const char* button;
        const char* close;  // the full-screen ad's button tapped, if one shows
        const char* want;
    };
    for (Case c : {
             Case{"banner hidden", 1, "BannerAdButton", nullptr, "Banner Ad \u2192 hidden"},
             Case{"interstitial closed", 1, "InterstitialAdButton", "close",
                  "Interstitial Ad \u2192 handler(true)"},
             Case{"rewarded watched", 1, "RewardedAdButton", "close", "Rewarded Ad \u2192 handler(true)"},
             Case{"rewarded skipped", 1, "RewardedAdButton", "skip", "Rewarded Ad \u2192 handler(false)"},
             Case{"no interstitial", 0, "InterstitialAdButton", nullptr, "Interstitial Ad \u2192 none ready"},
             Case{"no rewarded", 0, "RewardedAdButton", nullptr, "Rewarded Ad \u2192 none ready"},
         }) {
        SCOPED_TRACE(c.name);
        launch();
        e->config().set("ads_fill_rate", c.fillRate);
        open("PluginSampleScene");
        e->runSeconds(1.5);
        ASSERT_TRUE(tap(c.button));
        if (c.close) {
            auto* ad = ads().currentAd();
            ASSERT_NE(ad, nullptr) << "no full-screen ad";
            std::string error;
            engine::GameObject* button =
                std::string(c.close) == "skip" ? ad->skipButton() : ad->closeButton();
            ASSERT_NE(button, nullptr) << c.close;
            ASSERT_TRUE(e->require<engine::Input>().tapObject(*button, error)) << error;
            e->runSeconds(0.5);
            EXPECT_EQ(ads().currentAd(), nullptr);
        }
        EXPECT_EQ(outcome(), c.want);
        std::string line = c.want;
        line.replace(line.find(" \u2192 "), std::string(" \u2192 ").size(), ": ");
        EXPECT_TRUE(e->log().contains("PluginSample: " + line)) << line;
    }
}

TEST_F(SampleScene, TheBannerButtonHidesTheBannerAndBringsItBack) {
    open("PluginSampleScene");
    e->runSeconds(1.5);
    ASSERT_TRUE(ads().bannerShown());
    ASSERT_TRUE(tap("BannerAdButton"));
    EXPECT_FALSE(ads().bannerShown());
    ASSERT_TRUE(tap("BannerAdButton"));
    EXPECT_TRUE(ads().bannerShown());
    EXPECT_EQ(outcome(), "Banner Ad \u2192 shown");
}

TEST_F(SampleScene, BackOpensTheHomeScreen) {
    open("PluginSampleScene");
    ASSERT_TRUE(tap("BackButton"));
    e->frame();
    EXPECT_EQ(e->activeSceneName(), "HomeScene");
}

}  // namespace

namespace {
// The outcomes on screen speak the player's language, also those reported before the language was
// chosen; the log keeps the English line. Values inside an outcome (an address) stay as they are.
TEST_F(SampleScene, OutcomesOnScreenFollowTheChosenLanguage) {
    e->config().set("ads_fill_rate", 0.0);
    open("PluginSampleScene");
    ASSERT_TRUE(tap("InterstitialAdButton"));
    ASSERT_TRUE(tap("EmailButton"));
    const std::string to = outcome().substr(outcome().rfind(' ') + 1);
    EXPECT_EQ(outcome(), "E-mail \u2192 handed to the mail app for " + to);
    TobrelPlugin::PluginManager::Instance()->SetLanguage("French");
    e->frame();
    EXPECT_EQ(outcome(), "E-mail \u2192 confi\u00e9 \u00e0 l'app de mail pour " + to);
    const std::string history = component<engine::Label>("Canvas/Result/History").text();
    EXPECT_NE(history.find("Pub plein \u00e9cran \u2192 aucune pr\u00eate"), std::string::npos) << history;
    EXPECT_NE(history.find("Plugin \u2192 pr\u00eat, version"), std::string::npos) << history;
    EXPECT_TRUE(e->log().contains("PluginSample: E-mail: handed to the mail app for " + to));
    EXPECT_TRUE(e->log().contains("PluginSample: Interstitial Ad: none ready"));
    // The alert's answer comes back as the button's English label; on screen it reads as tapped.
    ASSERT_TRUE(tap("AlertButton"));
    std::string error;
    ASSERT_TRUE(e->require<engine::Input>().tapObject("NativeDialog/Card/Yes", error)) << error;
    // The native plugin answers from its own thread: wait for it by the clock.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!e->log().contains("PluginSample: Native Alert:") && std::chrono::steady_clock::now() < until) {
        e->frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(outcome(), "Alerte native \u2192 \u00ab Oui \u00bb touch\u00e9");
    EXPECT_TRUE(e->log().contains("PluginSample: Native Alert: tapped \"Yes\""));
    // A value with braces of its own is shown as it is.
    auto* sample = e->findObjectOfType<TobrelPlugin::PluginSample>();
    ASSERT_NE(sample, nullptr);
    sample->Report("Web View", "showing {0}", {"http://127.0.0.1/{1}{0}"});
    EXPECT_EQ(outcome(), "Vue web \u2192 affiche http://127.0.0.1/{1}{0}");
}

// The history's lines fit the card in every language, a wide script's too: a line too long ends
// with an ellipsis within the card instead of running past its edge.
TEST_F(SampleScene, TheHistoryLinesFitTheCardInEveryLanguage) {
    for (const char* language : {"English", "French", "Japanese", "Korean"}) {
        SCOPED_TRACE(language);
        launch();
        e->config().set("system_language", language);
        e->config().set("ads_fill_rate", 0.0);
        open("PluginSampleScene");
        for (const char* button : {"EmailButton", "InterstitialAdButton", "AnalyticsButton", "EmailButton"})
            ASSERT_TRUE(tap(button));
        auto& history = component<engine::Label>("Canvas/Result/History");
        const std::string text = history.text();
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << text;
        EXPECT_NE(text.find("\u2026"), std::string::npos) << "the plugin's long first line is cut: " << text;
        std::size_t start = 0;
        while (start <= text.size()) {
            const std::size_t end = std::min(text.find('\n', start), text.size());
            const std::string line = text.substr(start, end - start);
            history.setText(line);
            EXPECT_LE(history.preferredSize().x, history.rectTransform().rect().width) << line;
            start = end + 1;
        }
    }
}

}  // namespace
