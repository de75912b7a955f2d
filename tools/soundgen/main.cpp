// soundgen: synthesises the game's sound effects and its music loop and writes them as 16-bit mono
// WAV files (assets/Resources/Sounds by default). The output is the same on every run.
//
//   soundgen [--out DIR]

#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/WavFile.h"

namespace {

constexpr int kRate = 22050;
constexpr float kTwoPi = 6.28318530718f;

using Samples = std::vector<float>;

/// Repeatable white noise in [-1, 1].
class Noise {
  public:
    explicit Noise(std::uint32_t seed) : state_(seed) {}
    float next() {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 23) - 1.0f;
    }

  private:
    std::uint32_t state_;
};

Samples silence(float seconds) {
    return Samples(static_cast<size_t>(seconds * kRate), 0.0f);
}

float t(size_t i) {
    return static_cast<float>(i) / kRate;
}

/// Adds a tone whose frequency moves from f0 to f1, with an attack and an exponential decay.
void addTone(Samples& s, float at, float seconds, float f0, float f1, float gain, float decay,
             float attack = 0.004f, bool square = false) {
    size_t start = static_cast<size_t>(at * kRate);
    size_t n = static_cast<size_t>(seconds * kRate);
    float phase = 0;
    for (size_t i = 0; i < n && start + i < s.size(); ++i) {
        float x = t(i);
        float f = f0 + (f1 - f0) * (x / seconds);
        phase += kTwoPi * f / kRate;
        float env = std::exp(-decay * x) * std::fmin(1.0f, x / attack);
        float release = std::fmin(1.0f, (seconds - x) / 0.01f);  // no click at the end
        float v = square ? (std::sin(phase) >= 0 ? 0.6f : -0.6f) : std::sin(phase);
        s[start + i] += gain * env * release * v;
    }
}

/// Adds a noise burst, smoothed by a one-pole low-pass whose strength moves from `smooth0` to `smooth1`.
void addNoise(Samples& s, float at, float seconds, float gain, float decay, float smooth0, float smooth1,
              std::uint32_t seed) {
    Noise noise(seed);
    size_t start = static_cast<size_t>(at * kRate);
    size_t n = static_cast<size_t>(seconds * kRate);
    float y = 0;
    for (size_t i = 0; i < n && start + i < s.size(); ++i) {
        float x = t(i);
        float k = smooth0 + (smooth1 - smooth0) * (x / seconds);
        y += k * (noise.next() - y);
        float env =
            std::exp(-decay * x) * std::fmin(1.0f, x / 0.002f) * std::fmin(1.0f, (seconds - x) / 0.01f);
        s[start + i] += gain * env * y;
    }
}

float note(int semitonesFromA4) {
    return 440.0f * std::pow(2.0f, static_cast<float>(semitonesFromA4) / 12.0f);
}

Samples shoot() {
    Samples s = silence(0.28f);
    addNoise(s, 0, 0.28f, 0.9f, 9, 0.6f, 0.05f, 7);
    addTone(s, 0, 0.2f, 520, 140, 0.35f, 14);
    return s;
}

Samples back() {
    Samples s = silence(0.18f);
    addTone(s, 0, 0.08f, note(7), note(7), 0.45f, 25);
    addTone(s, 0.08f, 0.1f, note(2), note(2), 0.45f, 25);
    return s;
}

Samples selectClick() {
    Samples s = silence(0.09f);
    addTone(s, 0, 0.09f, 1320, 1180, 0.5f, 45, 0.002f);
    return s;
}

Samples play() {
    Samples s = silence(0.42f);
    const int steps[] = {3, 7, 10, 15};  // C, E, G, C
    for (int i = 0; i < 4; ++i)
        addTone(s, 0.08f * static_cast<float>(i), 0.14f, note(steps[i]), note(steps[i]), 0.35f, 12);
    return s;
}

Samples levelComplete() {
    Samples s = silence(1.3f);
    const int steps[] = {3, 7, 10, 15};
    for (int i = 0; i < 3; ++i)
        addTone(s, 0.12f * static_cast<float>(i), 0.2f, note(steps[i]), note(steps[i]), 0.3f, 6);
    for (int k : {3, 7, 10, 15}) addTone(s, 0.36f, 0.94f, note(k), note(k), 0.16f, 2.5f);
    return s;
}

Samples electric() {
    Samples s = silence(0.6f);
    addTone(s, 0, 0.6f, 60, 55, 0.3f, 3, 0.01f, true);
    addNoise(s, 0, 0.6f, 0.5f, 4, 0.9f, 0.7f, 99);
    return s;
}

Samples powerUp() {
    Samples s = silence(0.55f);
    addTone(s, 0, 0.55f, 300, 1400, 0.35f, 2, 0.01f, true);
    addTone(s, 0, 0.55f, 450, 2100, 0.15f, 2);
    return s;
}

Samples wallHit() {
    Samples s = silence(0.18f);
    addTone(s, 0, 0.18f, 150, 90, 0.8f, 22, 0.001f);
    addNoise(s, 0, 0.05f, 0.4f, 60, 0.5f, 0.2f, 3);
    return s;
}

Samples strikerHit() {
    Samples s = silence(0.12f);
    addTone(s, 0, 0.12f, 950, 820, 0.5f, 40, 0.001f);
    addTone(s, 0, 0.12f, 2300, 2100, 0.2f, 60, 0.001f);
    addNoise(s, 0, 0.03f, 0.35f, 80, 0.8f, 0.4f, 11);
    return s;
}

Samples hit() {
    Samples s = silence(0.14f);
    addTone(s, 0, 0.14f, 420, 300, 0.6f, 30, 0.001f);
    addNoise(s, 0, 0.04f, 0.3f, 70, 0.7f, 0.3f, 5);
    return s;
}

/// Eight seconds of a calm loop: a four-chord pad with a soft arpeggio; every note ends inside the
/// loop, so it repeats without a seam.
Samples music() {
    const float bar = 2.0f;
    Samples s = silence(4 * bar);
    const int chords[4][3] = {{-9, -5, -2}, {-4, 0, 3}, {-7, -3, 0}, {-2, 2, 5}};  // C, F, D minor, G
    for (int c = 0; c < 4; ++c) {
        float at = bar * static_cast<float>(c);
        for (int k : chords[c]) addTone(s, at, bar - 0.02f, note(k - 12), note(k - 12), 0.09f, 0.6f, 0.25f);
        for (int i = 0; i < 8; ++i) {
            int k = chords[c][i % 3] + (i >= 3 && i < 6 ? 12 : 0);
            addTone(s, at + 0.25f * static_cast<float>(i), 0.24f, note(k), note(k), 0.07f, 8, 0.01f);
        }
    }
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app("Writes the game's built-in sounds as WAV files");
    std::string out = std::string(TESSARO_SOURCE_DIR) + "/assets/Resources/Sounds";
    app.add_option("--out", out, "folder for the WAV files");
    CLI11_PARSE(app, argc, argv);

    const std::pair<const char*, std::function<Samples()>> sounds[] = {
        {"Shoot", shoot},
        {"Back", back},
        {"Select", selectClick},
        {"Play", play},
        {"LevelComplete", levelComplete},
        {"Electric", electric},
        {"PowerUp", powerUp},
        {"WallHit", wallHit},
        {"StrikerHit", strikerHit},
        {"Hit", hit},
        {"Music", music},
    };
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    for (const auto& [name, make] : sounds) {
        Samples s = make();
        std::string error;
        auto file = std::filesystem::path(out) / (std::string(name) + ".wav");
        if (!engine::writeWav(file, s, 1, kRate, &error)) {
            std::fprintf(stderr, "soundgen: cannot write %s: %s\n", file.c_str(), error.c_str());
            return 2;
        }
        std::printf("%s  %.2f s\n", file.c_str(), static_cast<double>(s.size()) / kRate);
    }
    return 0;
}
