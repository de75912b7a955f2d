#include "engine/render/Gradient.h"

namespace engine {

namespace {
template <class Key, class Value, class Mix>
Value sample(const std::vector<Key>& keys, float t, Value none, Value Key::*field, Mix mix) {
    if (keys.empty()) return none;
    if (t <= keys.front().time) return keys.front().*field;
    for (size_t i = 1; i < keys.size(); ++i) {
        const Key& a = keys[i - 1];
        const Key& b = keys[i];
        if (t <= b.time) {
            float span = b.time - a.time;
            return span > 0 ? mix(a.*field, b.*field, (t - a.time) / span) : b.*field;
        }
    }
    return keys.back().*field;
}
}  // namespace

float Curve::evaluate(float t) const {
    return sample(keys, t, 1.0f, &CurveKey::value, [](float a, float b, float k) { return lerp(a, b, k); });
}

Color Gradient::evaluate(float t) const {
    return sample(keys, t, Color::white(), &GradientKey::color,
                  [](const Color& a, const Color& b, float k) { return Color::lerp(a, b, k); });
}

}  // namespace engine
