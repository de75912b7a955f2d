#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "engine/render/SpriteAssets.h"

namespace engine {

namespace {
constexpr float kGravity = 9.81f;
}

float ParticleSystem::pick(const MinMax& range) {
    if (range.max <= range.min) return range.min;
    return engine().gameplayRandom().range(range.min, range.max);
}

void ParticleSystem::onEnable() {
    if (playOnAwake) play();
}

void ParticleSystem::play() {
    if (*playing_ && *emitting_) return;
    *playing_ = true;
    *emitting_ = true;
    *time_ = 0;
    *rateCarry_ = 0;
    burstFired_->assign(bursts.size(), 0);
}

void ParticleSystem::stop(bool clearParticles) {
    *emitting_ = false;
    if (clearParticles) particles_->clear();
    if (particles_->empty() && *playing_) finish();
}

void ParticleSystem::clear() {
    particles_->clear();
}

void ParticleSystem::emit(int count) {
    spawn(count);
}

void ParticleSystem::spawn(int count) {
    const int room = std::max(maxParticles, 0) - particleCount();
    count = std::min(count, room);
    if (count <= 0) return;
    const Transform& t = transform();
    const bool world = simulationSpace == ParticleSpace::World;
    const float scale = world ? t.lossyScale().x : 1.0f;
    particles_->reserve(particles_->count() + static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Direction within the arc, and a start point on the shape along it.
        float angle = arc >= 360 ? engine().gameplayRandom().range(0.0f, 360.0f)
                                 : engine().gameplayRandom().range(0.0f, arc);
        Vec3 dir{std::cos(angle * kDeg2Rad), std::sin(angle * kDeg2Rad), 0};
        float from =
            shape == EmitterShape::Circle ? radius * std::sqrt(engine().gameplayRandom().value()) : 0;
        Vec3 local = dir * from;
        float speed = pick(startSpeed);
        Vec3 position, velocity;
        if (world) {
            position = t.transformPoint(local);
            velocity = t.transformDirection(dir) * (speed * scale);
        } else {
            position = local;
            velocity = dir * speed;
        }
        const float lifetime = std::max(pick(startLifetime), 1e-3f);
        const float size = pick(startSize) * scale;
        const float rotation = pick(startRotation);
        const float spin = pick(angularVelocity);
        Color color = startColor;
        if (!startColorChoices.empty()) {
            int k = engine().gameplayRandom().range(0, static_cast<int>(startColorChoices.size()));
            color = color * startColorChoices[static_cast<size_t>(k)];
        }
        particles_->add(position, velocity, lifetime, size, rotation, spin, color);
    }
}

void ParticleSystem::Particles::add(Vec3 position, Vec3 velocity, float life, float startSize,
                                    float startRotation, float startSpin, Color startColor) {
    x.push_back(position.x);
    y.push_back(position.y);
    z.push_back(position.z);
    vx.push_back(velocity.x);
    vy.push_back(velocity.y);
    vz.push_back(velocity.z);
    age.push_back(0);
    lifetime.push_back(life);
    size.push_back(startSize);
    rotation.push_back(startRotation);
    spin.push_back(startSpin);
    color.push_back(startColor);
}

void ParticleSystem::Particles::dropFinished() {
    const std::size_t n = count();
    std::size_t kept = 0;
    while (kept < n && age[kept] < lifetime[kept]) ++kept;
    if (kept == n) return;
    const auto columns = floatColumns();
    for (std::size_t i = kept + 1; i < n; ++i) {
        if (age[i] >= lifetime[i]) continue;
        for (auto* column : columns) (*column)[kept] = (*column)[i];
        color[kept] = color[i];
        ++kept;
    }
    for (auto* column : floatColumns()) column->resize(kept);
    color.resize(kept);
}

void ParticleSystem::Particles::reserve(std::size_t n) {
    if (n <= age.capacity()) return;
    n = std::max({n, 2 * age.capacity(), std::size_t{16}});  // room grows as a vector's own would
    for (auto* column : floatColumns()) column->reserve(n);
    color.reserve(n);
}

void ParticleSystem::Particles::clear() {
    for (auto* column : floatColumns()) column->clear();
    color.clear();
}

void ParticleSystem::advance(float dt) {
    if (!*playing_ && particles_->empty()) return;
    if (*emitting_) {
        const float before = *time_;
        *time_ += dt;
        const float now = *time_;
        // Bursts may be edited after the play began (scene data set after the object woke up).
        if (burstFired_->size() != bursts.size()) burstFired_->resize(bursts.size(), 0);
        for (size_t i = 0; i < bursts.size(); ++i) {
            const ParticleBurst& b = bursts[i];
            int& fired = (*burstFired_)[i];
            while (fired < std::max(b.cycles, 1) && b.time + static_cast<float>(fired) * b.interval <= now &&
                   b.time + static_cast<float>(fired) * b.interval < duration + 1e-6f) {
                spawn(b.count);
                ++fired;
            }
        }
        if (rateOverTime > 0) {
            const float end = std::min(now, duration);
            *rateCarry_ += std::max(end - before, 0.0f) * rateOverTime;
            int n = static_cast<int>(*rateCarry_);
            *rateCarry_ -= static_cast<float>(n);
            spawn(n);
        }
        if (now >= duration) {
            if (looping) {
                *time_ = std::fmod(now, std::max(duration, 1e-3f));
                burstFired_->assign(bursts.size(), 0);
            } else {
                *emitting_ = false;
            }
        }
    }
    // Move and age, a column at a time, then drop the particles whose life is over. Gravity is
    // worked out (in the object's own axes when the particles live there) only when there is any.
    Vec3 fall{};
    if (gravityModifier != 0) {
        Vec3 gravity{0, -kGravity * gravityModifier, 0};
        if (simulationSpace != ParticleSpace::World) gravity = transform().rotation().inverse() * gravity;
        fall = gravity * dt;
    }
    const float keep = drag > 0 ? std::max(0.0f, 1.0f - drag * dt) : 1.0f;
    Particles& ps = *particles_;
    const std::size_t n = ps.count();
    auto move = [n, keep, dt](float* position, float* velocity, float pull) {
        for (std::size_t i = 0; i < n; ++i) {
            velocity[i] = (velocity[i] + pull) * keep;
            position[i] += velocity[i] * dt;
        }
    };
    move(ps.x.data(), ps.vx.data(), fall.x);
    move(ps.y.data(), ps.vy.data(), fall.y);
    move(ps.z.data(), ps.vz.data(), fall.z);
    bool finished = false;
    for (std::size_t i = 0; i < n; ++i) {
        ps.age[i] += dt;
        ps.rotation[i] += ps.spin[i] * dt;
        finished |= ps.age[i] >= ps.lifetime[i];
    }
    if (finished) ps.dropFinished();
    if (*playing_ && !*emitting_ && particles_->empty()) finish();
}

void ParticleSystem::finish() {
    *playing_ = false;
    *emitting_ = false;
    switch (stopAction) {
        case ParticleStopAction::Destroy:
            engine().destroy(gameObject());
            break;
        case ParticleStopAction::Disable:
            gameObject().setActive(false);
            break;
        case ParticleStopAction::None:
            break;
    }
}

void ParticleSystem::draw(RenderContext& context, const WorldView& view) {
    if (particles_->empty()) return;
    const Texture* tex = nullptr;
    const SDL_Rect* source = nullptr;
    if (sprite && sprite->texture) {
        tex = sprite->texture.get();
        source = &sprite->rect;
    } else {
        tex = engine().require<SpriteAssets>().softDot().get();
    }
    const bool world = simulationSpace == ParticleSpace::World;
    const Mat4 m = transform().localToWorld();
    const float localScale = world ? 1.0f : transform().lossyScale().x;
    const Particles& ps = *particles_;
    for (std::size_t i = 0; i < ps.count(); ++i) {
        const float life = ps.age[i] / ps.lifetime[i];
        const Color c = ps.color[i] * colorOverLifetime.evaluate(life);
        if (c.a <= 0) continue;
        const float half =
            0.5f * ps.size[i] * sizeOverLifetime.evaluate(life) * localScale * view.pixelsPerUnit();
        if (half <= 0) continue;
        const Vec3 position{ps.x[i], ps.y[i], ps.z[i]};
        const Vec2 centre = view.toScreen(world ? position : m.transformPoint(position));
        const float a = ps.rotation[i] * kDeg2Rad;
        const Vec2 ax{std::cos(a) * half, std::sin(a) * half}, ay{-ax.y, ax.x};
        context.drawQuad(tex, {centre - ax - ay, centre - ax + ay, centre + ax + ay, centre + ax - ay}, c,
                         source);
    }
}

}  // namespace engine
