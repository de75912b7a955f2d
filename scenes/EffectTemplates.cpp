#include "scenes/EffectTemplates.h"

#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Templates.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteAssets.h"
#include "engine/render/SpriteRenderer.h"

namespace tessaro {

namespace {

using engine::Color;
using engine::ParticleSystem;

std::shared_ptr<engine::Sprite> picture(engine::Engine& e, const std::string& path) {
    return engine::loadSprite(e, path, kBoardPixelsPerUnit);
}

/// A particle system that plays once and removes its object when its last particle is gone.
ParticleSystem& oneShot(engine::GameObject& o, float duration, int order) {
    auto& ps = o.addComponent<ParticleSystem>();
    ps.duration = duration;
    ps.looping = false;
    ps.simulationSpace = engine::ParticleSpace::Local;
    ps.setSortingOrder(order);
    return ps;
}

void shockWave(engine::Engine& e, engine::GameObject& root) {
    // The ring: one particle that grows and fades where the striker touched.
    auto& ring = oneShot(root, 0.3f, BoardOrder::kEffects);
    ring.playOnAwake = false;
    ring.stopAction = engine::ParticleStopAction::Destroy;
    ring.sprite = picture(e, "Sprites/Effects/ShockWave");
    ring.bursts = {{0, 1}};
    ring.startLifetime = 0.3f;
    ring.startSpeed = 0;
    ring.startSize = 0.35f;
    ring.shape = engine::EmitterShape::Point;
    ring.sizeOverLifetime = engine::Curve::linear(0.4f, 2.2f);
    ring.colorOverLifetime = engine::Gradient::linear(Color{1, 1, 1, 0.9f}, Color{1, 1, 1, 0});
    // Sparks flying off it.
    auto& sparksObject = e.createObject("Sparks", &root);
    auto& sparks = oneShot(sparksObject, 0.3f, BoardOrder::kEffects);
    sparks.sprite = picture(e, "Sprites/Effects/Spark");
    sparks.bursts = {{0, 7}};
    sparks.startLifetime = {0.15f, 0.3f};
    sparks.startSpeed = {2, 4};
    sparks.startSize = {0.08f, 0.16f};
    sparks.startRotation = {0, 90};
    sparks.radius = 0.05f;
    sparks.drag = 2;
    sparks.startColorChoices = {Color::bytes(255, 244, 190), Color::bytes(255, 255, 255),
                                Color::bytes(160, 230, 255)};
    sparks.sizeOverLifetime = engine::Curve::linear(1, 0.2f);
}

void confetti(engine::Engine& e, engine::GameObject& root) {
    // Six showers of paper pieces, one per colour, bursting up from the top edge and fluttering
    // down over the board. The scene scales the whole object with the level's camera size.
    for (int i = 1; i <= 6; ++i) {
        auto& o = e.createObject("Pieces " + std::to_string(i), &root);
        auto& ps = oneShot(o, 2.5f, BoardOrder::kConfetti);
        ps.sprite = picture(e, "Sprites/Effects/Confetti_" + std::to_string(i));
        ps.bursts = {{0, 12}, {0.35f, 8}};
        ps.rateOverTime = 6;
        ps.shape = engine::EmitterShape::Circle;
        ps.radius = 3.2f;
        ps.arc = 180;  // upward, then down with gravity
        // Heavy and slowed enough to cross the whole view within their lives: the pieces fall at
        // up to about 5.4 units a second (gravity over drag), over a view about 12 units tall.
        ps.startLifetime = {3.5f, 4.5f};
        ps.startSpeed = {0.5f, 3};
        ps.startSize = {0.22f, 0.34f};
        ps.startRotation = {0, 360};
        ps.angularVelocity = {-360, 360};
        ps.gravityModifier = 0.55f;
        ps.drag = 1;
        ps.colorOverLifetime = {{{0, Color::white()}, {0.8f, Color::white()}, {1, Color{1, 1, 1, 0}}}};
    }
}

void flash(engine::Engine& e, engine::GameObject& root, const char* picturePath, Color sparkColor) {
    // A burst picture that swells and fades over the pocket, and a ring of sparks.
    auto& burst = oneShot(root, 0.6f, BoardOrder::kEffects);
    burst.sprite = picture(e, picturePath);
    burst.bursts = {{0, 1}};
    burst.startLifetime = 0.8f;
    burst.startSpeed = 0;
    burst.startSize = 2.2f;
    burst.shape = engine::EmitterShape::Point;
    burst.sizeOverLifetime = {{{0, 0.3f}, {0.25f, 1.1f}, {1, 1.3f}}};
    burst.colorOverLifetime = {{{0, Color::white()}, {0.6f, Color::white()}, {1, Color{1, 1, 1, 0}}}};
    auto& sparksObject = e.createObject("Sparks", &root);
    auto& sparks = oneShot(sparksObject, 0.6f, BoardOrder::kEffects);
    sparks.sprite = picture(e, "Sprites/Effects/Spark");
    sparks.bursts = {{0, 16}};
    sparks.startLifetime = {0.4f, 0.7f};
    sparks.startSpeed = {2.5f, 5};
    sparks.startSize = {0.15f, 0.3f};
    sparks.drag = 2.5f;
    sparks.radius = 0.2f;
    sparks.startColor = sparkColor;
    sparks.sizeOverLifetime = engine::Curve::linear(1, 0);
}

void pocketCircle(engine::Engine& e, engine::GameObject& root) {
    // A dashed ring turning slowly, and rings that grow out of the pocket and fade, in a loop.
    auto& ringObject = e.createObject("Ring", &root);
    auto& ring = ringObject.addComponent<engine::SpriteRenderer>();
    ring.setSprite(picture(e, "Sprites/Pieces/PocketRing"));
    ring.setSortingOrder(BoardOrder::kPocket);
    auto& pulseObject = e.createObject("Pulse", &root);
    auto& pulse = pulseObject.addComponent<engine::SpriteRenderer>();
    pulse.setSortingOrder(BoardOrder::kPocket);

    using P = engine::AnimatedProperty;
    auto controller = std::make_shared<engine::AnimatorController>();
    engine::AnimationTrack turn{.path = "Ring",
                                .property = P::Rotation,
                                .keys = {{0, engine::Vec3{0, 0, 0}}, {6, engine::Vec3{0, 0, -360}}}};
    // Five pulses of eight frames in the ring's one turn, so that the loop is seamless.
    engine::AnimationTrack frames{.path = "Pulse", .property = P::Sprite};
    for (int pulseNo = 0; pulseNo < 5; ++pulseNo)
        for (int i = 0; i < 8; ++i)
            frames.keys.push_back({1.2f * static_cast<float>(pulseNo) + 0.15f * static_cast<float>(i),
                                   picture(e, "Sprites/Pieces/PocketCircle_" + std::to_string(i + 1))});
    engine::AnimationClip clip;
    clip.tracks = {turn, frames};
    controller->states = {{.name = "Play", .clip = clip, .loop = true}};
    root.addComponent<engine::Animator>().setController(controller);
}

void speedPad(engine::Engine& e, engine::GameObject& root) {
    root.setTag("Aimer");
    auto& sprite = root.addComponent<engine::SpriteRenderer>();
    sprite.setSprite(picture(e, "Sprites/Pieces/SpeedPad"));
    sprite.setSortingOrder(BoardOrder::kPocket);
    root.addComponent<engine::BoxCollider2D>().setSize({1, 1});
}

}  // namespace

void RegisterEffectTemplates(engine::Engine& e) {
    auto& t = e.require<engine::Templates>();
    t.add("ShockWave", shockWave);
    t.add("Effects/Confetti", confetti);
    t.add("Effects/Success", [](engine::Engine& en, engine::GameObject& root) {
        flash(en, root, "Sprites/Effects/Success", Color::bytes(255, 236, 120));
    });
    t.add("Effects/Failure", [](engine::Engine& en, engine::GameObject& root) {
        flash(en, root, "Sprites/Effects/Failure", Color::bytes(255, 110, 110));
    });
    t.add("Effects/PocketCircle", pocketCircle);
    t.add("Pieces/SpeedPad", speedPad);
}

}  // namespace tessaro
