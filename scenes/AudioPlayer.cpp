#include "scenes/AudioPlayer.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "progress/AudioHandler.h"

namespace tessaro {

AudioHandler& AddAudioHandler(engine::Engine& e) {
    auto& o = e.createObject(std::string(AudioHandler::kObjectName));
    auto& music = o.addComponent<engine::AudioSource>();
    music.playOnAwake = false;
    music.setLoop(true);
    music.setClip(engine::AudioClip::load(e, "Sounds/Music"));
    auto& effects = o.addComponent<engine::AudioSource>();
    effects.playOnAwake = false;
    auto& player = o.addComponent<AudioHandler>();
    auto clip = [&](const char* name) { return engine::AudioClip::load(e, std::string("Sounds/") + name); };
    player.shootClip = clip("Shoot");
    player.backClip = clip("Back");
    player.selectClip = clip("Select");
    player.playClip = clip("Play");
    player.levelCompleteClip = clip("LevelComplete");
    player.electricClip = clip("Electric");
    player.powerUpClip = clip("PowerUp");
    player.wallHitClip = clip("WallHit");
    player.strikerHitClip = clip("StrikerHit");
    return player;
}

}  // namespace tessaro
