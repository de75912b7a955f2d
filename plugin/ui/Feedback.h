#pragma once
// Feedback: the feedback form (template PluginResources.Feedback): a text field and a send
// button. Send appends a block of device facts to the typed text and posts both as a URL-encoded
// form ("message", then "mail") to FEEDBACK_URL, then closes once the post has finished, whatever
// its outcome; the player sees no confirmation or error. Opened by UIManager::ShowFeedbackDialog.
// The typed text is capped by the setting feedback_character_limit (characters, default 4000); the
// post runs under the web request time-outs. Main thread only.

#include <string>

#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/web/WebRequest.h"

namespace engine {
class Platform;
}

namespace TobrelPlugin::UI::Feedback {

class Feedback : public engine::ComponentOf<Feedback> {
  public:
    static constexpr const char* kCharacterLimitSetting = "feedback_character_limit";
    static constexpr int kDefaultCharacterLimit = 4000;

    /// Where the player types.
    engine::Ref<engine::InputField> feedback;
    /// The send button.
    engine::Ref<engine::Button> send;

    /// Sends the form (bound to the send button); does nothing while the text, FEEDBACK_URL or
    /// FEEDBACK_MAIL is empty, or once the form has been sent.
    void Send();
    /// Waits for the post to finish, then destroys the form.
    engine::Routine Request(engine::WebRequestPtr post);
    /// Destroys the form (bound to its close control); a post under way goes on without it.
    void Close();

    /// The typed text, three line feeds and the eight device lines, without a final line feed.
    static std::string ComposeMessage(const std::string& typed, const engine::Platform& platform);

    void awake() override;
    void update() override;
    void visitRefs(engine::RefVisitor& v) override;

  private:
    bool sent_ = false;
};

}  // namespace TobrelPlugin::UI::Feedback
