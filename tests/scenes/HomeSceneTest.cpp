// The home screen booted for real: the privacy pop-up of a first launch and the launches after it,
// Play, the personalised-ads switch over "PA" with the ad service it replaces, and the settings
// panel's slide, music and sound switches.

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Label.h"
#include "engine/ui/Toggle.h"
#include "plugin/AdManager.h"
#include "plugin/PluginManager.h"
#include "plugin/TobrelPluginConfig.h"
#include "progress/GameManager.h"
#include "progress/SettingsController.h"
#include "scenes/MenuFixture.h"
#include "sdk/ads/AdRuntime.h"

using namespace tessaro;
using menutest::Menus;

namespace {

constexpr const char* kAgree = "PrivacyPolicy/PrivacyScreen/Card/I Agree Button";
constexpr const char* kSwitch = "PersonalizedAds/PersonalizedAdsScreen/Card/Row/Switch";

class Home : public Menus {
  protected:
    void openAccepted() {
        e->prefs().setInt("FirstOpen", 2);
        open("HomeScene");
    }
    TobrelPlugin::Ads::AdManager* ads() { return TobrelPlugin::PluginManager::Instance()->adManager(); }
    SettingsController& settings() { return component<SettingsController>("Settings"); }
    engine::Vec2 at(const char* name) { return object(name).transform().position().xy(); }
    int heard(const std::string& clip) {
        int n = 0;
        for (auto& r : e->require<engine::Audio>().played()) n += r.clip.find(clip) != std::string::npos;
        return n;
    }
};

}  // namespace

TEST_F(Home, FirstLaunchAsksForPrivacyUntilAcceptedAndTheNextLaunchEndsTheFirstRun) {
    open("HomeScene");
    EXPECT_EQ(e->activeSceneIndex(), 0);
    EXPECT_EQ(layer("PrivacyPolicy"), "PopUp");
    EXPECT_EQ(e->prefs().getInt("LastLevel"), 1) << "created at the first start";
    EXPECT_FALSE(e->prefs().hasKey("FirstOpen"));
    e->runSeconds(1.5);
    EXPECT_FALSE(e->require<sdk::ads::AdRuntime>().bannerShown()) << "no banner on the home screen";
    // The pop-up covers the screen: a finger cannot reach Play under it.
    std::string error;
    EXPECT_FALSE(e->require<engine::Input>().tapObject("Canvas/HomeScreen/Play Button", error));
    EXPECT_NE(error.find("covered"), std::string::npos) << error;

    ASSERT_TRUE(tap("PrivacyPolicy/PrivacyScreen/Card/Privacy Policy Button"));
    EXPECT_EQ(opened(), TobrelPlugin::TobrelPluginConfig::PRIVACY_POLICY_URL(e->config()));
    EXPECT_EQ(layer("PrivacyPolicy"), "PopUp") << "reading the policy is no answer";
    ASSERT_TRUE(tap(kAgree));
    EXPECT_EQ(layer("PrivacyPolicy"), "Hidden");
    EXPECT_EQ(e->prefs().getInt("FirstOpen"), 1);
    EXPECT_TRUE(HomeScreenHandler::FirstTime);

    // Play starts the level reached, level 1, with its two events.
    ASSERT_TRUE(tap("Canvas/HomeScreen/Play Button"));
    EXPECT_EQ(e->activeSceneName(), "PlayScene");
    EXPECT_EQ(LevelSelector::SELECTED_LEVEL, 1);
    EXPECT_EQ(events("Play Button Clicked"), std::vector<std::string>{""});
    EXPECT_EQ(events("Level Started"), std::vector<std::string>{"1"});

    // Back home in the same run: the first run goes on, no pop-up.
    open("HomeScene");
    EXPECT_EQ(e->prefs().getInt("FirstOpen"), 1);
    EXPECT_EQ(layer("PrivacyPolicy"), "Hidden");

    launch();
    open("HomeScene");
    EXPECT_EQ(e->prefs().getInt("FirstOpen"), 2);
    EXPECT_EQ(layer("PrivacyPolicy"), "Hidden");
    EXPECT_FALSE(HomeScreenHandler::FirstTime);
}

TEST_F(Home, PlayStartsTheStoredLevelAndAnUnplayableOneFallsBackToTheFirst) {
    struct Case {
        int stored, plays;
    };
    for (Case c : {Case{7, 7}, Case{60, 60}, Case{61, 1}, Case{-3, 1}}) {
        SCOPED_TRACE(c.stored);
        fresh();
        e->prefs().setInt("LastLevel", c.stored);
        openAccepted();
        ASSERT_TRUE(tap("Canvas/HomeScreen/Play Button"));
        EXPECT_EQ(LevelSelector::SELECTED_LEVEL, c.plays);
        EXPECT_EQ(events("Level Started"), std::vector<std::string>{std::to_string(c.plays)});
    }
}

TEST_F(Home, PersonalisedAdsSwitchStoresTheChoiceAndReplacesTheAdService) {
    struct Case {
        const char* name;
        int stored;  // -1: missing
        bool shownOn;
        bool turnedTo;
        int storedAfter;  // -1: missing
        bool replaced;
    };
    const Case cases[] = {
        {"missing, turned on", -1, true, true, 1, true}, {"missing, turned off", -1, true, false, -1, false},
        {"0, turned off", 0, false, false, 0, false},    {"0, turned on", 0, false, true, 1, true},
        {"1, turned off", 1, true, false, 0, true},      {"1, turned on again", 1, true, true, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        if (c.stored >= 0) e->prefs().setInt("PA", c.stored);
        openAccepted();
        ASSERT_TRUE(tap("Canvas/HomeScreen/Ads Button"));
        EXPECT_EQ(layer("PersonalizedAds"), "PopUp");
        auto& toggle = component<engine::Toggle>(kSwitch);
        EXPECT_EQ(toggle.isOn(), c.shownOn);
        EXPECT_TRUE(e->prefs().hasKey("PA") == (c.stored >= 0)) << "showing the switch stores nothing";

        auto* before = ads();
        e->log().clear();
        component<HomeScreenHandler>("Home Manager").TogglePersonalizedAdsSettings(c.turnedTo);
        e->frame();
        EXPECT_EQ(e->prefs().hasKey("PA") ? e->prefs().getInt("PA") : -1, c.storedAfter);
        EXPECT_EQ(ads() != before, c.replaced);
        EXPECT_EQ(e->log().contains(c.turnedTo ? "PA ads toggled!True" : "PA ads toggled!False"), c.replaced);
        e->runSeconds(1.5);
        EXPECT_FALSE(e->require<sdk::ads::AdRuntime>().bannerShown()) << "the banner stays hidden";

        ASSERT_TRUE(tap("PersonalizedAds/PersonalizedAdsScreen/Card/Done Button"));
        EXPECT_EQ(layer("PersonalizedAds"), "Hidden");
    }
}

TEST_F(Home, TheSwitchTappedByAFingerTurnsPersonalisedAdsOff) {
    openAccepted();
    ASSERT_TRUE(tap("Canvas/HomeScreen/Ads Button"));
    auto* before = ads();
    ASSERT_TRUE(tap(kSwitch));
    EXPECT_FALSE(component<engine::Toggle>(kSwitch).isOn());
    // "PA" missing reads as 0, so turning it off from the first showing changes nothing.
    EXPECT_FALSE(e->prefs().hasKey("PA"));
    EXPECT_EQ(ads(), before);
    ASSERT_TRUE(tap(kSwitch));
    EXPECT_EQ(e->prefs().getInt("PA"), 1);
    EXPECT_NE(ads(), before);
    ASSERT_TRUE(tap(kSwitch));
    EXPECT_EQ(e->prefs().getInt("PA"), 0);
}

TEST_F(Home, SettingsSlideOutAndBackAndASecondPressDuringTheSlideIsIgnored) {
    openAccepted();
    EXPECT_EQ(e->prefs().getString("MusicPref"), "On");
    EXPECT_EQ(e->prefs().getString("SfxPref"), "On");
    const engine::Vec2 rest = at("Music Button");
    const engine::Vec2 pressAt =
        engine::Camera::main(*e)->worldToScreen(object("Settings Button").transform().position()).xy();
    ASSERT_TRUE(tap("Settings Button"));
    EXPECT_FALSE(settings().buttonClosed);
    EXPECT_EQ(settings().originalPos, rest);

    // Halfway through the slide the buttons are dead: the press changes nothing.
    e->runSeconds(0.25);
    const float musicY = at("Music Button").y;
    EXPECT_LT(musicY, rest.y);
    e->require<engine::Input>().injectTap(pressAt);
    e->runSeconds(0.1);
    EXPECT_FALSE(settings().buttonClosed);
    EXPECT_LT(at("Music Button").y, musicY) << "still sliding out";

    e->runSeconds(0.4);
    // Each slides by a multiple of its own sprite's height: 1.3 for music, 2.4 for sound.
    auto height = [&](const char* name) {
        return object(name).getComponent<engine::SpriteRenderer>()->sprite()->worldSize().y;
    };
    ASSERT_GT(height("Music Button"), 0.5f);
    EXPECT_NEAR(at("Music Button").y, rest.y - 1.3f * height("Music Button"), 1e-3f);
    EXPECT_NEAR(at("Sound Button").y, rest.y - 2.4f * height("Sound Button"), 1e-3f);
    EXPECT_EQ(at("Sound Button").x, rest.x);
    ASSERT_TRUE(tap("Settings Button"));
    EXPECT_TRUE(settings().buttonClosed);
    e->runSeconds(0.7);
    EXPECT_EQ(at("Music Button"), rest);
    EXPECT_EQ(at("Sound Button"), rest);
}

TEST_F(Home, TheGameManagersSettingsPressFiresCloseFirstThenOpenInTurn) {
    openAccepted();
    auto& game = component<GameManager>("Home Manager");
    auto* animator = object("Settings Button").getComponent<engine::Animator>();
    ASSERT_NE(animator, nullptr);
    for (const char* fired : {"Close", "Open", "Close", "Open"}) {
        SCOPED_TRACE(fired);
        game.SettingsClicked();
        EXPECT_TRUE(animator->isTriggerSet(fired));
        e->frame();
        EXPECT_EQ(animator->currentState(), fired);
    }
}

TEST_F(Home, MusicOffThenOnRestartsFromTheBeginningWithoutAFade) {
    openAccepted();
    e->runSeconds(3);  // the fade-in is over
    engine::AudioSource& music = *AudioHandler::bgAudioSource;
    ASSERT_TRUE(music.isPlaying());
    EXPECT_FLOAT_EQ(music.volume(), 1);
    ASSERT_TRUE(tap("Settings Button"));
    e->runSeconds(0.7);

    ASSERT_TRUE(tap("Music Button"));
    EXPECT_EQ(e->prefs().getString("MusicPref"), "Off");
    EXPECT_FALSE(music.isPlaying());
    EXPECT_TRUE(music.mute());
    e->runSeconds(1);
    ASSERT_TRUE(tap("Music Button"));
    EXPECT_EQ(e->prefs().getString("MusicPref"), "On");
    EXPECT_TRUE(music.isPlaying());
    EXPECT_FALSE(music.mute());
    EXPECT_LT(music.time(), 0.1f) << "from the beginning";
    EXPECT_FLOAT_EQ(music.volume(), 1) << "no fade";

    // A later home screen with the music off stops it at once.
    ASSERT_TRUE(tap("Music Button"));
    open("HomeScene");
    EXPECT_FALSE(AudioHandler::bgAudioSource->isPlaying());
}

TEST_F(Home, SoundOffSilencesItsOwnClickAndSoundOnIsHeard) {
    openAccepted();
    ASSERT_TRUE(tap("Settings Button"));
    e->runSeconds(0.7);
    auto& audio = e->require<engine::Audio>();
    audio.clearPlayed();
    ASSERT_TRUE(tap("Sound Button"));
    EXPECT_EQ(e->prefs().getString("SfxPref"), "Off");
    EXPECT_EQ(heard("Select"), 0);
    ASSERT_TRUE(tap("Sound Button"));
    EXPECT_EQ(e->prefs().getString("SfxPref"), "On");
    EXPECT_EQ(heard("Select"), 1);
}

TEST_F(Home, ShopAndLevelsOpenTheirScreensAndRateOpensTheStorePage) {
    openAccepted();
    ASSERT_TRUE(tap("Canvas/HomeScreen/Shop Button"));
    EXPECT_EQ(e->activeSceneName(), "ShopScene");
    EXPECT_EQ(events("Shop Opened").size(), 1u);
    open("HomeScene");
    ASSERT_TRUE(tap("Canvas/HomeScreen/Levels Button"));
    EXPECT_EQ(e->activeSceneName(), "LevelScene");
    open("HomeScene");
    ASSERT_TRUE(tap("Canvas/HomeScreen/Rate Button"));
    EXPECT_EQ(events("Rate Us Clicked").size(), 1u);
    EXPECT_EQ(opened(),
              std::string(GameManager::kStoreDeepLink) + e->require<engine::Platform>().packageIdentifier());
}

// The note reads on one line in every language of the table, the longest included.
TEST_F(Home, TheLinkNoteFitsOnOneLineInEveryLanguage) {
    for (const char* language :
         {"English", "French", "German", "Spanish", "Portuguese", "Italian", "Dutch", "Japanese", "Korean"}) {
        SCOPED_TRACE(language);
        launch();
        e->config().set("system_language", language);
        e->config().set("url_opener", (dir.path() / "no-such-opener").string());
        openAccepted();
        ASSERT_TRUE(tap("Canvas/HomeScreen/Rate Button"));
        auto* text = e->find("Link Note/Card/Text");
        ASSERT_NE(text, nullptr);
        auto* label = text->getComponent<engine::Label>();
        EXPECT_FALSE(label->text().empty());
        EXPECT_LE(label->preferredSize().x, label->rectTransform().rect().width) << label->text();
    }
}

// With no program to open links, the buttons that open one say so on screen, and the note goes.
TEST_F(Home, ALinkThatCannotBeOpenedSaysSoOnScreen) {
    e->config().set("url_opener", (dir.path() / "no-such-opener").string());
    const char* rate = "Canvas/HomeScreen/Rate Button";
    openAccepted();
    EXPECT_EQ(e->find("Link Note/Card"), nullptr) << "nothing before a failure";
    TobrelPlugin::PluginManager::Instance()->SetLanguage("French");
    ASSERT_TRUE(tap(rate));
    engine::GameObject* card = e->find("Link Note/Card");
    ASSERT_NE(card, nullptr);
    auto* text = e->find("Link Note/Card/Text");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getComponent<engine::Label>()->shownText(), "Impossible d'ouvrir le lien");
    // The note takes no press: whatever is under it still does.
    engine::GameObject* under = e->require<engine::Input>().hitTest({540, 390});
    EXPECT_NE(under, card);
    EXPECT_NE(under, text);
    e->runSeconds(3);
    EXPECT_EQ(e->find("Link Note/Card"), nullptr) << "gone after a moment";
    // It survives a scene load and shows again for the next failure, in each language chosen
    // since (not in the one it first showed in).
    for (auto [language, shown] : {std::pair{"German", "Der Link lie\u00df sich nicht \u00f6ffnen"},
                                   std::pair{"English", "Could not open the link"}}) {
        TobrelPlugin::PluginManager::Instance()->SetLanguage(language);
        e->runSeconds(3);
        open("HomeScene");
        ASSERT_TRUE(tap(rate));
        EXPECT_NE(e->find("Link Note/Card"), nullptr);
        EXPECT_EQ(text->getComponent<engine::Label>()->shownText(), shown);
    }
}

// An opener that starts and then fails (xdg-open with no browser to hand the link to) brings the
// note too, a few frames later.
TEST_F(Home, AnOpenerThatFailsAfterStartingSaysSoOnScreen) {
    const std::filesystem::path failing = dir.path() / "failing-opener.sh";
    ASSERT_TRUE(engine::writeFileAtomically(failing, "#!/bin/sh\nsleep 0.2\nexit 3\n"));
    ::chmod(failing.c_str(), 0755);
    e->config().set("url_opener", failing.string());
    openAccepted();
    ASSERT_TRUE(tap("Canvas/HomeScreen/Rate Button"));
    EXPECT_EQ(e->find("Link Note/Card"), nullptr) << "the opener has not ended yet";
    const auto started = std::chrono::steady_clock::now();
    while (!e->find("Link Note/Card") &&
           std::chrono::steady_clock::now() - started < std::chrono::seconds(5)) {
        e->frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_NE(e->find("Link Note/Card"), nullptr);
    EXPECT_EQ(e->find("Link Note/Card/Text")->getComponent<engine::Label>()->text(),
              "Could not open the link");
}
