#include "engine/core/RandomId.h"

#include <random>

namespace engine {

namespace {
constexpr char kHex[] = "0123456789abcdef";
}

std::string randomHex(std::size_t digits) {
    std::random_device rd;
    std::string out;
    out.reserve(digits);
    unsigned bits = 0;
    int left = 0;
    while (out.size() < digits) {
        if (left == 0) {
            bits = rd();
            left = 8;  // random_device gives at least 32 bits per call
        }
        out += kHex[bits & 0xF];
        bits >>= 4;
        --left;
    }
    return out;
}

std::string randomUuid() {
    std::string h = randomHex(32);
    h[12] = '4';                                                   // version 4: random
    h[16] = kHex[8 + (std::string_view(kHex).find(h[16]) & 0x3)];  // variant 10xx
    return h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) + "-" +
           h.substr(20);
}

bool isUuidText(const std::string& text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') return false;
        } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

}  // namespace engine
