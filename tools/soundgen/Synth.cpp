#include "tools/soundgen/Synth.h"

#include <algorithm>
#include <cmath>

namespace soundgen {

namespace {

constexpr float kTwoPi = 6.28318530718f;

float seconds(size_t i) {
    return static_cast<float>(i) / kRate;
}

/// Attack-release gate: rises over `attack`, holds until `gate`, then falls over `release`.
float gateEnvelope(float t, float gate, float attack, float release) {
    float a = attack > 0 ? std::min(1.0f, t / attack) : 1.0f;
    float r = t <= gate ? 1.0f : std::max(0.0f, 1.0f - (t - gate) / release);
    return a * r;
}

/// One comb filter with a damped feedback path, for the reverb.
class Comb {
  public:
    Comb(size_t length, float feedback, float damping)
        : buffer_(length, 0.0f), feedback_(feedback), damp_(damping) {}
    float step(float in) {
        float out = buffer_[at_];
        store_ = out * (1 - damp_) + store_ * damp_;
        buffer_[at_] = in + store_ * feedback_;
        at_ = (at_ + 1) % buffer_.size();
        return out;
    }

  private:
    std::vector<float> buffer_;
    float feedback_, damp_;
    float store_ = 0;
    size_t at_ = 0;
};

class Allpass {
  public:
    explicit Allpass(size_t length) : buffer_(length, 0.0f) {}
    float step(float in) {
        float delayed = buffer_[at_];
        float out = delayed - in;
        buffer_[at_] = in + delayed * 0.5f;
        at_ = (at_ + 1) % buffer_.size();
        return out;
    }

  private:
    std::vector<float> buffer_;
    size_t at_ = 0;
};

}  // namespace

void Filter::step(float in, float cutoffHz) {
    // The trapezoidal (zero-delay feedback) form, stable at every cutoff and resonance.
    float fc = std::clamp(cutoffHz, 20.0f, 0.45f * kRate);
    float g = std::tan(3.14159265f * fc / kRate);
    float a1 = 1.0f / (1.0f + g * (g + damping_));
    float a2 = g * a1, a3 = g * a2;
    float v3 = in - ic2_;
    float v1 = a1 * ic1_ + a2 * v3;
    float v2 = ic2_ + a2 * ic1_ + a3 * v3;
    ic1_ = 2 * v1 - ic1_;
    ic2_ = 2 * v2 - ic2_;
    low_ = v2;
    band_ = v1;
    high_ = in - damping_ * v1 - v2;
}

float midiHz(int midi) {
    return 440.0f * std::pow(2.0f, static_cast<float>(midi - 69) / 12.0f);
}

size_t frames(double secondsLong) {
    return static_cast<size_t>(std::lround(secondsLong * kRate));
}

Samples pluck(float hz, float gate, float brightness) {
    const float release = 0.08f;
    Samples s(frames(gate + release), 0.0f);
    for (size_t i = 0; i < s.size(); ++i) {
        float t = seconds(i);
        float v = 0;
        // Harmonics fade faster the higher they are, like a plucked string.
        for (int k = 1; k <= 6; ++k) {
            float fk = hz * static_cast<float>(k);
            if (fk > 12000) break;
            float amp = std::pow(static_cast<float>(k), -1.3f) * (k == 1 ? 1.0f : brightness);
            v += amp * std::exp(-t * (3.0f + 2.5f * static_cast<float>(k))) * std::sin(kTwoPi * fk * t);
        }
        s[i] = v * gateEnvelope(t, gate, 0.004f, release);
    }
    return s;
}

Samples bell(float hz, float gate) {
    // Two-operator FM: a sine carrier whose modulation index decays, so the attack is bright and the
    // tail a pure tone; a soft third partial adds body.
    const float release = 0.25f;
    Samples s(frames(gate + release + 0.4f), 0.0f);
    for (size_t i = 0; i < s.size(); ++i) {
        float t = seconds(i);
        float index = 1.6f * std::exp(-t * 6.0f);
        float v = std::sin(kTwoPi * hz * t + index * std::sin(kTwoPi * hz * 2.0f * t));
        v += 0.12f * std::sin(kTwoPi * hz * 3.0f * t) * std::exp(-t * 9.0f);
        float env = std::exp(-t * 2.2f) * gateEnvelope(t, gate + 0.4f, 0.006f, release);
        s[i] = v * env;
    }
    return s;
}

Samples pad(float hz, float gate) {
    const float attack = 0.35f, release = 0.5f;
    Samples s(frames(gate + release), 0.0f);
    for (size_t i = 0; i < s.size(); ++i) {
        float t = seconds(i);
        float v = 0;
        // Three slightly detuned soft saws (five harmonics each) beat slowly against each other.
        for (float detune : {-0.004f, 0.0f, 0.005f})
            for (int k = 1; k <= 5; ++k)
                v += std::sin(kTwoPi * hz * (1 + detune) * static_cast<float>(k) * t) /
                     static_cast<float>(k * k);
        float tremolo = 1.0f + 0.08f * std::sin(kTwoPi * 0.5f * t);
        s[i] = v * 0.33f * tremolo * gateEnvelope(t, gate, attack, release);
    }
    return s;
}

Samples bass(float hz, float gate) {
    const float release = 0.05f;
    Samples s(frames(gate + release), 0.0f);
    for (size_t i = 0; i < s.size(); ++i) {
        float t = seconds(i);
        float body = std::sin(kTwoPi * hz * t) + 0.45f * std::sin(kTwoPi * 2 * hz * t) * std::exp(-t * 4) +
                     0.2f * std::sin(kTwoPi * 3 * hz * t) * std::exp(-t * 8);
        s[i] = body * (0.6f + 0.4f * std::exp(-t * 5)) * gateEnvelope(t, gate, 0.006f, release);
    }
    return s;
}

Samples kick() {
    Samples s(frames(0.4), 0.0f);
    float phase = 0;
    Noise n(17);
    for (size_t i = 0; i < s.size(); ++i) {
        float t = seconds(i);
        float hz = 48 + 110 * std::exp(-t * 28);
        phase += kTwoPi * hz / kRate;
        float click = t < 0.004f ? n.next() * (1 - t / 0.004f) * 0.4f : 0;
        s[i] = std::sin(phase) * std::exp(-t * 7) * std::min(1.0f, t / 0.001f) + click;
    }
    return s;
}

Samples snare(std::uint32_t seed) {
    Samples s(frames(0.28), 0.0f);
    Noise n(seed);
    Filter f(0.2f);
    for (size_t i = 0; i < s.size(); ++i) {
        float t = seconds(i);
        f.step(n.next(), 5000);
        float noise = (f.band() * 1.4f + f.high() * 0.4f) * std::exp(-t * 16);
        float tone = 0.5f * std::sin(kTwoPi * 185 * t) * std::exp(-t * 30);
        s[i] = (noise + tone) * std::min(1.0f, t / 0.001f);
    }
    return s;
}

Samples hat(bool open, std::uint32_t seed) {
    Samples s(frames(open ? 0.3 : 0.07), 0.0f);
    Noise n(seed);
    Filter f(0.3f);
    for (size_t i = 0; i < s.size(); ++i) {
        float t = seconds(i);
        f.step(n.next(), 7000);
        s[i] = f.high() * std::exp(-t * (open ? 11.0f : 70.0f)) * std::min(1.0f, t / 0.0005f);
    }
    return s;
}

Samples crash(std::uint32_t seed) {
    Samples s(frames(1.6), 0.0f);
    Noise n(seed);
    Filter f(0.1f);
    for (size_t i = 0; i < s.size(); ++i) {
        float t = seconds(i);
        f.step(n.next(), 6500);
        s[i] = (f.high() + 0.3f * f.band()) * std::exp(-t * 2.6f) * std::min(1.0f, t / 0.002f);
    }
    return s;
}

Samples glide(float f0, float f1, float secondsLong, float decay, float attack, float squareness) {
    Samples s(frames(secondsLong), 0.0f);
    float phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        float t = seconds(i);
        float hz = f0 + (f1 - f0) * (t / secondsLong);
        phase += kTwoPi * hz / kRate;
        float v = std::sin(phase);
        // A softened square: the sine pushed towards its sign.
        if (squareness > 0) v = std::tanh(v * (1 + 6 * squareness)) / std::tanh(1 + 6 * squareness);
        float end = std::min(1.0f, (secondsLong - t) / 0.01f);
        s[i] = v * std::exp(-decay * t) * std::min(1.0f, t / attack) * end;
    }
    return s;
}

Samples sweptNoise(float secondsLong, float c0, float c1, float decay, float resonance, std::uint32_t seed) {
    Samples s(frames(secondsLong), 0.0f);
    Noise n(seed);
    Filter f(resonance);
    for (size_t i = 0; i < s.size(); ++i) {
        float t = seconds(i);
        float c = c0 * std::pow(c1 / c0, t / secondsLong);
        f.step(n.next(), c);
        float end = std::min(1.0f, (secondsLong - t) / 0.01f);
        s[i] = f.band() * std::exp(-decay * t) * std::min(1.0f, t / 0.003f) * end;
    }
    return s;
}

void addMono(Samples& into, const Samples& voice, double at, float gain) {
    size_t start = frames(at);
    for (size_t i = 0; i < voice.size() && start + i < into.size(); ++i) into[start + i] += gain * voice[i];
}

void normalise(Samples& s, float peak) {
    float m = 0;
    for (float v : s) m = std::max(m, std::fabs(v));
    if (m <= 0) return;
    for (float& v : s) v *= peak / m;
}

void Stereo::add(const Samples& voice, double at, float gain, float pan) {
    float angle = (std::clamp(pan, -1.0f, 1.0f) + 1) * 0.25f * 3.14159265f;
    float gl = gain * std::cos(angle) * 1.41421356f, gr = gain * std::sin(angle) * 1.41421356f;
    size_t start = frames(at), n = left_.size();
    for (size_t i = 0; i < voice.size(); ++i) {
        size_t k = start + i;
        if (k >= n) {
            if (!wrap_) break;
            k %= n;
        }
        left_[k] += gl * voice[i];
        right_[k] += gr * voice[i];
    }
}

void Stereo::mix(const Stereo& other, float gain) {
    for (size_t i = 0; i < left_.size() && i < other.left_.size(); ++i) {
        left_[i] += gain * other.left_[i];
        right_[i] += gain * other.right_[i];
    }
}

Stereo Stereo::reverb(float roomSize, float damping) const {
    // Parallel combs into series all-passes per side; the right side's delays are a little longer so
    // the two sides differ.
    const size_t combs[] = {1116, 1188, 1277, 1356, 1422, 1491};
    const size_t allpasses[] = {556, 441, 341};
    Stereo out(left_.size(), wrap_);
    for (int side = 0; side < 2; ++side) {
        std::vector<Comb> c;
        std::vector<Allpass> a;
        for (size_t len : combs) c.emplace_back(len + (side ? 23u : 0u), roomSize, damping);
        for (size_t len : allpasses) a.emplace_back(len + (side ? 23u : 0u));
        const Samples& in = side ? right_ : left_;
        Samples& dst = side ? out.right_ : out.left_;
        size_t n = in.size(), passes = wrap_ ? 2 : 1;
        for (size_t i = 0; i < n * passes; ++i) {
            float x = in[i % n] * 0.1f, y = 0;
            for (auto& comb : c) y += comb.step(x);
            for (auto& ap : a) y = ap.step(y);
            if (i >= n * (passes - 1)) dst[i % n] = y;
        }
    }
    return out;
}

Stereo Stereo::pingPong(double secondsLong, float feedback) const {
    size_t d = frames(secondsLong), n = left_.size();
    Stereo out(n, wrap_);
    std::vector<float> bl(d, 0.0f), br(d, 0.0f);
    size_t at = 0, passes = wrap_ ? 2 : 1;
    for (size_t i = 0; i < n * passes; ++i) {
        float mono = 0.5f * (left_[i % n] + right_[i % n]);
        float l = bl[at], r = br[at];
        bl[at] = mono + r * feedback;  // the left line feeds from the right one and back
        br[at] = l * feedback;
        at = (at + 1) % d;
        if (i >= n * (passes - 1)) out.left_[i % n] = l, out.right_[i % n] = r;
    }
    return out;
}

void Stereo::master(float peak) {
    float m = 0;
    for (size_t i = 0; i < left_.size(); ++i) m = std::max({m, std::fabs(left_[i]), std::fabs(right_[i])});
    if (m <= 0) return;
    // Scale to a level where tanh only rounds the loudest peaks, then to the wanted peak.
    const float drive = 1.2f;
    float norm = std::tanh(drive);
    for (size_t i = 0; i < left_.size(); ++i) {
        left_[i] = std::tanh(left_[i] / m * drive) / norm * peak;
        right_[i] = std::tanh(right_[i] / m * drive) / norm * peak;
    }
}

Samples Stereo::interleaved() const {
    Samples s(left_.size() * 2);
    for (size_t i = 0; i < left_.size(); ++i) s[2 * i] = left_[i], s[2 * i + 1] = right_[i];
    return s;
}

}  // namespace soundgen
