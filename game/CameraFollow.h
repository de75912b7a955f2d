#pragma once
// CameraFollow: keeps its object at a fixed offset from a followed object, the offset they had when
// the scene started; the place is set after every frame's updates. Main thread only.

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace tessaro {

class CameraFollow : public engine::ComponentOf<CameraFollow> {
  public:
    engine::Ref<engine::GameObject> player;
    engine::Vec3 offset;

    void start() override;
    void lateUpdate() override;
    void visitRefs(engine::RefVisitor& v) override { v(player); }
};

}  // namespace tessaro
