#pragma once
// ShockWaveHandler: on the striker. Each contact makes a shock-wave burst at the first contact
// point (a clone of the template resource "ShockWave", which removes itself when its particles are
// done) and plays the striker's own clip; a wall contact ("TileMap" in the other object's name)
// shakes the camera unless the coin is being potted; a contact with the coin also plays the effect
// "StrikerHit". Main thread only.

#include <memory>
#include <string_view>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/physics/Collision2D.h"
#include "engine/render/ParticleSystem.h"

namespace tessaro {

class ShockWaveHandler : public engine::ComponentOf<ShockWaveHandler> {
  public:
    /// The resource path of the burst's template.
    static constexpr std::string_view kTemplate = "ShockWave";
    /// The camera's shake on a wall contact: seconds and world units.
    static constexpr float kShakeSeconds = 0.25f;
    static constexpr float kShakeMagnitude = 0.1f;

    /// The burst's template, loaded at each contact.
    engine::Ref<engine::ParticleSystem> particleSystemPrefab;
    /// The burst made at the latest contact.
    engine::Ref<engine::ParticleSystem> particleSystemObj;

    void start() override;
    void onCollisionEnter2D(const engine::Collision2D& col) override;
    /// Puts the latest burst at the first contact point and starts it.
    void PlayParticle(const engine::Collision2D& col);
    /// Plays the carrier's own clip once at min(vol, 1), when it has an audio source.
    virtual void PlayAudio(float vol);

  protected:
    engine::Ref<engine::AudioSource> audioSource;
    std::shared_ptr<engine::AudioClip> clip;
};

}  // namespace tessaro
