#pragma once
// LinkFailedNote: the short note "Could not open the link" (localised, key "link_failed") near the
// bottom of the screen when a button's address could not be handed to the system (no opener on
// the desktop, for one). It is drawn above everything, survives scene loads, takes no pointer and
// goes after kSeconds of real time. Main thread only.

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"

namespace TobrelPlugin::UI {

class LinkFailedNote : public engine::ComponentOf<LinkFailedNote> {
  public:
    static constexpr float kSeconds = 2.5f;
    static constexpr const char* kTextId = "link_failed";
    static constexpr const char* kText = "Could not open the link";

    /// Shows the note (made on first use), or keeps it up for kSeconds more.
    static void Show(engine::Engine& engine);

    engine::Ref<engine::GameObject> card;
    float left = 0;

    void update() override;
    void visitRefs(engine::RefVisitor& v) override { v(card); }
};

}  // namespace TobrelPlugin::UI
