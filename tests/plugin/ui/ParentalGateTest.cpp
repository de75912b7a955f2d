// The in-game parental gate from the real template, answered by real taps on its keys: the
// question and the typed text on screen, the check one second after the answer's length is
// reached (pass, fail, a third key during the wait, an empty answer), a close during the wait
// answering at once while the pending check never reports, and the three "Parental_Gate" events.
#include <vector>

#include "DialogFixture.h"
#include "plugin/PluginResources.h"
#include "plugin/ui/ParentalGate.h"

using namespace TobrelPlugin;
using nlohmann::json;

namespace {

constexpr const char* kGate = "ParentalGate(Clone)";

struct GateFixture : dialog_test::DialogFixture {
    std::vector<bool> answers;
    void open(const std::string& question, const std::string& answer) {
        answers.clear();
        ui().ShowParentalGate(question, answer, [this](bool v) { answers.push_back(v); });
        t->frame();
    }
    void press(const std::string& key) { tap(std::string(kGate) + "/Panel/Keypad/" + key); }
    std::string label(const char* path) {
        engine::GameObject* o = t->find(std::string(kGate) + "/Panel/" + path);
        auto* l = o ? o->getComponent<engine::Label>() : nullptr;
        return l ? l->text() : "<none>";
    }
    json lastEvent() {
        const json sent = events("Parental_Gate");
        return sent.empty() ? json() : sent.back();
    }
    static json gateEvent(const char* feedback) {
        return {{"name", "Parental_Gate"}, {"parameters", {{"Feedback", feedback}}}};
    }
};

}  // namespace

TEST_F(GateFixture, TheCheckComesOneSecondAfterTheAnswersLengthIsReached) {
    struct Case {
        const char* why;
        std::string answer;
        std::vector<std::string> keys;
        bool pass;
    } cases[] = {
        {"right answer", "12", {"1", "2"}, true},
        {"wrong second key", "12", {"1", "3"}, false},
        {"third key during the wait", "12", {"1", "2", "3"}, false},
        {"empty answer: the first key checks", "", {"5"}, false},
        {"one-key answer", "7", {"7"}, true},
    };
    for (const auto& c : cases) {
        open("What is 5 + 7?", c.answer);
        EXPECT_EQ(label("Question"), "What is 5 + 7?") << c.why;
        std::string typed;
        for (const auto& k : c.keys) {
            press(k);
            typed += k;
            EXPECT_EQ(label("AnswerBox/Answer"), typed) << c.why;
        }
        t->runSeconds(0.8);
        EXPECT_TRUE(answers.empty()) << c.why << ": not before a second";
        EXPECT_TRUE(exists(kGate)) << c.why;
        t->runSeconds(0.3);
        EXPECT_EQ(answers, std::vector<bool>{c.pass}) << c.why;
        EXPECT_FALSE(exists(kGate)) << c.why;
        EXPECT_EQ(events("Parental_Gate").size(), static_cast<size_t>(&c - cases + 1)) << c.why;
        EXPECT_EQ(lastEvent(), gateEvent(c.pass ? "Pass" : "Fail")) << c.why;
        t->runSeconds(1.5);
        EXPECT_EQ(answers.size(), 1u) << c.why << ": later checks die with the gate";
    }
}

TEST_F(GateFixture, ClosingDuringTheWaitAnswersFalseAtOnceAndThePendingCheckNeverReports) {
    open("What is 3 + 4?", "7");
    press("7");
    t->runSeconds(0.5);
    const size_t before = events("Parental_Gate").size();
    tap(std::string(kGate) + "/Panel/CloseButton");
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_FALSE(exists(kGate));
    EXPECT_EQ(lastEvent(), gateEvent("Canceled"));
    t->runSeconds(2);
    EXPECT_EQ(answers.size(), 1u);
    EXPECT_EQ(events("Parental_Gate").size(), before + 1) << "no Pass after the close";
}

TEST_F(GateFixture, ACloseAndACheckInTheSameFrameReportOnce) {
    open("What is 3 + 4?", "7");
    auto* gate = t->find(kGate)->getComponent<UI::Parentalgate::ParentalGate>();
    gate->ButtonPressed("7");
    gate->ButtonPressed("7");  // two checks pending, due in the same frame
    t->runSeconds(1.1);
    EXPECT_EQ(answers, std::vector<bool>{false}) << "the first check decides, with both keys typed";
    gate = nullptr;
    open("What is 3 + 4?", "7");
    gate = t->find(kGate)->getComponent<UI::Parentalgate::ParentalGate>();
    gate->Exit();
    gate->Exit();
    gate->ButtonPressed("7");
    EXPECT_EQ(answers, std::vector<bool>{false});
    t->runSeconds(1.5);
    EXPECT_EQ(answers, std::vector<bool>{false});
}

TEST_F(GateFixture, TheKeypadHasTheTenDigitsAndAMessageLabel) {
    open("What is 2 + 2?", "4");
    for (int d = 0; d <= 9; ++d)
        EXPECT_TRUE(exists(std::string(kGate) + "/Panel/Keypad/" + std::to_string(d))) << d;
    EXPECT_FALSE(label("Message").empty());
    auto* gate = t->find(kGate)->getComponent<UI::Parentalgate::ParentalGate>();
    gate->SetMessageText("Grown-ups only");
    EXPECT_EQ(label("Message"), "Grown-ups only");
    EXPECT_FALSE(root->Resources->ParentalGate->activeSelf()) << "the template stays inactive";
}

TEST_F(GateFixture, AGateWithoutAnswerLabelStillDecides) {
    open("What is 1 + 1?", "2");
    t->destroy(*t->find(std::string(kGate) + "/Panel/AnswerBox"));
    t->frame();
    press("2");
    t->runSeconds(1.1);
    EXPECT_EQ(answers, std::vector<bool>{true});
}
