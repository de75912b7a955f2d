#include "engine/audio/WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/AtomicFile.h"

namespace engine {

namespace {
void put32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void put16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}
}  // namespace

std::string encodeWav(const std::vector<float>& samples, int channels, int frequency) {
    const auto ch = static_cast<std::uint32_t>(std::max(1, channels));
    const auto rate = static_cast<std::uint32_t>(std::max(1, frequency));
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::string out;
    out.reserve(44 + dataBytes);
    out += "RIFF";
    put32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, static_cast<std::uint16_t>(ch));
    put32(out, rate);
    put32(out, rate * ch * 2);
    put16(out, static_cast<std::uint16_t>(ch * 2));
    put16(out, 16);
    out += "data";
    put32(out, dataBytes);
    for (float s : samples) {
        float c = std::isnan(s) ? 0.0f : std::clamp(s, -1.0f, 1.0f);
        auto v = static_cast<std::int16_t>(std::lround(c * 32767.0f));
        put16(out, static_cast<std::uint16_t>(v));
    }
    return out;
}

bool writeWav(const std::filesystem::path& file, const std::vector<float>& samples, int channels,
              int frequency, std::string* error) {
    return writeFileAtomically(file, encodeWav(samples, channels, frequency), error);
}

}  // namespace engine
