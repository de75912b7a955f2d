#include "engine/anim/Easing.h"

#include <array>
#include <cmath>
#include <utility>

#include "engine/core/Math.h"

namespace engine {

namespace {

constexpr float kBack = 1.70158f;  // the usual back overshoot (about 10%)

float outBounce(float p) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (p < 1 / d) return n * p * p;
    if (p < 2 / d) {
        p -= 1.5f / d;
        return n * p * p + 0.75f;
    }
    if (p < 2.5f / d) {
        p -= 2.25f / d;
        return n * p * p + 0.9375f;
    }
    p -= 2.625f / d;
    return n * p * p + 0.984375f;
}

constexpr std::array<std::pair<Ease, std::string_view>, 14> kNames{{
    {Ease::Linear, "linear"},
    {Ease::InSine, "sineIn"},
    {Ease::OutSine, "sineOut"},
    {Ease::InOutSine, "sineInOut"},
    {Ease::InQuad, "quadIn"},
    {Ease::OutQuad, "quadOut"},
    {Ease::InOutQuad, "quadInOut"},
    {Ease::InCubic, "cubicIn"},
    {Ease::OutCubic, "cubicOut"},
    {Ease::InOutCubic, "cubicInOut"},
    {Ease::OutElastic, "elasticOut"},
    {Ease::InBack, "backIn"},
    {Ease::OutBack, "backOut"},
    {Ease::OutBounce, "bounceOut"},
}};

}  // namespace

float ease(Ease curve, float p) {
    if (!(p > 0)) return 0;  // NaN too
    if (p >= 1) return 1;
    switch (curve) {
        case Ease::Linear:
            return p;
        case Ease::InSine:
            return 1 - std::cos(p * kPi / 2);
        case Ease::OutSine:
            return std::sin(p * kPi / 2);
        case Ease::InOutSine:
            return -(std::cos(kPi * p) - 1) / 2;
        case Ease::InQuad:
            return p * p;
        case Ease::OutQuad:
            return 1 - (1 - p) * (1 - p);
        case Ease::InOutQuad:
            return p < 0.5f ? 2 * p * p : 1 - std::pow(-2 * p + 2, 2.0f) / 2;
        case Ease::InCubic:
            return p * p * p;
        case Ease::OutCubic:
            return 1 - std::pow(1 - p, 3.0f);
        case Ease::InOutCubic:
            return p < 0.5f ? 4 * p * p * p : 1 - std::pow(-2 * p + 2, 3.0f) / 2;
        case Ease::OutElastic:
            return std::pow(2.0f, -10 * p) * std::sin((p * 10 - 0.75f) * (2 * kPi / 3)) + 1;
        case Ease::InBack:
            return (kBack + 1) * p * p * p - kBack * p * p;
        case Ease::OutBack: {
            float q = p - 1;
            return 1 + (kBack + 1) * q * q * q + kBack * q * q;
        }
        case Ease::OutBounce:
            return outBounce(p);
    }
    return p;
}

std::string_view easeName(Ease curve) {
    for (auto& [c, n] : kNames)
        if (c == curve) return n;
    return "linear";
}

std::optional<Ease> easeFromName(std::string_view name) {
    for (auto& [c, n] : kNames)
        if (n == name) return c;
    return std::nullopt;
}

}  // namespace engine
