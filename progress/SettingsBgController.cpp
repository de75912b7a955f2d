#include "progress/SettingsBgController.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"

namespace tessaro {

void SettingsBgController::SetInitialBg() {
    if (auto* anim = gameObject().getComponent<engine::Animator>()) anim->setTrigger("Initial");
}

void SettingsBgController::SetFinalBg() {
    if (auto* anim = gameObject().getComponent<engine::Animator>()) anim->setTrigger("Final");
}

}  // namespace tessaro
