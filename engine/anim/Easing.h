#pragma once
// Easing curves: map a tween's progress p in [0, 1] to the share of the way covered. Every curve
// gives 0 at p = 0 and exactly 1 at p = 1; elastic and back curves overshoot in between.

#include <optional>
#include <string_view>

namespace engine {

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    OutElastic,
    InBack,
    OutBack,
    OutBounce,
};

/// The curve's value at progress p (clamped to [0, 1]).
float ease(Ease curve, float p);
/// The curve's name as scene data writes it ("linear", "sineIn", "cubicOut", ...).
std::string_view easeName(Ease curve);
/// The curve of that name, or nothing.
std::optional<Ease> easeFromName(std::string_view name);

}  // namespace engine
