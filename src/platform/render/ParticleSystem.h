#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "platform/foundation/Color.h"
#include "platform/foundation/Random.h"
#include "platform/scene/Component.h"

namespace isle {

/// A CPU particle effect (rain, toxic gas, splash, win and gift bursts): emits while playing, moves its
/// particles on game time, and hands them to the renderer. Headless runs simulate it all the same, so play
/// and stop behave alike with or without a window.
///
/// Its random draws come from a generator of its own, seeded from the settings: effects never change the
/// sequence of the game's shared generator, and an effect plays the same way in every run.
class ParticleSystem : public Component {
 public:
  /// Where new particles start, in the object's frame (its scale applies).
  /// RING: on a level circle (diameters shapeSize.x and .z), each particle heading outwards from the middle
  /// (tilted by `direction`): a ring of dust thrown off along the ground.
  enum class Shape { POINT, BOX, SPHERE, RING };
  /// WORLD: particles stay where they were emitted when the object moves. LOCAL: they move with it.
  enum class Space { LOCAL, WORLD };

  /// A number of particles emitted at once at a moment of each cycle.
  struct Burst {
    float time = 0.0f;  ///< seconds from the start of the cycle
    int count = 10;     ///< particles
  };

  /// The authored effect. Write it before the component is created; the seed is read at the first draw.
  struct Settings {
    float duration = 5.0f;              ///< seconds of one emission cycle; bursts are timed within it
    bool looping = true;                ///< start the next cycle when one ends; otherwise stop emitting
    bool playOnAwake = true;            ///< start playing when the component is created
    float rateOverTime = 10.0f;         ///< particles per second while playing
    std::vector<Burst> bursts{};        ///< extra particles at fixed moments of each cycle
    float lifetime = 5.0f;              ///< seconds each particle lives
    float startSpeedMin = 5.0f;         ///< units/s, drawn uniformly between min and max per particle
    float startSpeedMax = 5.0f;         ///< units/s
    float startSize = 1.0f;             ///< diameter, world units
    Color startColor = Color::White();  ///< colour at birth; blended linearly to endColor over the life
    Color endColor = Color::White();    ///< colour at death
    glm::vec3 gravity{0.0f};            ///< acceleration in world axes, units/s² (rain: about (0, -9.81, 0))
    Shape shape = Shape::POINT;
    glm::vec3 shapeSize{1.0f};              ///< BOX: edge lengths; SPHERE: diameters along each axis; object units
    glm::vec3 direction{0.0f, 1.0f, 0.0f};  ///< start direction in the object's frame
    float randomizeDirection = 0.0f;        ///< 0: exactly along `direction`; 1: any direction at all
    Space simulationSpace = Space::LOCAL;
    int maxParticles = 1000;       ///< emission beyond this many live particles is dropped
    std::int32_t seed = 0;         ///< seed of the effect's own generator
    float velocityStretch = 0.0f;  ///< drawing: 0 round billboards; > 0 streaks this many seconds of travel long
  };

  /// One live particle. Position and velocity are in world space (WORLD) or the object's frame (LOCAL).
  struct Particle {
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};  ///< units/s
    Color color = Color::White();
    float size = 1.0f;      ///< world units
    float age = 0.0f;       ///< seconds since birth
    float lifetime = 1.0f;  ///< seconds it lives in all
  };

  ParticleSystem() = default;
  explicit ParticleSystem(Settings effect) : settings(std::move(effect)) {}

  Settings settings;

  /// Starts emitting from the beginning of a cycle; a system already playing carries on. With children, the
  /// effects of the whole hierarchy below start too.
  void Play(bool withChildren = true);
  /// Stops emitting. With `clear` the particles already emitted vanish at once, otherwise they live out
  /// their lives. With children, the same for every effect in the hierarchy below, inactive ones included.
  void Stop(bool withChildren = true, bool clear = true);
  /// Removes every live particle, emitting or not.
  void Clear(bool withChildren = true);
  /// Emits `count` particles now, playing or not. Returns how many fitted under maxParticles.
  int Emit(int count);
  /// Advances the effect by `seconds`: ages, moves and removes particles, then emits. OnUpdate calls it with
  /// the frame's game time.
  void Simulate(float seconds);

  bool isPlaying() const { return _playing; }
  /// Playing, or particles still alive.
  bool isAlive() const { return _playing || !_particles.empty(); }
  int particleCount() const { return static_cast<int>(_particles.size()); }
  /// Seconds into the current cycle.
  float time() const { return _cycleTime; }
  /// The live particles, for the renderer; valid until the next Simulate, Emit or Stop.
  const std::vector<Particle>& particles() const { return _particles; }
  /// Maps particle positions to world space: the identity for WORLD, the object's LocalToWorld for LOCAL.
  glm::mat4 ParticleToWorld() const;

 protected:
  void OnCreate() override;
  void OnUpdate() override;

 private:
  std::vector<ParticleSystem*> Targets(bool withChildren);
  void EmitBursts(float from, float to);
  void EmitOne(const glm::mat4& localToWorld);
  glm::vec3 RandomUnit();
  Random& random();

  std::vector<Particle> _particles;
  bool _playing = false;
  float _cycleTime = 0.0f;
  float _rateCarry = 0.0f;  ///< fraction of a particle owed by the rate, carried between steps
  Random _random;
  bool _seeded = false;
};

}  // namespace isle
