#pragma once
// The data an Animator runs: named states, each with target property values set on entry and/or a
// short keyframed clip, and transitions between them fired by named triggers or by the clip's
// progress (exit time). Scene builders write it; many animators may share one controller.
//
//   using P = AnimatedProperty;
//   auto c = std::make_shared<AnimatorController>();
//   c->states = {
//       {.name = "Idle"},
//       {.name = "Open",
//        .clip = {.tracks = {{.property = P::Scale,
//                             .keys = {{0, Vec3{1, 1, 1}}, {0.2f, Vec3{1.2f, 1.2f, 1}}}}}}},
//       {.name = "Off", .targets = {{.property = P::Sprite, .value = offSprite}}}};
//   c->transitions = {{.from = "Idle", .to = "Open", .trigger = "Open"},
//                     {.from = "Open", .to = "Idle", .exitTime = 1},
//                     {.to = "Off", .trigger = "Off"}};  // from any state

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Color.h"

namespace engine {

class Sprite;

/// What a track or target drives, on the animator's object or on a descendant.
enum class AnimatedProperty {
    Position,  // local position (Vec3)
    Scale,     // local scale (Vec3)
    Rotation,  // local Euler angles in degrees (Vec3)
    Active,    // the object's own active flag (bool)
    Sprite,    // the sprite of its SpriteRenderer, else of its UI Image (std::shared_ptr<Sprite>)
    Color,     // the colour of its SpriteRenderer, else of its UI graphic (Color)
};

/// A property value: Vec3 for position, scale and rotation; bool for the active flag; a sprite; a
/// colour.
using AnimValue = std::variant<Vec3, bool, Color, std::shared_ptr<Sprite>>;

struct Keyframe {
    float time = 0;  // seconds from the start of the clip; keys in rising order
    AnimValue value{};
};

/// One property over time. Vectors and colours are interpolated linearly between keys; flags and
/// sprites switch at a key.
/// Before the first key the first value holds, after the last the last.
struct AnimationTrack {
    std::string path{};  // a descendant by path of names ("Icon/Glow"); empty: the animator's object
    AnimatedProperty property = AnimatedProperty::Position;
    std::vector<Keyframe> keys{};
};

/// A named moment in a clip; the animator's listeners for that name are called when it passes.
struct AnimationEvent {
    float time = 0;
    std::string name{};
};

struct AnimationClip {
    std::vector<AnimationTrack> tracks{};
    std::vector<AnimationEvent> events{};
    /// The time of the last key or event.
    float length() const;
};

/// A value set once when a state is entered.
struct PropertyTarget {
    std::string path{};
    AnimatedProperty property = AnimatedProperty::Position;
    AnimValue value{};
};

struct AnimatorState {
    std::string name{};
    std::vector<PropertyTarget> targets{};
    AnimationClip clip{};
    bool loop = false;
    float speed = 1;
};

struct AnimatorTransition {
    std::string from{};  // empty: from any state (such transitions are tried first)
    std::string to{};
    std::string trigger{};  // empty: no trigger needed
    /// Taken once the state's clip has played this share of its length (1 = its end); a state
    /// without a clip reaches it one frame after entry. With a trigger as well, both must hold.
    std::optional<float> exitTime{};
};

struct AnimatorController {
    std::vector<AnimatorState> states{};
    std::vector<AnimatorTransition> transitions{};
    std::string defaultState{};  // empty: the first state
    /// Trigger names known besides those the transitions use.
    std::vector<std::string> triggers{};
};

}  // namespace engine
