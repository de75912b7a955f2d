#include "game/MovementScript.h"

#include "engine/anim/Tweens.h"
#include "engine/core/Engine.h"
#include "game/CheckCollision.h"
#include "progress/SceneSwitch.h"

namespace tessaro {

void MovementScript::TweenMove(engine::GameObject& gameObj, engine::Vec2 end, float time) {
    engine::Vec2 start = gameObj.transform().position().xy();
    SceneSwitch::Enabled(false);
    engine::Ref<engine::GameObject> target = gameObj.ref();
    gameObj.engine().require<engine::Tweens>().run(
        gameObj, kTweenKey,
        {.from = start,
         .to = end,
         .duration = time,
         .ease = engine::Ease::InSine,
         .onStep =
             [target](engine::Vec2 v) {
                 if (engine::GameObject* o = target.get()) o->transform().setPosition({v.x, v.y, 0});
             },
         .onComplete =
             [] {
                 SceneSwitch::Enabled(true);
                 if (CheckCollision* pocket = CheckCollision::Instance.get()) pocket->LevelCompleteVisible();
             }});
}

}  // namespace tessaro
