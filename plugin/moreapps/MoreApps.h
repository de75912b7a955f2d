#pragma once
// MoreApps: the home screen's request for the corner thumbnail. Placed on an object with a canvas;
// when the object is created, and only once the stored key "FirstOpen" exists (the privacy notice
// was accepted), it asks the plugin root's more-apps service to show the thumbnail on that canvas
// for the scene of build index 0. It has no members.

#include "engine/core/Engine.h"

namespace TobrelPlugin::MoreApps {

class MoreApps : public engine::ComponentOf<MoreApps> {
  public:
    void awake() override;
};

}  // namespace TobrelPlugin::MoreApps
