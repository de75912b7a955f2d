#pragma once
// AdBadge: the yellow "Ad" badge of an ad, as wide as its word in the player's language on one
// line ("Pub", "Anzeige", "Annuncio"), never narrower than drawn; it fits itself again when the
// language changes. The rectangle that follows it on its row (the countdown pill) moves along and
// gives up width so as to end before `followerLimit`. Main thread only.

#include "engine/core/Engine.h"
#include "engine/render/RenderContext.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"

namespace sdk::ads {

class AdBadge : public engine::ComponentOf<AdBadge> {
  public:
    /// Makes the badge under `parent` at `r` (its narrowest) with the word "Ad" in `fontSize`.
    static AdBadge& make(engine::GameObject& parent, engine::ScreenRect r, int radius, int fontSize);

    engine::Ref<engine::Label> label;
    engine::ScreenRect rect;  // the narrowest rectangle, in the parent
    float padding = 8;
    engine::Ref<engine::RectTransform> follower;
    engine::ScreenRect followerRect;  // as placed beside the narrowest badge
    float followerLimit = 0;

    /// Fits the badge (and moves its follower) for the text shown now.
    void fit();
    void update() override;
    void visitRefs(engine::RefVisitor& v) override {
        v(label);
        v(follower);
    }

  private:
    int generation_ = -1;
};

}  // namespace sdk::ads
