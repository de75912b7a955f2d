#pragma once
// Curve and Gradient: values over a normalised time 0..1 (a particle's life, a trail's length),
// given as keys and interpolated linearly between them. Before the first key the first value
// holds, after the last the last; no keys means the neutral value (1, white).

#include <vector>

#include "engine/render/Color.h"

namespace engine {

struct CurveKey {
    float time = 0;
    float value = 1;
};

struct Curve {
    std::vector<CurveKey> keys;  // in rising time

    float evaluate(float t) const;
    static Curve constant(float v) { return {{{0, v}}}; }
    static Curve linear(float from, float to) { return {{{0, from}, {1, to}}}; }
};

struct GradientKey {
    float time = 0;
    Color color;
};

struct Gradient {
    std::vector<GradientKey> keys;  // in rising time

    Color evaluate(float t) const;
    static Gradient constant(Color c) { return {{{0, c}}}; }
    static Gradient linear(Color from, Color to) { return {{{0, from}, {1, to}}}; }
};

}  // namespace engine
