#include "plugin/ui/LocalizedLabel.h"

#include "engine/ui/Label.h"
#include "plugin/LocalizationManager.h"
#include "plugin/PluginManager.h"

namespace TobrelPlugin::UI {

void LocalizedLabel::awake() {
    engine::Label* label = gameObject().getComponent<engine::Label>();
    PluginManager* root = PluginManager::Instance();
    auto* texts = root ? root->localization() : nullptr;
    if (label && texts && !id.empty()) label->setText(texts->GetText(id, label->text()));
}

}  // namespace TobrelPlugin::UI
