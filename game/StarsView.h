#pragma once
// StarsView: the stars of a completion screen. Whenever the screen shows, it fills as many of its
// star pictures as the pocket says were just earned (CheckCollision::starsEarned), and pops the
// filled ones in one after the other. Main thread only.

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"

namespace tessaro {

class StarsView : public engine::ComponentOf<StarsView> {
  public:
    /// Seconds between two stars popping in.
    static constexpr float kStagger = 0.18f;

    engine::RefList<engine::Image> stars;
    std::shared_ptr<engine::Sprite> filled;
    std::shared_ptr<engine::Sprite> empty;

    /// How many stars show filled now.
    int shown() const { return *shown_; }

    void onEnable() override;
    void visitRefs(engine::RefVisitor& v) override { v(stars); }

  private:
    engine::Routine popIn(int count);
    engine::Transient<int> shown_;
};

}  // namespace tessaro
