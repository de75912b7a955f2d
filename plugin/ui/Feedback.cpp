#include "plugin/ui/Feedback.h"

#include <algorithm>

#include "engine/platform/Platform.h"
#include "engine/ui/Label.h"
#include "engine/web/Web.h"
#include "plugin/TobrelPluginConfig.h"

namespace TobrelPlugin::UI::Feedback {

std::string Feedback::ComposeMessage(const std::string& typed, const engine::Platform& platform) {
    std::string m = typed;
    m += "\n\n\n";
    m += "App Name - " + platform.productName() + "\n";
    m += "Device Model - " + platform.deviceModel() + "\n";
    m += std::string("Device Type - ") + engine::deviceTypeName(platform.deviceType()) + "\n";
    m += "Operating System - " + platform.operatingSystem() + "\n";
    m += "System Memory Size - " + std::to_string(platform.systemMemoryMB()) + " MB\n";
    m += "Processor Type - " + platform.processorType() + "\n";
    m += "Graphics Device Name - " + platform.graphicsDeviceName() + "\n";
    m += "Graphics Memory Size - " + std::to_string(platform.graphicsMemoryMB()) + " MB";
    return m;
}

void Feedback::awake() {
    const long long limit = engine().config().getInt(kCharacterLimitSetting, kDefaultCharacterLimit);
    if (engine::InputField* field = feedback.get())
        field->setCharacterLimit(static_cast<int>(std::clamp<long long>(limit, 1, 1'000'000)));
}

void Feedback::update() {
    // A text taller than its box shows its end (where the caret is) rather than its start.
    engine::InputField* field = feedback.get();
    engine::Label* label = field ? field->textComponent() : nullptr;
    if (!label) return;
    auto picture = label->renderedTexture();
    const bool overflows = picture && static_cast<float>(picture->height()) > label->rectTransform().size().y;
    label->setAlignment(overflows ? engine::TextAnchor::LowerLeft : engine::TextAnchor::UpperLeft);
}

void Feedback::Send() {
    if (sent_ || destroyRequested()) return;
    engine::InputField* field = feedback.get();
    const std::string typed = field ? field->text() : std::string();
    const std::string url = TobrelPluginConfig::FEEDBACK_URL(engine().config());
    const std::string mail = TobrelPluginConfig::FEEDBACK_MAIL(engine().config());
    if (typed.empty() || url.empty() || mail.empty()) return;
    sent_ = true;
    if (engine::Button* b = send.get()) b->setInteractable(false);
    engine::WebForm form;
    form.addField("message", ComposeMessage(typed, engine().require<engine::Platform>()));
    form.addField("mail", mail);
    startRoutine(Request(engine().require<engine::Web>().post(url, form)), "Request");
}

engine::Routine Feedback::Request(engine::WebRequestPtr post) {
    co_await *post;
    // The answer changes nothing for the player; the log tells the studio's engineers.
    if (post->succeeded())
        engine().log().info("Feedback sent to " + post->url());
    else
        engine().log().warning("Feedback post to " + post->url() + " failed: " + post->error());
    engine().destroy(gameObject());
}

void Feedback::Close() {
    engine().destroy(gameObject());
}

void Feedback::visitRefs(engine::RefVisitor& v) {
    v(feedback);
    v(send);
}

}  // namespace TobrelPlugin::UI::Feedback
