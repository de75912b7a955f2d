// The dialogs' own texts (titles, messages, the form's hint and send button) in the device's
// language from the shipped table, the templates' English texts without a table, and an opener's
// message on the gate winning over the table's.
#include "DialogFixture.h"
#include "plugin/PluginResources.h"
#include "plugin/ui/ParentalGate.h"

using namespace TobrelPlugin;

namespace {

struct DialogTextsFixture : dialog_test::DialogFixture {
    std::string text(const std::string& path) {
        engine::GameObject* o = t->find(path);
        auto* l = o ? o->getComponentInChildren<engine::Label>(true) : nullptr;
        return l ? l->text() : "<none>";
    }
};

}  // namespace

TEST_F(DialogTextsFixture, TitlesMessagesAndButtonsFollowTheDeviceLanguage) {
    testing_support::TempDir bare;
    const auto noTable = testing_support::assetsWithOwnLevelFile(bare.path());
    struct Case {
        const char* language;
        bool withTable;
        const char* rateTitle;
        const char* formTitle;
        const char* hint;
        const char* send;
        const char* gateTitle;
        const char* gateMessage;
        const char* later;
    } cases[] = {
        {"English", true, "Rate Us", "Feedback", "Type your message here", "Send", "Parents Only",
         "Ask a grown-up to answer", "Later"},
        {"French", true, "Notez-nous", "Votre avis", "Écrivez votre message ici", "Envoyer", "Parents",
         "Demandez à un adulte de répondre", "Plus tard"},
        {"Spanish", true, "Valóranos", "Opinión", "Escribe aquí tu mensaje", "Enviar", "Solo padres",
         "Pide a un adulto que responda", "Más tarde"},
        {"Unknown", true, "Rate Us", "Feedback", "Type your message here", "Send", "Parents Only",
         "Ask a grown-up to answer", "Later"},
        {"French", false, "Rate Us", "Feedback", "Type your message here", "Send", "Parents Only",
         "Ask a grown-up to answer", "Later"},
    };
    for (const auto& c : cases) {
        boot(c.language, c.withTable ? "" : noTable);
        ui().ShowRateUsDialog([](bool) {}, false);
        ui().ShowFeedbackDialog();
        ui().ShowParentalGate("What is 3 + 4?", "7", [](bool) {});
        t->frame();
        const std::string what = std::string(c.language) + (c.withTable ? "" : " without a table");
        EXPECT_EQ(text("RateUsDialog(Clone)/Panel/Ribbon/Title"), c.rateTitle) << what;
        EXPECT_EQ(text("Feedback(Clone)/Panel/Ribbon/Title"), c.formTitle) << what;
        EXPECT_EQ(text("Feedback(Clone)/Panel/InputField/Placeholder"), c.hint) << what;
        EXPECT_EQ(text("Feedback(Clone)/Panel/SendButton"), c.send) << what;
        EXPECT_EQ(text("ParentalGate(Clone)/Panel/Ribbon/Title"), c.gateTitle) << what;
        EXPECT_EQ(text("ParentalGate(Clone)/Panel/Message"), c.gateMessage) << what;
        // The button labels stay the façade's, and the templates keep their English texts.
        EXPECT_EQ(text("RateUsDialog(Clone)/Panel/LaterButton"), c.later) << what;
        engine::GameObject* kept = root->Resources->GetSceneObject("RateUsDialog/Panel/Ribbon/Title");
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->getComponent<engine::Label>()->text(), "Rate Us") << what;
    }
}

TEST_F(DialogTextsFixture, AnOpenersMessageOnTheGateWinsOverTheTable) {
    boot("German");
    ui().ShowParentalGate("What is 3 + 4?", "7", [](bool) {});
    engine::GameObject* gate = t->find("ParentalGate(Clone)");
    ASSERT_NE(gate, nullptr);
    gate->getComponent<UI::Parentalgate::ParentalGate>()->SetMessageText("Nur für Erwachsene");
    t->runFrames(2);
    EXPECT_EQ(text("ParentalGate(Clone)/Panel/Message"), "Nur für Erwachsene");
}

// The plugin sample's own question reads in the player's language too.
TEST_F(DialogTextsFixture, TheSamplesQuestionSpeaksThePlayersLanguage) {
    boot("German");
    ui().ShowParentalGate("What is 3 + 4?", "7", [](bool) {});
    t->frame();
    auto shown = [&](const std::string& path) {
        engine::GameObject* o = t->find(path);
        auto* l = o ? o->getComponentInChildren<engine::Label>(true) : nullptr;
        return l ? l->shownText() : "<none>";
    };
    EXPECT_EQ(shown("ParentalGate(Clone)/Panel/Question"), "Was ist 3 + 4?");
}
