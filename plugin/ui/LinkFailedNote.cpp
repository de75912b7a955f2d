#include "plugin/ui/LinkFailedNote.h"

#include "sdk/overlay/OverlayKit.h"

namespace TobrelPlugin::UI {

namespace ok = sdk::overlay;

void LinkFailedNote::Show(engine::Engine& engine) {
    LinkFailedNote* note = engine.findObjectOfType<LinkFailedNote>(true);
    if (!note) {
        auto& root = ok::makeOverlayCanvas(engine, "Link Note", ok::kDialogOrder + 100);
        note = &root.addComponent<LinkFailedNote>();
        // Wide enough for the note on one line in the longest language.
        auto& card = ok::panel(root, "Card", {60, 330, 960, 120}, engine::Color::bytes(30, 30, 40, 225), 40);
        card.setRaycastTarget(false);
        // A translated label: the note is kept across scenes and speaks a language chosen later.
        auto& label = ok::text(card.gameObject(), "Text", {30, 0, 900, 120}, kText, 42,
                               engine::Color::white(), true, engine::TextAnchor::MiddleCenter);
        label.setRaycastTarget(false);
        note->card = card.gameObject().ref();
    }
    if (auto* card = note->card.get()) card->setActive(true);
    note->left = kSeconds;
}

void LinkFailedNote::update() {
    if (left <= 0) return;
    left -= engine().time().unscaledDeltaTime;
    if (left <= 0)
        if (auto* c = card.get()) c->setActive(false);
}

}  // namespace TobrelPlugin::UI
