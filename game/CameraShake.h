#pragma once
// CameraShake: jitters its object (the holder above the main camera) in place. The last one started
// is the class-level Instance that every shake uses. Main thread only.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace tessaro {

class CameraShake : public engine::ComponentOf<CameraShake> {
  public:
    static inline engine::Ref<CameraShake> Instance;

    /// For `duration` seconds, once per frame, puts the object's local x and y at random within
    /// plus or minus `magnitude` (replacing, not adding to, where it was), then puts it back at rest.
    /// Shakes that overlap share one rest place, the one from before the first of them, so the
    /// camera always comes back to where it stood. The caller starts the routine on one of its own
    /// components; a shake whose owner goes away ends as if it had run out.
    engine::Routine Shake(float duration, float magnitude);
    /// Shakes running now.
    int shaking() const { return *running_; }

    void start() override;

  private:
    engine::Transient<int> running_;
    engine::Transient<engine::Vec3> rest_;
};

}  // namespace tessaro
