#include "plugin/ui/ParentalGate.h"

#include "engine/ui/InputField.h"
#include "plugin/AnalyticsManager.h"
#include "plugin/PluginManager.h"

namespace TobrelPlugin::UI::Parentalgate {

namespace {
constexpr float kCheckDelaySeconds = 1.0f;
}

void ParentalGate::ButtonPressed(const std::string& num) {
    if (decided_ || destroyRequested()) return;
    typed_ += num;
    UpdateText();
    if (engine::utf8Length(typed_) >= engine::utf8Length(answer))
        startRoutine(DelayedCheck(), "DelayedCheck");
}

engine::Routine ParentalGate::DelayedCheck() {
    // Real time: a game that stands still behind the gate still gets its answer.
    co_await engine::WaitSecondsRealtime{kCheckDelaySeconds};
    const bool pass = typed_ == answer;
    decide(pass, pass ? "Pass" : "Fail");
}

void ParentalGate::Exit() {
    decide(false, "Canceled");
}

void ParentalGate::decide(bool pass, const char* feedback) {
    // Checks started by later keys, or a close in the same frame, find the gate decided.
    if (decided_ || destroyRequested()) return;
    decided_ = true;
    if (handler) handler(pass);
    engine().destroy(gameObject());
    if (PluginManager* root = PluginManager::Instance(); root && root->analytics())
        root->analytics()->LogEvent("Parental_Gate", {"Feedback", feedback});
}

void ParentalGate::SetAnswerText(engine::Label* text) {
    answerText_ = text ? text->refAs<engine::Label>() : engine::Ref<engine::Label>();
    UpdateText();
}

void ParentalGate::SetQuestionText(engine::Label* text) {
    questionText_ = text ? text->refAs<engine::Label>() : engine::Ref<engine::Label>();
    if (engine::Label* l = questionText_.get()) l->setText(question);
}

void ParentalGate::SetMessageText(const std::string& msg) {
    if (engine::Label* l = message.get()) l->setText(msg);
}

void ParentalGate::UpdateText() {
    if (engine::Label* l = answerText_.get()) l->setText(typed_);
}

void ParentalGate::visitRefs(engine::RefVisitor& v) {
    v(message);
    v(answerText_);
    v(questionText_);
}

}  // namespace TobrelPlugin::UI::Parentalgate
