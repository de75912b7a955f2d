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
    for (int i = 0; i < count; ++i) {
        Particle p;
        // Direction within the arc, and a start point on the shape along it.
        float angle = arc >= 360 ? engine().gameplayRandom().range(0.0f, 360.0f)
                                 : engine().gameplayRandom().range(0.0f, arc);
        Vec3 dir{std::cos(angle * kDeg2Rad), std::sin(angle * kDeg2Rad), 0};
        float from =
            shape == EmitterShape::Circle ? radius * std::sqrt(engine().gameplayRandom().value()) : 0;
        Vec3 local = dir * from;
        float speed = pick(startSpeed);
        if (world) {
            p.position = t.transformPoint(local);
            p.velocity = t.transformDirection(dir) * (speed * scale);
        } else {
            p.position = local;
            p.velocity = dir * speed;
        }
        p.lifetime = std::max(pick(startLifetime), 1e-3f);
        p.size = pick(startSize) * scale;
        p.rotation = pick(startRotation);
        p.spin = pick(angularVelocity);
        p.color = startColor;
        if (!startColorChoices.empty()) {
            int k = engine().gameplayRandom().range(0, static_cast<int>(startColorChoices.size()));
            p.color = p.color * startColorChoices[static_cast<size_t>(k)];
        }
        particles_->push_back(p);
    }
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
    // Move and age, in one pass that also drops the particles whose life is over. Gravity is
    // worked out (in the object's own axes when the particles live there) only when there is any.
    Vec3 fall{};
    if (gravityModifier != 0) {
        Vec3 gravity{0, -kGravity * gravityModifier, 0};
        if (simulationSpace != ParticleSpace::World) gravity = transform().rotation().inverse() * gravity;
        fall = gravity * dt;
    }
    const float keep = drag > 0 ? std::max(0.0f, 1.0f - drag * dt) : 1.0f;
    std::vector<Particle>& particles = *particles_;
    std::size_t kept = 0;
    for (std::size_t i = 0, n = particles.size(); i < n; ++i) {
        Particle& p = particles[i];
        p.age += dt;
        if (p.age >= p.lifetime) continue;
        p.velocity = (p.velocity + fall) * keep;
        p.position += p.velocity * dt;
        p.rotation += p.spin * dt;
        if (kept != i) particles[kept] = p;  // closes the gap a finished one left
        ++kept;
    }
    particles.resize(kept);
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
    for (const Particle& p : *particles_) {
        const float life = p.age / p.lifetime;
        const Color c = p.color * colorOverLifetime.evaluate(life);
        if (c.a <= 0) continue;
        const float half =
            0.5f * p.size * sizeOverLifetime.evaluate(life) * localScale * view.pixelsPerUnit();
        if (half <= 0) continue;
        const Vec2 centre = view.toScreen(world ? p.position : m.transformPoint(p.position));
        const float a = p.rotation * kDeg2Rad;
        const Vec2 ax{std::cos(a) * half, std::sin(a) * half}, ay{-ax.y, ax.x};
        context.drawQuad(tex, {centre - ax - ay, centre - ax + ay, centre + ax + ay, centre + ax - ay}, c,
                         source);
    }
}

}  // namespace engine
