#include "engine/render/Color.h"

#include <cctype>
#include <cmath>
#include <cstring>

namespace engine {

namespace {
Uint8 toByte(float v) {
    return static_cast<Uint8>(std::lround(clamp01(v) * 255.0f));
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
}  // namespace

SDL_Color Color::toSdl() const {
    return {toByte(r), toByte(g), toByte(b), toByte(a)};
}

Color Color::hex(const char* text, bool* ok) {
    if (ok) *ok = false;
    if (!text) return white();
    if (*text == '#') ++text;
    size_t n = std::strlen(text);
    if (n != 6 && n != 8) return white();
    int v[4] = {255, 255, 255, 255};
    for (size_t i = 0; i < n; i += 2) {
        int hi = hexDigit(text[i]), lo = hexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) return white();
        v[i / 2] = hi * 16 + lo;
    }
    if (ok) *ok = true;
    return bytes(v[0], v[1], v[2], v[3]);
}

}  // namespace engine
