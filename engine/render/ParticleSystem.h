#pragma once
// ParticleSystem: emits short-lived particles from its object and draws them as tinted pictures.
//
// A play runs for `duration` seconds (repeating when `looping`): bursts fire at their times and
// `rateOverTime` emits continuously. Each particle gets a lifetime, speed, size, rotation and colour
// from the start values, leaves the emitter shape outward (a point, or the rim-to-centre area of a
// circle, within `arc` degrees), falls with `gravityModifier`, and over its life takes its size
// times `sizeOverLifetime` and its colour times `colorOverLifetime`. Particles advance after every
// frame's late updates. When a play has ended and the last particle is gone, the system stops and
// performs its stop action: with ParticleStopAction::Destroy a cloned effect removes its own object.
//
// Particles live in the object's own space (they move with it) or in the world (they stay where
// they were emitted); either way the object's scale scales the shape, the speeds and the sizes.
// Main thread only.

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/render/Color.h"
#include "engine/render/Gradient.h"
#include "engine/render/Sprite.h"
#include "engine/render/WorldRenderer.h"

namespace engine {

/// A value picked uniformly between two bounds for each particle (equal bounds: a constant).
struct MinMax {
    float min = 0, max = 0;
    constexpr MinMax() = default;
    constexpr MinMax(float v) : min(v), max(v) {}  // NOLINT: a constant
    constexpr MinMax(float lo, float hi) : min(lo), max(hi) {}
};

struct ParticleBurst {
    float time = 0;      // seconds into the play
    int count = 10;      // particles per burst
    int cycles = 1;      // how many times it fires
    float interval = 0;  // seconds between cycles
};

enum class ParticleStopAction { None, Disable, Destroy };
enum class ParticleSpace { Local, World };
enum class EmitterShape { Point, Circle };

class ParticleSystem : public ComponentOf<ParticleSystem, WorldRenderer> {
  public:
    // Settings (scene data) -------------------------------------------------------------------
    float duration = 1;
    bool looping = false;
    bool playOnAwake = true;
    MinMax startLifetime{1};
    MinMax startSpeed{5};
    MinMax startSize{0.2f};
    MinMax startRotation{0};    // degrees
    MinMax angularVelocity{0};  // degrees per second
    Color startColor = Color::white();
    /// When not empty, each particle takes one of these colours at random (times startColor).
    std::vector<Color> startColorChoices;
    /// Multiples of 9.81 world units per second squared, downward.
    float gravityModifier = 0;
    /// Share of speed lost per second (0: none).
    float drag = 0;
    int maxParticles = 1000;
    ParticleSpace simulationSpace = ParticleSpace::Local;
    ParticleStopAction stopAction = ParticleStopAction::None;
    float rateOverTime = 0;  // particles per second
    std::vector<ParticleBurst> bursts;
    EmitterShape shape = EmitterShape::Circle;
    float radius = 0.1f;
    float arc = 360;  // degrees, counter-clockwise from the object's x axis
    Curve sizeOverLifetime;
    Gradient colorOverLifetime;
    /// The particles' picture; null draws a soft round dot.
    std::shared_ptr<Sprite> sprite;

    // Control ---------------------------------------------------------------------------------
    /// Starts a play (a play already running goes on).
    void play();
    /// Stops emitting; the particles alive finish their lives unless `clearParticles`.
    void stop(bool clearParticles = false);
    /// Emitting, or particles still alive.
    bool isPlaying() const { return playing_.get(); }
    /// Whether the play is still emitting (not yet at its end).
    bool isEmitting() const { return emitting_.get(); }
    /// Emits this many particles at once (also when not playing).
    void emit(int count);
    void clear();
    int particleCount() const { return static_cast<int>(particles_->count()); }
    /// Seconds into the current play.
    float time() const { return time_.get(); }

    void onEnable() override;
    void advance(float dt) override;
    bool advances() const override { return true; }
    void draw(RenderContext& context, const WorldView& view) override;

  private:
    /// The live particles, a column per value, so that a frame's move runs down whole columns.
    struct Particles {
        std::vector<float> x, y, z;     // position
        std::vector<float> vx, vy, vz;  // velocity
        std::vector<float> age, lifetime, size, rotation, spin;
        std::vector<Color> color;
        /// Every column of floats, in one list for the work done to each alike.
        std::array<std::vector<float>*, 11> floatColumns() {
            return {&x, &y, &z, &vx, &vy, &vz, &age, &lifetime, &size, &rotation, &spin};
        }
        std::size_t count() const { return age.size(); }
        bool empty() const { return age.empty(); }
        /// Room for n particles in every column.
        void reserve(std::size_t n);
        void add(Vec3 position, Vec3 velocity, float lifetime, float size, float rotation, float spin,
                 Color color);
        /// Drops the particles whose age reached their lifetime, keeping the others' order.
        void dropFinished();
        void clear();
    };
    void spawn(int count);
    void finish();
    float pick(const MinMax& range);

    Transient<Particles> particles_;
    Transient<bool> playing_;
    Transient<bool> emitting_;
    Transient<float> time_;
    Transient<float> rateCarry_;
    Transient<std::vector<int>> burstFired_;  // cycles fired per burst in this loop
};

}  // namespace engine
