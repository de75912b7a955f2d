#include "game/DragFromAnywhere.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/ui/TextCatalogue.h"
#include "game/CheckCollision.h"
#include "progress/AudioHandler.h"
#include "progress/LevelSelector.h"

namespace tessaro {

DragFromAnywhere::DragFromAnywhere() {
    registerRoutine("resetme",
                    [](engine::Component& c) { return static_cast<DragFromAnywhere&>(c).resetme(); });
}

float DragFromAnywhere::SetDiff(float f) const {
    return std::clamp(f, -dragLimit, dragLimit);
}

float DragFromAnywhere::Fill(engine::Vec3 d) {
    float m = std::max(std::fabs(d.x), std::fabs(d.y));
    return std::min(m * d.length() * 0.15f, 1.0f);
}

engine::Vec3 DragFromAnywhere::worldPoint(engine::Vec2 screen) const {
    engine::Camera* cam = engine::Camera::main(engine());
    if (!cam) return {};
    return cam->screenToWorld({screen.x, screen.y, 0});
}

void DragFromAnywhere::showArrow(bool on) {
    if (auto* filler = ArrowFiller.get()) filler->setActive(on);
    if (auto* arrow = ArrowVisible.get()) arrow->setActive(on);
}

void DragFromAnywhere::showMoves() {
    // "Moves" in the player's language, then the count.
    if (auto* label = MovesCountTxt.get())
        label->setText(engine().require<engine::TextCatalogue>().translate("Moves") + ": " +
                       std::to_string(MovesCount));
}

void DragFromAnywhere::start() {
    StrikerInMovement = false;
    canMove = false;
    isDragged = false;
    MovesCount = 0;
    showMoves();
    engine().mutableTime().targetFrameRate = 60;
    showArrow(false);
    if (auto* filler = ArrowFiller.get()) filler_Scale = filler->transform().localScale();
    if (auto* hand = DragHand.get())
        if (wantsHand()) hand->setActive(true);
}

bool DragFromAnywhere::wantsHand() const {
    return engine().prefs().getInt("FirstOpen") == 1 && LevelSelector::SELECTED_LEVEL == 1;
}

void DragFromAnywhere::onPointerDown(const engine::PointerEvent&) {
    if (StrikerInMovement || CheckCollision::IsGameOver) return;
    canMove = true;
    StrikerInMovement = true;
}

void DragFromAnywhere::onBeginDrag(const engine::PointerEvent& e) {
    if (!canMove || CheckCollision::IsGameOver) return;
    showArrow(true);
    originPos = worldPoint(e.position);
    isDragged = true;
}

void DragFromAnywhere::onDrag(const engine::PointerEvent& e) {
    if (!canMove || CheckCollision::IsGameOver) return;
    endPos = worldPoint(e.position);
    diff = endPos - originPos;
    diff.x = SetDiff(diff.x);
    diff.y = SetDiff(diff.y);
    float fill = Fill(diff);
    filler_Scale.x = fill;
    for (auto& mark : levelInc)
        if (auto* m = mark.get()) m->setActive(false);
    for (size_t i = 0; i < levelInc.size() && i < std::size(kMarkFills); ++i)
        if (auto* m = levelInc[i].get(); m && fill >= kMarkFills[i]) m->setActive(true);
    if (auto* filler = ArrowFiller.get()) filler->transform().setLocalScale(filler_Scale);
    if (auto* arrow = ArrowVisible.get())
        arrow->transform().setLocalEulerAngles({0, 0, std::atan2(diff.y, diff.x) * kRadToDeg});
}

void DragFromAnywhere::onPointerUp(const engine::PointerEvent&) {
    if (!canMove || !isDragged || CheckCollision::IsGameOver) return;
    engine::GameObject* striker = Striker.get();
    if (striker)
        if (auto* box = striker->getComponent<engine::BoxCollider2D>()) box->setEnabled(false);
    ++MovesCount;
    showMoves();
    canMove = false;
    StrikerInMovement = true;
    isDragged = false;
    showArrow(false);
    // The hint hand stands aside while the striker is in flight.
    if (auto* hand = DragHand.get()) hand->setActive(false);
    if (striker)
        if (auto* body = striker->getComponent<engine::Rigidbody2D>())
            body->addRelativeForce({kPushPerUnit * diff.x, kPushPerUnit * diff.y},
                                   engine::ForceMode2D::Force);
    startRoutine("resetme");
    AudioHandler::Play("Shoot");
}

void DragFromAnywhere::CancelArmedShot() {
    if (!canMove) return;
    canMove = false;
    isDragged = false;
    StrikerInMovement = false;
    showArrow(false);
}

engine::Routine DragFromAnywhere::resetme() {
    co_await engine::WaitSeconds{kTurnSeconds};
    if (engine::GameObject* striker = Striker.get()) {
        if (auto* box = striker->getComponent<engine::BoxCollider2D>()) box->setEnabled(true);
        if (auto* body = striker->getComponent<engine::Rigidbody2D>()) body->setVelocity({0, 0});
    }
    StrikerInMovement = false;
    canMove = false;
    if (auto* hand = DragHand.get())
        if (wantsHand() && !CheckCollision::IsGameOver) hand->setActive(true);
}

}  // namespace tessaro
