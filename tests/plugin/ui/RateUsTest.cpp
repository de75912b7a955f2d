// The two rate dialogs cloned from the real templates and driven by real taps: the choices of the
// two-button dialog with their events, the labels in the device's language and without a table,
// star taps and Submit outcomes (the store page opened through the system's opener), the feedback
// button with and without internet, the background, the entry animation and its easing.
#include <algorithm>
#include <cmath>
#include <vector>

#include "DialogFixture.h"
#include "plugin/PluginResources.h"
#include "plugin/TobrelPluginConfig.h"
#include "plugin/ui/RateUs.h"
#include "plugin/ui/RateUsDialog.h"

using namespace TobrelPlugin;
using nlohmann::json;
using UI::Feedback::RateUs;
using UI::RateUs::RateUsDialog;

namespace {

constexpr const char* kStars = "RateUsStar(Clone)";

struct RateUsFixture : dialog_test::DialogFixture {
    std::vector<bool> answers;
    std::function<void(bool)> record() {
        return [this](bool v) { answers.push_back(v); };
    }
    RateUs* starDialog() {
        engine::GameObject* o = t->find(kStars);
        return o ? o->getComponent<RateUs>() : nullptr;
    }
    std::string labelOf(const std::string& path) {
        engine::GameObject* o = t->find(path);
        auto* l = o ? o->getComponentInChildren<engine::Label>() : nullptr;
        return l ? l->text() : "<none>";
    }
    void tapStar(int index) { tap(std::string(kStars) + "/Panel/Stars/Star" + std::to_string(index + 1)); }
};

}  // namespace

TEST_F(RateUsFixture, TheTwoButtonDialogReportsTheChoiceAndSendsItsEvent) {
    struct Case {
        const char* button;
        bool requestNative;  // has no effect: the in-game dialog opens either way
        bool answer;
        const char* feedback;
    } cases[] = {{"RateNowButton", false, true, "Rate Now"},
                 {"LaterButton", true, false, "Later"},
                 {"RateNowButton", true, true, "Rate Now"}};
    for (const auto& c : cases) {
        answers.clear();
        ui().ShowRateUsDialog(record(), c.requestNative);
        t->frame();
        engine::GameObject* clone = t->find("RateUsDialog(Clone)");
        ASSERT_NE(clone, nullptr) << c.button;
        EXPECT_EQ(clone->parent(), nullptr);
        EXPECT_NE(clone->sceneId(), engine::Engine::kSurvivorScene) << "the clone belongs to the scene";
        tap("RateUsDialog(Clone)/Panel/" + std::string(c.button));  // during the entry animation
        EXPECT_EQ(answers, std::vector<bool>{c.answer}) << c.button;
        EXPECT_FALSE(exists("RateUsDialog(Clone)")) << c.button;
        const json sent = events("Rate_Us");
        ASSERT_EQ(sent.size(), &c - cases + 1u);
        EXPECT_EQ(sent.back(), (json{{"name", "Rate_Us"}, {"parameters", {{"feedback", c.feedback}}}}));
    }
    EXPECT_TRUE(openedNothing()) << "the handler decides what a rating does";
    // The template itself stays inactive under the root.
    EXPECT_FALSE(root->Resources->RateUsDialog->activeSelf());
}

TEST_F(RateUsFixture, LabelsComeFromTheTableInTheDeviceLanguageOrFromTheDefaults) {
    testing_support::TempDir bare;
    const auto noTable = testing_support::assetsWithOwnLevelFile(bare.path());
    struct Case {
        const char* language;
        bool withTable;
        const char* rateNow;
        const char* later;
        const char* title;
        const char* instruction;
        const char* feedback;
        const char* submit;
    } cases[] = {
        {"English", true, "OK", "Later", "Enjoying Tessaro?", "Tap a star to rate it on the store.",
         "FEEDBACK", "OK"},
        {"French", true, "OK", "Plus tard", "Vous aimez Tessaro?",
         "Touchez une étoile pour noter le jeu sur le store.", "AVIS", "OK"},
        {"German", true, "OK", "Später", "Gefällt dir Tessaro?",
         "Tippe auf einen Stern, um das Spiel im Store zu bewerten.", "FEEDBACK", "OK"},
        {"Japanese", true, "OK", "あとで", "Tessaroを楽しんでいますか？",
         "星をタップしてストアで評価してね。", "ご意見", "OK"},
        {"Klingon", true, "OK", "Later", "Enjoying Tessaro?", "Tap a star to rate it on the store.",
         "FEEDBACK", "OK"},
        {"French", false, "Ok", "Later", "Enjoying Tessaro?", "Tap a star to rate it on the store.",
         "FEEDBACK", "OK"},
    };
    for (const auto& c : cases) {
        boot(c.language == std::string("Klingon") ? "Unknown" : c.language, c.withTable ? "" : noTable);
        ui().ShowRateUsDialog(record(), false);
        ui().ShowRateUsWithFeedback(record());
        t->frame();
        const std::string what = std::string(c.language) + (c.withTable ? "" : " without a table");
        EXPECT_EQ(labelOf("RateUsDialog(Clone)/Panel/RateNowButton"), c.rateNow) << what;
        EXPECT_EQ(labelOf("RateUsDialog(Clone)/Panel/LaterButton"), c.later) << what;
        EXPECT_EQ(labelOf(std::string(kStars) + "/Panel/Title"), c.title) << what;
        EXPECT_EQ(labelOf(std::string(kStars) + "/Panel/TapText"), c.instruction) << what;
        EXPECT_EQ(labelOf(std::string(kStars) + "/Panel/FeedbackButton"), c.feedback) << what;
        EXPECT_EQ(labelOf(std::string(kStars) + "/Panel/SubmitButton"), c.submit) << what;
    }
}

TEST_F(RateUsFixture, StarTapsRateUpToTheTappedStarAndSubmitSendsFourOrMoreToTheStore) {
    struct Case {
        std::vector<int> taps;
        int rated;
        bool answer;  // false: fewer than four stars, nothing opened
    } cases[] = {
        {{2}, 3, false}, {{4, 1}, 2, false},   {{3}, 4, true},
        {{4}, 5, true},  {{0, 4, 3}, 4, true}, {{0}, 1, false},
    };
    const std::string store = TobrelPluginConfig::APP_STORE_URL(t->config());
    for (const auto& c : cases) {
        answers.clear();
        forgetOpened();
        ui().ShowRateUsWithFeedback(record());
        t->frame();
        RateUs* dialog = starDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_FALSE(dialog->submit->interactable()) << "buttons wait for the first star";
        for (int i : c.taps) tapStar(i);
        const std::string what = "rated " + std::to_string(c.rated);
        EXPECT_EQ(dialog->starsGiven, c.rated) << what;
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(dialog->stars[i]->sprite(), i < c.rated ? dialog->ratedStar : dialog->hollowStar)
                << what << ", star " << i;
        EXPECT_TRUE(dialog->feedback->interactable() && dialog->submit->interactable()) << what;
        EXPECT_EQ(dialog->submitText->color(), dialog->enabledColor);
        EXPECT_EQ(dialog->feedbackText->color(), dialog->enabledColor);

        tap(std::string(kStars) + "/Panel/SubmitButton");
        EXPECT_EQ(answers, std::vector<bool>{c.answer}) << what;
        EXPECT_FALSE(exists(kStars)) << what;
        EXPECT_TRUE(t->log().contains("submit called starsGiven = " + std::to_string(c.rated)));
        if (c.answer)
            EXPECT_EQ(opened(), store + "\n") << what;
        else
            EXPECT_TRUE(openedNothing()) << what;
    }
    EXPECT_EQ(store, "https://play.google.com/store/apps/details?id=com.tobrel.tessaro");
}

TEST_F(RateUsFixture, StarsOutOfRangeChangeNothingAndAnUnratedSubmitReportsFalse) {
    ui().ShowRateUsWithFeedback(record());
    t->frame();
    RateUs* dialog = starDialog();
    ASSERT_NE(dialog, nullptr);
    for (int index : {5, 6, -1}) dialog->Star(index);
    EXPECT_EQ(dialog->starsGiven, 0);
    EXPECT_FALSE(dialog->alreadyEnabled);
    EXPECT_FALSE(dialog->submit->interactable());
    // The template keeps Submit disabled: a tap does nothing.
    tap(std::string(kStars) + "/Panel/SubmitButton");
    EXPECT_TRUE(exists(kStars));
    EXPECT_TRUE(answers.empty());
    // Were it enabled, an unrated Submit reports false and opens nothing.
    dialog->submit->setInteractable(true);
    tap(std::string(kStars) + "/Panel/SubmitButton");
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_TRUE(t->log().contains("submit called starsGiven = 0"));
    EXPECT_TRUE(openedNothing());
}

TEST_F(RateUsFixture, FeedbackOpensTheFormOnlyWithInternetAndAlwaysReportsFalse) {
    for (bool online : {true, false}) {
        answers.clear();
        t->config().set("network", online ? "on" : "off");
        ui().ShowRateUsWithFeedback(record());
        t->frame();
        tapStar(1);
        tap(std::string(kStars) + "/Panel/FeedbackButton");
        EXPECT_EQ(answers, std::vector<bool>{false});
        EXPECT_FALSE(exists(kStars));
        EXPECT_EQ(exists("Feedback(Clone)"), online);
        EXPECT_TRUE(t->log().contains("feedback called"));
        if (engine::GameObject* form = t->find("Feedback(Clone)")) t->destroy(*form);
        t->frame();
    }
    EXPECT_TRUE(openedNothing());
}

TEST_F(RateUsFixture, TheBackgroundAndTheCloseKeyCloseWithoutAnAnswer) {
    auto& input = t->require<engine::Input>();
    for (bool background : {true, false}) {
        ui().ShowRateUsWithFeedback(record());
        t->frame();
        tapStar(4);
        if (background) {
            input.injectTap({540, 120});  // beside the card, near the bottom of the screen
            t->runFrames(3);
        } else {
            tap(std::string(kStars) + "/Panel/CloseButton");
        }
        EXPECT_FALSE(exists(kStars)) << background;
        EXPECT_TRUE(answers.empty()) << background;
    }
    EXPECT_TRUE(t->log().contains("background called"));
    // A tap on the card itself closes nothing.
    ui().ShowRateUsWithFeedback(record());
    t->frame();
    const auto title = t->find(std::string(kStars) + "/Panel/Title")->getComponent<engine::RectTransform>();
    input.injectTap(engine::rectCenter(title->worldRect()));
    t->runFrames(3);
    EXPECT_TRUE(exists(kStars));
}

TEST(RateUsEasing, TheEntryCurveStartsAtStartEndsAtEndAndOvershootsOnce) {
    EXPECT_EQ(RateUsDialog::EaseOutElastic(0.5f, 1, 0), 0.5f);
    EXPECT_EQ(RateUsDialog::EaseOutElastic(0.5f, 1, 1), 1.0f);
    float peak = 0, peakAt = 0;
    for (int i = 1; i < 1000; ++i) {
        const float v = RateUsDialog::EaseOutElastic(0.5f, 1, i / 1000.0f);
        if (v > peak) peak = v, peakAt = i / 1000.0f;
    }
    EXPECT_NEAR(peak, 1.19f, 0.01f);
    EXPECT_NEAR(peakAt, 0.14f, 0.01f);
    // It differs from a curve that ends early: just before the end it is still moving.
    EXPECT_NE(RateUsDialog::EaseOutElastic(0.5f, 1, 0.98f), 1.0f);
    EXPECT_NEAR(RateUsDialog::EaseOutElastic(0.5f, 1, 0.98f), 1.0f, 0.001f);
    EXPECT_EQ(RateUsDialog::EaseOutElastic(2, 4, 0), 2.0f);
}

TEST_F(RateUsFixture, ThePanelSpringsFromHalfSizeToFullSizeInAboutFiftyFrames) {
    ui().ShowRateUsDialog(record(), false);
    engine::GameObject* panel = t->find("RateUsDialog(Clone)/Panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_FLOAT_EQ(panel->transform().localScale().x, 0.5f) << "small from the first picture";
    int frames = 0;
    float largest = 0;
    while (panel->transform().localScale().x != 1.0f && frames < 200) {
        t->frame();
        ++frames;
        largest = std::max(largest, panel->transform().localScale().x);
    }
    EXPECT_GE(frames, 49);
    EXPECT_LE(frames, 52);
    EXPECT_GT(largest, 1.15f);
    const auto s = panel->transform().localScale();
    EXPECT_EQ(s.y, 1.0f);
    EXPECT_EQ(s.z, 1.0f);
}

TEST_F(RateUsFixture, AMissingTemplateIsLoggedAndAnswersNothing) {
    root->Resources->RateUsDialog = {};
    root->Resources->RateUsStar = {};
    ui().ShowRateUsDialog(record(), false);
    ui().ShowRateUsWithFeedback(record());
    t->frame();
    EXPECT_TRUE(t->log().contains("The plugin root holds no RateUsDialog template"));
    EXPECT_TRUE(t->log().contains("The plugin root holds no RateUsStar template"));
    EXPECT_TRUE(answers.empty());
}
