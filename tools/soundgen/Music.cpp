// The music loop: 24 bars at 120 beats a minute (48 seconds) in C major. Section A (8 bars) states
// the tune over C G Am F, section B (8 bars) answers it lower over Am F C G Am F Dm G with lighter
// drums, and A returns fuller (a bell doubling the tune, a sparkling arpeggio) and ends on G so that
// the loop falls back onto its first C. Notes ringing past the end are mixed into the start, and
// the reverb and echo run over the loop twice, so the seam cannot be heard.
#include "tools/soundgen/Music.h"

#include <cmath>

namespace soundgen {

namespace {

constexpr double kBeat = 0.5;  // seconds (120 beats a minute)
constexpr int kBars = 24;

struct Note {
    double beat;  // within its bar
    double length;
    int midi;
};

enum Chord { C, G, Am, F, Dm };

const int kVoicing[5][3] = {{60, 64, 67}, {59, 62, 67}, {60, 64, 69}, {60, 65, 69}, {62, 65, 69}};
const int kBassRoot[5] = {36, 43, 45, 41, 38};

const Chord kChords[kBars] = {C,  G, Am, F, C,  G, F,  G,   // A
                              Am, F, C,  G, Am, F, Dm, G,   // B
                              C,  G, Am, F, C,  G, F,  G};  // A again

using Bar = std::vector<Note>;

// The tune, bar by bar (MIDI: 60 is middle C).
const Bar kTuneA[8] = {
    {{0, 1, 76}, {1, 0.5, 79}, {1.5, 0.5, 76}, {2, 1, 74}, {3, 1, 72}},
    {{0, 1.5, 74}, {1.5, 0.5, 71}, {2, 1, 67}, {3, 1, 71}},
    {{0, 1, 72}, {1, 1, 76}, {2, 1.5, 81}, {3.5, 0.5, 79}},
    {{0, 1.5, 77}, {1.5, 0.5, 76}, {2, 2, 72}},
    {{0, 0.5, 76}, {0.5, 0.5, 77}, {1, 1, 79}, {2, 1, 84}, {3, 1, 79}},
    {{0, 1, 83}, {1, 0.5, 81}, {1.5, 0.5, 79}, {2, 2, 74}},
    {{0, 1, 81}, {1, 0.5, 79}, {1.5, 0.5, 77}, {2, 1, 76}, {3, 1, 72}},
    {{0, 3, 74}, {3.5, 0.5, 67}},
};
const Bar kTuneB[8] = {
    {{0, 1.5, 72}, {1.5, 0.5, 71}, {2, 2, 69}},
    {{0, 1, 69}, {1, 1, 72}, {2, 2, 77}},
    {{0, 1.5, 76}, {1.5, 0.5, 74}, {2, 1, 72}, {3, 1, 76}},
    {{0, 3, 74}, {3, 1, 71}},
    {{0, 1, 72}, {1, 1, 76}, {2, 1.5, 81}, {3.5, 0.5, 79}},
    {{0, 1, 81}, {1, 1, 77}, {2, 2, 72}},
    {{0, 1, 74}, {1, 1, 77}, {2, 1, 81}, {3, 1, 77}},
    {{0, 2, 79}, {2, 0.5, 77}, {2.5, 0.5, 76}, {3, 1, 74}},
};
// The last bar of the returning A leads back to the first C.
const Bar kTuneEnd = {{0, 1, 79}, {1, 1, 77}, {2, 1, 74}, {3, 1, 71}};

double at(int bar, double beat) {
    return (bar * 4 + beat) * kBeat;
}

}  // namespace

double musicSeconds() {
    return kBars * 4 * kBeat;
}

Samples music() {
    const size_t n = frames(musicSeconds());
    Stereo dry(n, true), wet(n, true), echo(n, true);

    for (int bar = 0; bar < kBars; ++bar) {
        const int section = bar / 8;  // 0: A, 1: B, 2: A again
        const int inSection = bar % 8;
        const Chord chord = kChords[bar];

        // Drums.
        bool light = section == 1 && inSection < 4;
        for (int beat = 0; beat < 4; ++beat) {
            if (beat == 0 || (!light && beat == 2)) dry.add(kick(), at(bar, beat), 0.75f, 0);
            if (!light && (beat == 1 || beat == 3)) {
                dry.add(snare(static_cast<std::uint32_t>(bar * 4 + beat)), at(bar, beat), 0.42f, 0.05f);
                wet.add(snare(static_cast<std::uint32_t>(bar * 4 + beat)), at(bar, beat), 0.25f, 0.05f);
            }
        }
        if (!light && bar % 2 == 1) dry.add(kick(), at(bar, 2.5), 0.5f, 0);
        for (int e = 0; e < 8; ++e) {
            bool offbeat = e % 2 == 1;
            if (light && !offbeat) continue;
            bool open = e == 7 && bar % 4 == 3;
            dry.add(hat(open, static_cast<std::uint32_t>(1000 + bar * 8 + e)), at(bar, e * 0.5),
                    open ? 0.12f : (offbeat ? 0.16f : 0.08f), 0.3f);
        }
        for (int s = 0; s < 16 && section == 2; ++s)
            dry.add(hat(false, static_cast<std::uint32_t>(5000 + bar * 16 + s)), at(bar, s * 0.25),
                    s % 4 == 2 ? 0.06f : 0.03f, -0.4f);
        if (bar == 15)  // a fill into the returning A
            for (double b : {3.0, 3.25, 3.5, 3.75})
                dry.add(snare(static_cast<std::uint32_t>(9000 + b * 4)), at(bar, b),
                        0.3f + 0.05f * (b - 3) * 4, -0.1f);
        if (bar == 0 || bar == 16) {
            dry.add(crash(77), at(bar, 0), 0.2f, -0.2f);
            wet.add(crash(77), at(bar, 0), 0.15f, -0.2f);
        }

        // Bass: root, a pickup on the and of two, the fifth, the octave.
        int root = kBassRoot[chord];
        const Note bassLine[] = {
            {0, 0.9, root}, {1.5, 0.4, root}, {2, 0.9, root + 7}, {3, 0.45, root + 12}, {3.5, 0.4, root}};
        for (const auto& b : bassLine)
            dry.add(bass(midiHz(b.midi), static_cast<float>(b.length * kBeat)), at(bar, b.beat), 0.36f, 0);

        // Off-beat plucked chords; a soft pad under B and the returning A.
        for (double b : {0.5, 1.5, 2.5, 3.5})
            for (int k = 0; k < 3; ++k) {
                auto v = pluck(midiHz(kVoicing[chord][k]), 0.16f, 0.7f);
                float pan = -0.35f + 0.1f * static_cast<float>(k);
                dry.add(v, at(bar, b), 0.16f, pan);
                wet.add(v, at(bar, b), 0.08f, pan);
            }
        if (section >= 1)
            for (int k = 0; k < 3; ++k) {
                auto v = pad(midiHz(kVoicing[chord][k] - 12 + (k == 2 ? 12 : 0)),
                             static_cast<float>(4 * kBeat - 0.1));
                float pan = -0.6f + 0.6f * static_cast<float>(k);
                dry.add(v, at(bar, 0), 0.05f, pan);
                wet.add(v, at(bar, 0), 0.05f, pan);
            }

        // The tune.
        const Bar& tune = section == 1 ? kTuneB[inSection]
                                       : (section == 2 && inSection == 7 ? kTuneEnd : kTuneA[inSection]);
        for (const auto& note : tune) {
            float gate = static_cast<float>(note.length * kBeat * 0.9);
            auto lead = bell(midiHz(note.midi), gate);
            dry.add(lead, at(bar, note.beat), section == 1 ? 0.24f : 0.3f, 0.1f);
            wet.add(lead, at(bar, note.beat), 0.12f, 0.1f);
            echo.add(lead, at(bar, note.beat), 0.1f, 0.1f);
            if (section == 2) dry.add(bell(midiHz(note.midi + 12), gate), at(bar, note.beat), 0.07f, 0.35f);
        }

        // A sparkling arpeggio of the chord, two octaves up, in the returning A.
        if (section == 2)
            for (int s = 0; s < 8; ++s) {
                int midi = kVoicing[chord][s % 3] + 12 + (s >= 4 ? 12 : 0);
                auto v = pluck(midiHz(midi), 0.1f, 0.5f);
                dry.add(v, at(bar, s * 0.5 + 0.25), 0.05f, 0.45f);
                echo.add(v, at(bar, s * 0.5 + 0.25), 0.05f, 0.45f);
            }
    }

    dry.mix(wet.reverb(0.82f, 0.35f), 0.9f);
    dry.mix(echo.pingPong(0.75 * kBeat, 0.35f), 0.6f);
    dry.master(0.85f);
    return dry.interleaved();
}

}  // namespace soundgen
