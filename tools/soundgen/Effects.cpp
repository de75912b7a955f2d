#include "tools/soundgen/Effects.h"

#include <cmath>

namespace soundgen {

namespace {

Samples silence(double seconds) {
    return Samples(frames(seconds), 0.0f);
}

/// A short echo tail, so that short sounds sit in the same room as the music.
void room(Samples& s, double delay, float feedback) {
    size_t d = frames(delay);
    for (size_t i = d; i < s.size(); ++i) s[i] += feedback * s[i - d];
}

/// Release: a whoosh as the striker leaves, with a soft thump under it.
Samples shoot() {
    Samples s = silence(0.4);
    addMono(s, sweptNoise(0.32f, 2600, 500, 7, 0.6f, 7), 0, 0.9f);
    addMono(s, glide(170, 55, 0.18f, 14, 0.002f), 0, 0.7f);
    addMono(s, glide(900, 300, 0.06f, 40, 0.001f, 0.3f), 0, 0.15f);
    normalise(s, 0.8f);
    return s;
}

/// Back: two soft notes stepping down.
Samples back() {
    Samples s = silence(0.35);
    addMono(s, pluck(midiHz(79), 0.08f, 0.6f), 0, 0.6f);
    addMono(s, pluck(midiHz(74), 0.12f, 0.6f), 0.09, 0.6f);
    room(s, 0.07, 0.2f);
    normalise(s, 0.6f);
    return s;
}

/// Select: a round, bubbly pop that rises.
Samples selectPop() {
    Samples s = silence(0.14);
    addMono(s, glide(520, 1250, 0.07f, 38, 0.001f), 0, 0.9f);
    addMono(s, pluck(midiHz(88), 0.05f, 0.3f), 0.015, 0.25f);
    normalise(s, 0.6f);
    return s;
}

/// Play: a bright arpeggio up the C major chord.
Samples play() {
    Samples s = silence(0.9);
    const int notes[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i) {
        addMono(s, bell(midiHz(notes[i]), i == 3 ? 0.3f : 0.08f), 0.07 * i, 0.5f);
        addMono(s, pluck(midiHz(notes[i]), 0.06f, 0.8f), 0.07 * i, 0.3f);
    }
    addMono(s, bell(midiHz(96), 0.05f), 0.3, 0.12f);
    room(s, 0.09, 0.25f);
    normalise(s, 0.75f);
    return s;
}

/// Level complete: a rising fanfare into a ringing C major chord with a shimmer on top.
Samples levelComplete() {
    Samples s = silence(2.0);
    const int run[] = {67, 72, 76, 79};
    for (int i = 0; i < 4; ++i) {
        addMono(s, bell(midiHz(run[i]), 0.1f), 0.1 * i, 0.45f);
        addMono(s, pluck(midiHz(run[i]), 0.08f, 0.9f), 0.1 * i, 0.3f);
    }
    for (int m : {72, 76, 79, 84}) {
        addMono(s, bell(midiHz(m), 0.9f), 0.42, 0.32f);
        addMono(s, pad(midiHz(m - 12), 0.8f), 0.42, 0.12f);
    }
    addMono(s, bass(midiHz(48), 0.9f), 0.42, 0.35f);
    Noise pick(31);
    const int shimmer[] = {84, 86, 88, 91, 93, 96};
    for (int i = 0; i < 9; ++i) {
        int m = shimmer[static_cast<int>((pick.next() + 1) * 2.99f)];
        addMono(s, bell(midiHz(m), 0.05f), 0.5 + 0.09 * i, 0.1f * (1 - i / 10.0f));
    }
    room(s, 0.11, 0.25f);
    normalise(s, 0.85f);
    return s;
}

/// Electric: a buzzing, crackling zap.
Samples electric() {
    Samples s = silence(0.65);
    Samples buzz = glide(72, 64, 0.6f, 3, 0.005f, 1.0f);
    Noise gate(99);
    // The buzz stutters: every few milliseconds its level jumps at random.
    float level = 1;
    for (size_t i = 0; i < buzz.size(); ++i) {
        if (i % 220 == 0) level = 0.35f + 0.65f * std::fabs(gate.next());
        buzz[i] *= level;
    }
    addMono(s, buzz, 0, 0.45f);
    addMono(s, sweptNoise(0.6f, 4500, 2000, 4, 0.75f, 123), 0, 0.6f);
    for (int i = 0; i < 7; ++i)
        addMono(s, sweptNoise(0.025f, 6000, 3000, 30, 0.4f, 200u + static_cast<std::uint32_t>(i)),
                0.02 + i * 0.08, 0.5f);
    normalise(s, 0.75f);
    return s;
}

/// Power up: a quick climb of steps under a rising, wavering sweep.
Samples powerUp() {
    Samples s = silence(0.75);
    const int steps[] = {72, 76, 79, 84, 88, 91};
    for (int i = 0; i < 6; ++i)
        addMono(s, glide(midiHz(steps[i]), midiHz(steps[i]), 0.09f, 10, 0.002f, 0.4f), 0.055 * i, 0.3f);
    Samples sweep = glide(380, 1500, 0.55f, 2.5f, 0.01f);
    for (size_t i = 0; i < sweep.size(); ++i)
        sweep[i] *= 0.75f + 0.25f * std::sin(6.2831853f * 14 * static_cast<float>(i) / kRate);
    addMono(s, sweep, 0, 0.35f);
    room(s, 0.08, 0.25f);
    normalise(s, 0.75f);
    return s;
}

/// Wall hit: a short, padded thud.
Samples wallHit() {
    Samples s = silence(0.22);
    addMono(s, glide(125, 70, 0.2f, 22, 0.001f), 0, 0.9f);
    addMono(s, glide(260, 200, 0.08f, 45, 0.001f), 0, 0.25f);
    addMono(s, sweptNoise(0.03f, 1800, 600, 60, 0.2f, 3), 0, 0.5f);
    normalise(s, 0.8f);
    return s;
}

/// Striker hits coin: the bright clack of two hard discs.
Samples strikerHit() {
    Samples s = silence(0.14);
    addMono(s, glide(1900, 1850, 0.12f, 55, 0.0005f), 0, 0.6f);
    addMono(s, glide(2950, 2900, 0.1f, 75, 0.0005f), 0, 0.35f);
    addMono(s, glide(4200, 4150, 0.06f, 95, 0.0005f), 0, 0.2f);
    addMono(s, sweptNoise(0.012f, 6000, 4000, 200, 0.2f, 11), 0, 0.7f);
    normalise(s, 0.7f);
    return s;
}

/// The striker's own contact tick (every contact; softer than the named effects).
Samples hit() {
    Samples s = silence(0.11);
    addMono(s, glide(880, 700, 0.1f, 45, 0.0008f), 0, 0.7f);
    addMono(s, sweptNoise(0.01f, 4000, 2500, 200, 0.2f, 5), 0, 0.4f);
    normalise(s, 0.5f);
    return s;
}

}  // namespace

std::vector<std::pair<std::string, Samples>> effects() {
    return {
        {"Shoot", shoot()},
        {"Back", back()},
        {"Select", selectPop()},
        {"Play", play()},
        {"LevelComplete", levelComplete()},
        {"Electric", electric()},
        {"PowerUp", powerUp()},
        {"WallHit", wallHit()},
        {"StrikerHit", strikerHit()},
        {"Hit", hit()},
    };
}

}  // namespace soundgen
