#pragma once
// SettingsBgController: the settings panel's background. Its two operations fire the triggers
// "Initial" and "Final" on the animator of its own object; the panel's controls and animations
// call them. Main thread only.

#include "engine/core/Component.h"

namespace tessaro {

class SettingsBgController : public engine::ComponentOf<SettingsBgController> {
  public:
    void SetInitialBg();
    void SetFinalBg();
};

}  // namespace tessaro
