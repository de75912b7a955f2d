#pragma once
// DragFromAnywhere: aiming and shooting. It sits on the play scene's full-screen input surface and
// hears every press that no button takes. A press arms a shot; the drag, measured in world units
// from where it began and clamped to dragLimit on each axis, turns the arrow and fills its gauge of
// seven marks; the release pushes the striker once, opposite to the drag, counts the move, and
// starts a three-second turn after which the striker is stopped and a new shot may be aimed.
// While the coin is being potted (CheckCollision::IsGameOver) every pointer event does nothing.
// Main thread only.

#include <cstdint>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/input/PointerEvents.h"
#include "engine/ui/Label.h"

namespace tessaro {

class DragFromAnywhere : public engine::ComponentOf<DragFromAnywhere>,
                         public engine::PointerDownHandler,
                         public engine::BeginDragHandler,
                         public engine::DragHandler,
                         public engine::PointerUpHandler {
  public:
    /// The gauge's marks show from these fills on (mark i at kMarkFills[i]).
    static constexpr float kMarkFills[7] = {0.05f, 0.2f, 0.35f, 0.5f, 0.65f, 0.83f, 1.0f};
    /// The push is this many times the clamped drag, opposite to it, for one physics step.
    static constexpr float kPushPerUnit = -900;
    /// Seconds of game time from the release to the end of the turn.
    static constexpr float kTurnSeconds = 3;
    static constexpr float kRadToDeg = 57.29578f;

    // Shared across the play scene; reset at every start of this component.
    /// Shots released in the current level.
    static inline std::int32_t MovesCount = 0;
    /// A press was taken or the striker is in its turn: no new press, the camera control is idle.
    static inline bool StrikerInMovement = false;
    /// A press was taken and a drag may aim and shoot.
    static inline bool canMove = false;
    /// A drag began since the press.
    static inline bool isDragged = false;

    engine::Vec3 originPos;
    engine::Vec3 endPos;
    engine::Vec3 diff;
    float dragLimit = 3;
    engine::Vec3 filler_Scale;
    /// The gauge's marks, at least seven.
    engine::RefList<engine::GameObject> levelInc;
    engine::Ref<engine::GameObject> ArrowFiller;
    engine::Ref<engine::GameObject> ArrowVisible;
    engine::Ref<engine::GameObject> Striker;
    engine::Ref<engine::GameObject> DragHand;
    engine::Ref<engine::Label> MovesCountTxt;

    /// f clamped to [-dragLimit, dragLimit].
    float SetDiff(float f) const;
    /// The gauge's fill for a clamped drag: min(m x |diff| x 0.15, 1), m the larger axis.
    static float Fill(engine::Vec3 diff);
    /// The end of a shot's turn: after 3 s the striker's box collider is back, it stops, and a new
    /// press may arm the next shot. Started by name ("resetme") at every release.
    engine::Routine resetme();

    /// Drops a shot that is armed but not released (a second finger came down): the arrow hides,
    /// nothing is pushed or counted, and the next press arms a new shot. Nothing during a turn.
    void CancelArmedShot();

    DragFromAnywhere();

    void start() override;
    void onPointerDown(const engine::PointerEvent& e) override;
    void onBeginDrag(const engine::PointerEvent& e) override;
    void onDrag(const engine::PointerEvent& e) override;
    void onPointerUp(const engine::PointerEvent& e) override;

    void visitRefs(engine::RefVisitor& v) override {
        v(levelInc);
        v(ArrowFiller);
        v(ArrowVisible);
        v(Striker);
        v(DragHand);
        v(MovesCountTxt);
    }

  private:
    /// The pointer's screen position on the main camera's plane (screen depth 0).
    engine::Vec3 worldPoint(engine::Vec2 screen) const;
    /// The hint hand shows on the first run's first level.
    bool wantsHand() const;
    void showArrow(bool on);
    /// The moves label: "Moves: n" in the player's language.
    void showMoves();
};

}  // namespace tessaro
