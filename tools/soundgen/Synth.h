#pragma once
// The sound generator's instruments and mixing: mono voices rendered note by note, a stereo mix
// that can wrap around its end (so that a loop's ringing tails sound at its start, exactly as when
// it repeats), a small reverb and a resonant filter. Everything is repeatable: no clock, no
// unseeded randomness.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace soundgen {

constexpr int kRate = 44100;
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

/// A state-variable filter (low, band and high pass at once) whose cutoff may change per sample.
class Filter {
  public:
    /// `resonance` from 0 (none) to nearly 1 (ringing).
    explicit Filter(float resonance = 0.5f) : damping_(2.0f * (1.0f - resonance) + 0.05f) {}
    void step(float in, float cutoffHz);
    float low() const { return low_; }
    float band() const { return band_; }
    float high() const { return high_; }

  private:
    float damping_;
    float low_ = 0, band_ = 0, high_ = 0;
    float ic1_ = 0, ic2_ = 0;
};

float midiHz(int midi);
std::size_t frames(double seconds);

// Voices: `gate` is how long the note is held (seconds); the result includes its release.
Samples pluck(float hz, float gate, float brightness = 1.0f);
Samples bell(float hz, float gate);
Samples pad(float hz, float gate);
Samples bass(float hz, float gate);
Samples kick();
Samples snare(std::uint32_t seed);
Samples hat(bool open, std::uint32_t seed);
Samples crash(std::uint32_t seed);
/// A tone gliding from f0 to f1 with an exponential decay, optionally square-ish.
Samples glide(float f0, float f1, float seconds, float decay, float attack = 0.003f, float squareness = 0);
/// Noise through a band pass whose centre glides from c0 to c1 Hz.
Samples sweptNoise(float seconds, float c0, float c1, float decay, float resonance, std::uint32_t seed);

/// Adds `voice` into `into` starting at `at` seconds, scaled by `gain` (no wrapping).
void addMono(Samples& into, const Samples& voice, double at, float gain);
/// Scales so that the loudest sample is `peak`.
void normalise(Samples& s, float peak);

/// A stereo mix of a fixed length.
class Stereo {
  public:
    /// `wrap`: sound past the end continues at the start (for loops).
    Stereo(size_t frames, bool wrap) : left_(frames, 0.0f), right_(frames, 0.0f), wrap_(wrap) {}
    /// Adds a mono voice at `at` seconds; `pan` from -1 (left) to 1 (right), equal power.
    void add(const Samples& voice, double at, float gain, float pan);
    /// Adds another mix of the same length, scaled.
    void mix(const Stereo& other, float gain);
    /// A small room reverb; for a wrapped mix it runs over the loop twice so the tail of the end
    /// rings into the start.
    Stereo reverb(float roomSize, float damping) const;
    /// A delay whose echoes alternate between the sides.
    Stereo pingPong(double seconds, float feedback) const;
    /// Gentle saturation and scaling to `peak`.
    void master(float peak);
    /// Interleaved left/right samples.
    Samples interleaved() const;
    size_t size() const { return left_.size(); }
    const Samples& left() const { return left_; }
    const Samples& right() const { return right_; }

  private:
    Samples left_, right_;
    bool wrap_;
};

}  // namespace soundgen
