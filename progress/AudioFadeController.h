#pragma once
// AudioFadeController: the music's fade-in and fade-out, as routines that the caller runs on one of
// its own components (one step per frame; the routine ends with that component).
//
//   startRoutine(AudioFadeController::FadeIn(music, 0.5f));

#include "engine/audio/AudioSource.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace tessaro {

class AudioFadeController {
  public:
    AudioFadeController() = delete;

    /// Starts the source at volume 0 and raises it by 0.2 x (frame time) / FadeTime per frame
    /// until it reaches 1, where it ends at exactly 1: a fade from silence takes 5 x FadeTime.
    /// A FadeTime of 0 or less (or not a number) sets the volume to 1 at once.
    static engine::Routine FadeIn(engine::Ref<engine::AudioSource> audioSource, float FadeTime);
    /// Lowers the volume by (starting volume) x (frame time) / FadeTime per frame; at 0 it stops
    /// the source and gives it back its starting volume. A FadeTime of 0 or less stops at once.
    static engine::Routine FadeOut(engine::Ref<engine::AudioSource> audioSource, float FadeTime);
};

}  // namespace tessaro
