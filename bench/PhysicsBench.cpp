// Figures for the stack: what one 60 Hz frame of physics costs on a resting stack and while a drop settles,
// how many frames a drop takes to come to rest, and how often a 40-crate tower stands.
//
// The tower is played the way the game plays it: a unit crate of mass 1 is offered kinematic above the top
// (at the larger of 7 and top + 1.6), a small seeded x offset (up to 0.1 either side of the tower's axis) and
// z-rotation (up to 0.05 rad either way), dropped with the drop-plane freeze set at the game's release
// speed under the game's gravity (GameRenderer::RELEASE_SPEED and GRAVITY), its mass doubled at its
// first touch, and the next one offered once every crate has been at rest (speed <= 0.2, spin <= 0.15) for
// more than 0.15 s, or after 10 s.
//
//   PhysicsBench              the figures for the tuned settings
//   PhysicsBench --variants   also the tower success rate for the settings that were tried and rejected
//   PhysicsBench --seeds N    seeded runs per figure (10)
//
// Read the times from the release preset; a debug build prints them with a warning.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "core/GameRenderer.h"
#include "platform/foundation/Random.h"
#include "platform/physics/PhysicsWorld.h"

namespace {

using namespace isle;

constexpr float FRAME = 1.0f / 60.0f;
constexpr int STACK_SIZES[] = {5, 10, 20, 30, 40};
constexpr int TALLEST = 40;
constexpr int MAX_FRAMES_PER_DROP = 600;  // the game moves on after 10 s whatever the stack does
constexpr int APPEAR_FRAMES = 20;         // the offered crate grows in for 0.32 s before it can be dropped
constexpr int REST_FRAMES = 10;           // at rest for more than 0.15 s
constexpr int SETTLED_FRAMES = 120;
constexpr BodyConstraints DROP_PLANE =
    BodyConstraints::FREEZE_POSITION_Z | BodyConstraints::FREEZE_ROTATION_X | BodyConstraints::FREEZE_ROTATION_Y;

class Samples {
 public:
  void Add(double micros) { _values.push_back(micros); }
  bool Empty() const { return _values.empty(); }
  /// p in [0, 1], nearest rank.
  double Percentile(double p) const {
    if (_values.empty()) return 0.0;
    std::vector<double> sorted = _values;
    std::sort(sorted.begin(), sorted.end());
    const auto rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(sorted.size())));
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
  }

 private:
  std::vector<double> _values;
};

/// The world's settings with the game's gravity.
PhysicsWorld::Settings GameSettings() {
  PhysicsWorld::Settings settings;
  settings.gravity = GameRenderer::GRAVITY;
  return settings;
}

struct Variant {
  const char* name;
  PhysicsWorld::Settings settings;
  bool keepVelocityOnMassChange = false;  // what a mass setter that keeps velocity would do at the first touch
  float releaseSpeed = GameRenderer::RELEASE_SPEED;  // units/s downwards the crate is let go with
};

/// One seeded tower on the island base.
class Tower {
 public:
  Tower(const Variant& variant, std::int32_t seed) : _world(variant.settings), _random(seed), _variant(variant) {
    BodyDef base;
    base.parts.resize(1);
    base.parts[0].shape = ColliderShape::CYLINDER;
    base.parts[0].radius = 4.0f;
    base.parts[0].height = 1.0f;
    base.mass = 0.0f;
    base.position = {0.0f, -0.5f, 0.0f};
    _world.CreateBody(base);
  }

  /// Offers, drops and waits for the next crate. Returns the frames from the drop until the stack rested, or
  /// -1 if it had not after 10 s. Each of those frames' physics time goes to `settling` when given.
  int Drop(Samples* settling) {
    const float axis = _crates.empty() ? 0.0f : _world.GetPosition(_crates.front()).x;
    BodyDef def;
    def.parts.resize(1);
    def.kinematic = true;
    def.position = {axis + _random.Range(-0.1f, 0.1f), std::max(7.0f, Top() + 1.6f), 0.0f};
    def.rotation = glm::angleAxis(_random.Range(-0.05f, 0.05f), glm::vec3(0.0f, 0.0f, 1.0f));
    const BodyId crate = _world.CreateBody(def);
    _crates.push_back(crate);
    _touched.push_back(false);
    for (int i = 0; i < APPEAR_FRAMES; ++i) Frame();
    _world.SetConstraints(crate, DROP_PLANE);
    _world.SetKinematic(crate, false);
    if (_variant.releaseSpeed > 0.0f) _world.SetVelocity(crate, {0.0f, -_variant.releaseSpeed, 0.0f});

    int nRest = 0;
    for (int frame = 1; frame <= MAX_FRAMES_PER_DROP; ++frame) {
      const double micros = Frame();
      if (settling != nullptr) settling->Add(micros);
      nRest = _touched.back() && AtRest() ? nRest + 1 : 0;
      if (nRest >= REST_FRAMES) return frame;
    }
    return -1;
  }

  /// Times frames of the stack as it stands: as it is (asleep once it has been still for a while) or kept
  /// awake.
  void TimeSettled(Samples& asleep, Samples& awake) {
    for (int i = 0; i < SETTLED_FRAMES; ++i) Frame();  // long enough to fall asleep
    for (int i = 0; i < SETTLED_FRAMES; ++i) asleep.Add(Frame());
    for (int i = 0; i < SETTLED_FRAMES; ++i) {
      _world.WakeUp(_crates.back());  // wakes the whole stack through its contacts
      awake.Add(Frame());
    }
  }

  /// Every crate sits on the one below it, in drop order.
  bool Stands() const {
    const float axis = _world.GetPosition(_crates.front()).x;
    for (std::size_t i = 0; i < _crates.size(); ++i) {
      const glm::vec3 p = _world.GetPosition(_crates[i]);
      if (std::fabs(p.y - (0.5f + static_cast<float>(i))) > 0.3f || std::fabs(p.x - axis) > 0.5f) return false;
    }
    return true;
  }

  std::size_t Size() const { return _crates.size(); }

 private:
  double Frame() {
    const auto start = std::chrono::steady_clock::now();
    _world.Step(FRAME);
    const auto end = std::chrono::steady_clock::now();
    for (const PhysicsEvent& event : _world.TakeEvents()) {
      if (event.type != PhysicsEventType::COLLISION_BEGIN) continue;
      for (std::size_t i = 0; i < _crates.size(); ++i) {
        if (_touched[i] || (event.body != _crates[i] && event.other != _crates[i])) continue;
        _touched[i] = true;
        const glm::vec3 velocity = _world.GetVelocity(_crates[i]);
        const glm::vec3 spin = _world.GetAngularVelocity(_crates[i]);
        _world.SetMass(_crates[i], 2.0f * _world.GetMass(_crates[i]));
        if (_variant.keepVelocityOnMassChange) {
          _world.SetVelocity(_crates[i], velocity);
          _world.SetAngularVelocity(_crates[i], spin);
        }
      }
    }
    return std::chrono::duration<double, std::micro>(end - start).count();
  }

  bool AtRest() const {
    for (BodyId id : _crates) {
      if (glm::length(_world.GetVelocity(id)) > 0.2f || glm::length(_world.GetAngularVelocity(id)) > 0.15f) {
        return false;
      }
    }
    return true;
  }

  float Top() const {
    float top = 0.0f;
    for (std::size_t i = 0; i < _crates.size(); ++i) {
      if (_touched[i]) top = std::max(top, _world.GetBounds(_crates[i]).max.y);
    }
    return top;
  }

  PhysicsWorld _world;
  Random _random;
  const Variant& _variant;
  std::vector<BodyId> _crates;
  std::vector<bool> _touched;
};

struct TowerRate {
  int nStanding = 0;
  int nTimeouts = 0;
};

/// Builds 40-crate towers; a tower counts as standing if every drop came to rest within 10 s and the column
/// is whole at the end.
TowerRate RateTowers(const Variant& variant, int nSeeds) {
  TowerRate rate;
  for (int seed = 1; seed <= nSeeds; ++seed) {
    Tower tower(variant, seed);
    bool settledEveryTime = true;
    while (tower.Size() < static_cast<std::size_t>(TALLEST)) {
      if (tower.Drop(nullptr) < 0) {
        settledEveryTime = false;
        ++rate.nTimeouts;
      }
      if (!tower.Stands()) break;
    }
    if (settledEveryTime && tower.Size() == static_cast<std::size_t>(TALLEST) && tower.Stands()) ++rate.nStanding;
  }
  return rate;
}

void PrintFigures(int nSeeds) {
  const Variant tuned{"tuned", GameSettings(), false, GameRenderer::RELEASE_SPEED};
  struct Row {
    Samples asleep, awake, settling;
    double framesToSettle = 0.0;
    int nDrops = 0;
    int worstFrames = 0;
    int nTimeouts = 0;
  };
  std::vector<Row> rows(std::size(STACK_SIZES));
  int nStanding = 0;
  for (int seed = 1; seed <= nSeeds; ++seed) {
    Tower tower(tuned, seed);
    std::size_t next = 0;
    bool standing = true;
    bool settledEveryTime = true;
    while (tower.Size() < static_cast<std::size_t>(TALLEST) && standing) {
      const bool measured = next < std::size(STACK_SIZES) && static_cast<int>(tower.Size()) + 1 == STACK_SIZES[next];
      Row* row = measured ? &rows[next] : nullptr;
      const int frames = tower.Drop(row != nullptr ? &row->settling : nullptr);
      settledEveryTime = settledEveryTime && frames > 0;
      standing = tower.Stands();
      if (row == nullptr) continue;
      if (frames > 0) {
        row->framesToSettle += frames;
        ++row->nDrops;
        row->worstFrames = std::max(row->worstFrames, frames);
      } else {
        ++row->nTimeouts;
      }
      if (standing) tower.TimeSettled(row->asleep, row->awake);
      ++next;
    }
    if (standing && settledEveryTime && tower.Size() == static_cast<std::size_t>(TALLEST)) ++nStanding;
  }

  const PhysicsWorld::Settings& s = tuned.settings;
#ifdef NDEBUG
  const char* buildNote = "";
#else
  const char* buildNote = " -- DEBUG BUILD, times are not representative";
#endif
  std::printf("One 60 Hz frame of physics (fixed step 1/%.0f s, %d solver iterations), %d seeded towers%s\n\n",
              1.0 / static_cast<double>(s.fixedStep), s.nSolverIterations, nSeeds, buildNote);
  std::printf("crates | settled, asleep   | settled, awake    | while a drop settles | frames to settle\n");
  std::printf("       | median    p99 us  | median    p99 us  | median    p99 us     | mean   max  timeouts\n");
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    std::printf("%6d | %6.0f %8.0f   | %6.0f %8.0f   | %6.0f %8.0f      | %5.1f %5d %5d\n", STACK_SIZES[i],
                r.asleep.Percentile(0.5), r.asleep.Percentile(0.99), r.awake.Percentile(0.5), r.awake.Percentile(0.99),
                r.settling.Percentile(0.5), r.settling.Percentile(0.99),
                r.nDrops > 0 ? r.framesToSettle / r.nDrops : 0.0, r.worstFrames, r.nTimeouts);
  }
  std::printf("\n40-crate tower stands in %d of %d seeded runs\n", nStanding, nSeeds);
}

void PrintVariants(int nSeeds) {
  std::vector<Variant> variants;
  auto add = [&variants](const char* name, auto change, bool keepVelocity = false,
                         float releaseSpeed = GameRenderer::RELEASE_SPEED) {
    Variant v{name, GameSettings(), keepVelocity, releaseSpeed};
    change(v.settings);
    variants.push_back(v);
  };
  add("tuned", [](PhysicsWorld::Settings&) {});
  add(
      "mass change keeps velocity", [](PhysicsWorld::Settings&) {}, true);
  add("fixed step 1/60 s", [](PhysicsWorld::Settings& s) { s.fixedStep = 1.0f / 60.0f; });
  add("fixed step 1/120 s", [](PhysicsWorld::Settings& s) { s.fixedStep = 1.0f / 120.0f; });
  add("10 solver iterations", [](PhysicsWorld::Settings& s) { s.nSolverIterations = 10; });
  add("contact ERP 0.2", [](PhysicsWorld::Settings& s) { s.contactErp = 0.2f; });
  add("every penetration split", [](PhysicsWorld::Settings& s) { s.splitImpulseThreshold = 0.0f; });
  add("warm start 1.0", [](PhysicsWorld::Settings& s) { s.warmStartFactor = 1.0f; });
  add("friction anchors", [](PhysicsWorld::Settings& s) { s.frictionAnchors = true; });
  add(
      "gravity 9.81, let go at rest",
      [](PhysicsWorld::Settings& s) {
        s.gravity = {0.0f, -9.81f, 0.0f};
      },
      false, 0.0f);
  add(
      "gravity 9.81, let go at 8.5",
      [](PhysicsWorld::Settings& s) {
        s.gravity = {0.0f, -9.81f, 0.0f};
      },
      false, 8.5f);
  add(
      "let go at rest", [](PhysicsWorld::Settings&) {}, false, 0.0f);
  add(
      "gravity 29.4",
      [](PhysicsWorld::Settings& s) {
        s.gravity = {0.0f, -29.43f, 0.0f};
      },
      false, 0.0f);
  add(
      "gravity 39.2",
      [](PhysicsWorld::Settings& s) {
        s.gravity = {0.0f, -39.24f, 0.0f};
      },
      false, 0.0f);
  add("never sleep", [](PhysicsWorld::Settings& s) {
    s.linearSleepSpeed = 0.0f;
    s.angularSleepSpeed = 0.0f;
  });
  std::printf("\n40-crate towers standing, by setting (%d seeded runs each)\n", nSeeds);
  for (const Variant& v : variants) {
    const TowerRate rate = RateTowers(v, nSeeds);
    std::printf("  %-28s %2d of %d   drops that never settled: %d\n", v.name, rate.nStanding, nSeeds, rate.nTimeouts);
  }
}

}  // namespace

int main(int argc, char** argv) {
  int nSeeds = 10;
  bool variants = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--variants") == 0) {
      variants = true;
    } else if (std::strcmp(argv[i], "--seeds") == 0 && i + 1 < argc) {
      nSeeds = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: %s [--variants] [--seeds N]\n", argv[0]);
      return 2;
    }
  }
  PrintFigures(nSeeds);
  if (variants) PrintVariants(nSeeds);
  return 0;
}
