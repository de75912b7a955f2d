#include "game/ShockWaveHandler.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Templates.h"
#include "game/CameraShake.h"
#include "game/CheckCollision.h"
#include "progress/AudioHandler.h"

namespace tessaro {

void ShockWaveHandler::start() {
    if (auto* source = gameObject().getComponent<engine::AudioSource>()) {
        audioSource = source->refAs<engine::AudioSource>();
        clip = source->clip();
    }
    // The burst is built now, pictures and all, rather than at the first hit in the middle of a shot.
    engine().require<engine::Templates>().load(kTemplate);
}

void ShockWaveHandler::onCollisionEnter2D(const engine::Collision2D& col) {
    particleSystemObj.reset();
    particleSystemPrefab.reset();
    if (engine::GameObject* prefab = engine().require<engine::Templates>().load(kTemplate))
        if (auto* system = prefab->getComponent<engine::ParticleSystem>()) {
            particleSystemPrefab = system->refAs<engine::ParticleSystem>();
            engine::GameObject& burst = engine().instantiate(*prefab);
            if (auto* clone = burst.getComponent<engine::ParticleSystem>())
                particleSystemObj = clone->refAs<engine::ParticleSystem>();
        }
    PlayParticle(col);
    PlayAudio(1);
    engine::GameObject* other = col.gameObject.get();
    if (!other) return;
    if (!CheckCollision::IsGameOver && other->name().find("TileMap") != std::string::npos)
        if (CameraShake* shake = CameraShake::Instance.get())
            startRoutine(shake->Shake(kShakeSeconds, kShakeMagnitude));
    if (other->compareTag("Coin")) AudioHandler::Play("StrikerHit");
}

void ShockWaveHandler::PlayParticle(const engine::Collision2D& col) {
    engine::ParticleSystem* burst = particleSystemObj.get();
    if (!burst) return;
    engine::Vec2 at = col.contacts.empty() ? transform().position().xy() : col.contacts.front().point;
    burst->transform().setPosition({at.x, at.y, 0});
    burst->play();
}

void ShockWaveHandler::PlayAudio(float vol) {
    engine::AudioSource* source = audioSource.get();
    if (!source) return;
    source->setVolume(std::min(vol, 1.0f));
    if (clip) source->playOneShot(clip);
}

}  // namespace tessaro
