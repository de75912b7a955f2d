#pragma once
// The audio player's scene object: "AudioHandler" with the music source first (the looping music,
// not started on its own: the player fades it in) and the effects source second, and the effect
// clips. Every scene adds one; the first survives and later copies remove themselves.

#include "engine/core/Engine.h"

namespace tessaro {

class AudioHandler;

/// Adds the audio player's object to the scene being built.
AudioHandler& AddAudioHandler(engine::Engine& engine);

}  // namespace tessaro
