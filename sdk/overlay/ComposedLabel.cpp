/*
 * Joins the parts into one string for the label on the same object; update() compares the
 * catalogue's generation number with the one last composed for.
 */
#include "sdk/overlay/ComposedLabel.h"

#include "engine/ui/Label.h"
#include "engine/ui/TextCatalogue.h"

namespace sdk::overlay {

void ComposedLabel::compose() {
    auto& catalogue = engine().require<engine::TextCatalogue>();
    generation_ = catalogue.generation();
    std::string text;
    for (const Part& p : parts) text += p.translate ? catalogue.translate(p.text) : p.text;
    if (auto* label = gameObject().getComponent<engine::Label>()) {
        label->setTranslated(false);  // its parts are translated already
        label->setText(text);
    }
}

void ComposedLabel::update() {
    auto* catalogue = engine().find<engine::TextCatalogue>();
    // With no catalogue the label keeps its text; compose() itself requires one.
    if (catalogue && catalogue->generation() != generation_) compose();
}

}  // namespace sdk::overlay
