#pragma once
// ParentalGate: the in-game parental gate (template PluginResources.ParentalGate). It shows a
// question only an adult is expected to answer, takes the answer from on-screen keys (each key's
// text is the name of its scene object) and, one second after the typed text has reached the
// answer's length, reports to its opener whether it matches, character for character; the close
// key reports false at once. Each outcome closes the gate and sends a "Parental_Gate" event. There
// is no key that removes a character. Open it with UIManager::ShowParentalGate. Main thread only.

#include <functional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/ui/Label.h"

namespace TobrelPlugin::UI::Parentalgate {

class ParentalGate : public engine::ComponentOf<ParentalGate> {
  public:
    /// The expected answer.
    std::string answer;
    /// The question shown to the player.
    std::string question;
    /// A further label for a message (set in the template).
    engine::Ref<engine::Label> message;
    /// The opener's handler: true for a right answer, false for a wrong one or a close. Set by the
    /// opener in the frame the gate opens (UIManager::ShowParentalGate does).
    std::function<void(bool)> handler;

    /// Appends a key's text; once the typed text is at least as long as the answer, a check runs
    /// one second later.
    void ButtonPressed(const std::string& num);
    /// Closes the gate without an answer (bound to the close key).
    void Exit();
    /// Makes `text` the answer label and shows the typed text in it.
    void SetAnswerText(engine::Label* text);
    /// Makes `text` the question label and shows the question in it.
    void SetQuestionText(engine::Label* text);
    /// Shows `msg` in the message label.
    void SetMessageText(const std::string& msg);
    /// Shows the typed text in the answer label, if there is one.
    void UpdateText();

    /// What has been typed so far.
    const std::string& typed() const { return typed_; }

    void visitRefs(engine::RefVisitor& v) override;

  private:
    engine::Routine DelayedCheck();
    /// Reports once: later checks and keys find the gate decided.
    void decide(bool pass, const char* feedback);

    engine::Ref<engine::Label> answerText_;
    engine::Ref<engine::Label> questionText_;
    std::string typed_;
    bool decided_ = false;
};

}  // namespace TobrelPlugin::UI::Parentalgate
