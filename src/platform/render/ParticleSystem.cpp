/*
 * Runs a particle effect on the CPU: each update passes the frame's game time to Simulate, which
 * ages and moves the live particles and then, while playing, emits new ones. Continuous emission
 * and timed bursts both go through Emit, which enforces the particle limit before EmitOne places
 * each particle. Playing only gates the emission inside Simulate, so particles left after a stop
 * or a finished cycle still live out their time. Positions are stored in the space the settings
 * name, and ParticleToWorld must match that choice.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>

#include "platform/scene/Runtime.h"

namespace isle {

namespace {
constexpr float TWO_PI = 6.28318530718f;
/// A cycle shorter than this counts as this long, so a zero duration cannot spin the emission loop.
constexpr float MIN_DURATION = 1e-3f;
/// More whole cycles than this in one step (a huge frame) are skipped rather than emitted one by one.
constexpr int MAX_CYCLES_PER_STEP = 64;
}  // namespace

void ParticleSystem::OnCreate() {
  // Leaves the children out: each effect among them reads its own playOnAwake.
  if (settings.playOnAwake) Play(false);
}

void ParticleSystem::OnUpdate() { Simulate(runtime().clock().deltaTime()); }

std::vector<ParticleSystem*> ParticleSystem::Targets(bool withChildren) {
  if (!withChildren) return {this};
  return sceneObject().GetComponentsInChildren<ParticleSystem>(true);
}

void ParticleSystem::Play(bool withChildren) {
  for (ParticleSystem* system : Targets(withChildren)) {
    // Without this skip, a repeated Play would rewind the cycle and fire its early bursts again.
    if (system->_playing) continue;
    system->_playing = true;
    system->_cycleTime = 0.0f;
    system->_rateCarry = 0.0f;
  }
}

void ParticleSystem::Stop(bool withChildren, bool clear) {
  for (ParticleSystem* system : Targets(withChildren)) {
    system->_playing = false;
    if (clear) system->_particles.clear();
  }
}

void ParticleSystem::Clear(bool withChildren) {
  for (ParticleSystem* system : Targets(withChildren)) system->_particles.clear();
}

glm::mat4 ParticleSystem::ParticleToWorld() const {
  return settings.simulationSpace == Space::WORLD ? glm::mat4(1.0f) : sceneObject().LocalToWorld();
}

Random& ParticleSystem::random() {
  // Seeding waits for the first draw, so a seed written after construction still counts; Play and
  // Stop do not reseed.
  if (!_seeded) {
    _random.Seed(settings.seed);
    _seeded = true;
  }
  return _random;
}

glm::vec3 ParticleSystem::RandomUnit() {
  // Uniform on the sphere with a fixed number of draws, so the sequence never depends on rejections.
  const float z = random().Range(-1.0f, 1.0f);
  const float phi = random().Range(0.0f, TWO_PI);
  const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
  return {r * std::cos(phi), r * std::sin(phi), z};
}

int ParticleSystem::Emit(int count) {
  const int room = std::max(0, settings.maxParticles - particleCount());
  // With 990 of 1000 particles alive, a request for 25 emits 10; a negative count emits none.
  const int n = std::clamp(count, 0, room);
  if (n == 0) return 0;
  const glm::mat4 localToWorld = sceneObject().LocalToWorld();
  for (int i = 0; i < n; ++i) EmitOne(localToWorld);
  return n;
}

void ParticleSystem::EmitOne(const glm::mat4& localToWorld) {
  glm::vec3 offset(0.0f);
  switch (settings.shape) {
    case Shape::POINT:
      break;
    case Shape::BOX:
      offset = glm::vec3(random().Range(-0.5f, 0.5f), random().Range(-0.5f, 0.5f), random().Range(-0.5f, 0.5f)) *
               settings.shapeSize;
      break;
    case Shape::SPHERE:
      // The cube root spreads points evenly through the volume rather than crowding the centre.
      offset = RandomUnit() * (std::cbrt(random().Value()) * 0.5f) * settings.shapeSize;
      break;
    case Shape::RING:
      break;  // placed with its heading below
  }

  glm::vec3 direction =
      glm::length(settings.direction) > 0.0f ? glm::normalize(settings.direction) : glm::vec3(0.0f, 1.0f, 0.0f);
  if (settings.shape == Shape::RING) {
    const float angle = random().Range(0.0f, 2.0f * std::numbers::pi_v<float>);
    const glm::vec3 outward{std::cos(angle), 0.0f, std::sin(angle)};
    offset = outward * 0.5f * settings.shapeSize;
    // `direction` is added at its full length, so that length sets the tilt: (0, 1, 0) gives 45
    // degrees, (0, 0, 0) a flat ring.
    direction = glm::normalize(outward + settings.direction);
  }
  if (settings.randomizeDirection > 0.0f) {
    const glm::vec3 mixed = glm::mix(direction, RandomUnit(), std::min(settings.randomizeDirection, 1.0f));
    // A random heading nearly opposite to `direction` can cancel it out; the unmixed direction is
    // then kept, as a zero vector cannot be normalized.
    if (glm::length(mixed) > 1e-4f) direction = glm::normalize(mixed);
  }
  const float speed = random().Range(settings.startSpeedMin, settings.startSpeedMax);

  Particle particle;
  particle.velocity = direction * speed;
  particle.position = offset;
  if (settings.simulationSpace == Space::WORLD) {
    particle.position = glm::vec3(localToWorld * glm::vec4(offset, 1.0f));
    // The linear part leaves out translation but keeps scale, so an object scaled by 2 also throws
    // its particles twice as fast.
    particle.velocity = glm::mat3(localToWorld) * particle.velocity;
  }
  particle.color = settings.startColor;
  particle.size = settings.startSize;
  particle.lifetime = settings.lifetime;
  _particles.push_back(particle);
}

void ParticleSystem::EmitBursts(float from, float to) {
  for (const Burst& burst : settings.bursts) {
    // The range includes `from` but not `to`, so a burst on the border of two steps fires once, in
    // the later one.
    if (burst.time >= from && burst.time < to) Emit(burst.count);
  }
}

void ParticleSystem::Simulate(float seconds) {
  if (seconds <= 0.0f) return;

  glm::vec3 gravity = settings.gravity;
  if (settings.simulationSpace == Space::LOCAL && gravity != glm::vec3(0.0f)) {
    // Gravity pulls along world axes; in the object's frame that is the inverse of its linear part.
    const glm::mat3 linear(sceneObject().LocalToWorld());
    // At a scale of 2, a pull of -9.81 becomes -4.905 here and -9.81 again once drawn. An object
    // flattened to zero scale has no inverse, so its gravity is dropped.
    gravity = std::abs(glm::determinant(linear)) > 1e-12f ? glm::inverse(linear) * gravity : glm::vec3(0.0f);
  }
  // Expired particles go before the colour blend, which keeps age / lifetime below 1 and never
  // divides by a zero lifetime.
  std::erase_if(_particles, [seconds](Particle& p) {
    p.age += seconds;
    return p.age >= p.lifetime;
  });
  for (Particle& p : _particles) {
    p.velocity += gravity * seconds;
    p.position += p.velocity * seconds;
    p.color = Color::Lerp(settings.startColor, settings.endColor, p.age / p.lifetime);
  }

  if (!_playing) return;
  const float duration = std::max(settings.duration, MIN_DURATION);
  // At 10 per second and 0.016 s steps, 0.16 is owed per step; the seventh reaches 1.12, emits one
  // and carries 0.12.
  _rateCarry += std::max(settings.rateOverTime, 0.0f) * seconds;
  const float whole = std::floor(_rateCarry);
  _rateCarry -= whole;
  // Capped while still a float, because converting a value too large for int is undefined. New
  // particles first move in the next step.
  Emit(static_cast<int>(std::min(whole, static_cast<float>(settings.maxParticles))));

  float from = _cycleTime;
  float to = _cycleTime + seconds;
  for (int cycle = 0; to >= duration; ++cycle) {
    // With a duration of 1, a step from 0.75 to 1.25 fires the bursts in [0.75, 1), then those in
    // [0, 0.25) below.
    EmitBursts(from, duration);
    if (!settings.looping) {
      _playing = false;
      _cycleTime = duration;
      return;
    }
    from = 0.0f;
    to -= duration;
    // The remainder is shorter than a cycle, so the loop ends here with the position within the
    // cycle preserved.
    if (cycle >= MAX_CYCLES_PER_STEP) to = std::fmod(to, duration);
  }
  EmitBursts(from, to);
  _cycleTime = to;
}

}  // namespace isle
