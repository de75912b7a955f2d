#include "progress/LanguageMenu.h"

#include "engine/ui/Canvas.h"
#include "plugin/LocalizationManager.h"
#include "plugin/PluginManager.h"
#include "progress/AudioHandler.h"

namespace tessaro {

std::string LanguageMenu::current() const {
    auto* root = TobrelPlugin::PluginManager::Instance();
    auto* texts = root ? root->localization() : nullptr;
    return texts ? texts->language() : std::string("English");
}

void LanguageMenu::Open() {
    AudioHandler::Play("Select");
    mark();
    show(true);
}

void LanguageMenu::Close() {
    AudioHandler::Play("Select");
    show(false);
}

void LanguageMenu::Choose(const std::string& language) {
    AudioHandler::Play("Select");
    if (auto* root = TobrelPlugin::PluginManager::Instance()) root->SetLanguage(language);
    mark();
    show(false);
}

void LanguageMenu::show(bool on) {
    if (engine::GameObject* popUp = PopUp.get())
        if (auto* canvas = popUp->getComponent<engine::Canvas>())
            canvas->setSortingLayerName(on ? "PopUp" : "Hidden");
}

void LanguageMenu::mark() {
    const std::string now = current();
    for (Entry& entry : entries)
        if (engine::Image* image = entry.button.get()) {
            const auto& picture = entry.language == now ? currentPicture : otherPicture;
            if (picture) image->setSprite(picture);
        }
}

}  // namespace tessaro
