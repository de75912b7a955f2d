#include "engine/render/Color.h"

#include <cmath>

namespace engine {

namespace {
Uint8 toByte(float v) {
    return static_cast<Uint8>(std::lround(clamp01(v) * 255.0f));
}

}  // namespace

SDL_Color Color::toSdl() const {
    return {toByte(r), toByte(g), toByte(b), toByte(a)};
}

}  // namespace engine
