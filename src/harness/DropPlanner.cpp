#include "harness/DropPlanner.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "core/GameRenderer.h"
#include "core/ObjectController.h"
#include "harness/GameSession.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Utilities.h"
#include "platform/scene/PhysicsScene.h"
#include "platform/scene/RigidBody.h"
#include "platform/scene/Runtime.h"
#include "presentation/BaseController.h"

namespace isle {

namespace {

// A spot this far inside the sweep's turn is always reached.
constexpr float AIM_LIMIT = GameRenderer::SWEEP_BOUND - 0.2f;
// Two tops closer than this in height carry a beam laid across them.
constexpr float BEAM_HEIGHT_STEP = 0.35f;
// Two objects farther apart than this are too far for anything to bridge.
constexpr float BEAM_REACH = 3.2f;
// units; an object whose bottom is this near another's top, over it, rests on it.
constexpr float COVER_SLACK = 0.15f;
// units a player leaves between an object and one set down beside it: room for a tap a little early or late.
constexpr float BESIDE_GAP = 0.3f;
// The base's top, 1 above the water.
constexpr float ISLAND_TOP = 1.0f;
// Spots closer than this are the same spot to a player's eye.
constexpr float SAME_SPOT = 0.15f;
// What the copy allows before it calls a drop lost: the stack moved or turned, or the drop toppled.
constexpr float STACK_MOVE = 0.3f;
constexpr float STACK_TURN_DEGREES = 8.0f;
constexpr float TOPPLED_DEGREES = 20.0f;
constexpr int TRY_FRAMES = 120;  // two seconds at 60 Hz: the fall from the offer height and the landing
constexpr int SETTLE_CHECK_FROM = 40;
constexpr float STILL = 0.05f;  // units/s

struct Landed {
  const ObjectController* object;
  float x;
  float top;
  float bottom;
  float halfWidth;
};

std::vector<Landed> LandedObjects(GameRenderer& renderer) {
  std::vector<Landed> landed;
  for (const auto& handle : renderer.spawnedObjects) {
    ObjectController* object = handle.Get();
    if (object == nullptr || object->firstCollision || object->inWater() || object->died) continue;
    const Bounds bounds = Utilities::GetWorldBounds(object->sceneObject());
    landed.push_back({object, object->sceneObject().position().x, bounds.max.y, bounds.min.y, bounds.size().x * 0.5f});
  }
  return landed;
}

}  // namespace

std::vector<DropPlanner::Top> DropPlanner::Tops() const {
  std::vector<Landed> landed = LandedObjects(_game.renderer());
  std::sort(landed.begin(), landed.end(), [](const Landed& a, const Landed& b) { return a.top > b.top; });
  const auto over = [](const Landed& upper, const Landed& lower) {
    return upper.object != lower.object && upper.bottom >= lower.top - COVER_SLACK &&
           std::abs(upper.x - lower.x) < upper.halfWidth + lower.halfWidth;
  };
  std::vector<Top> tops;
  for (const Landed& l : landed) {
    // Only a top nothing rests on is a place to drop onto: the columns under a lintel are not.
    if (std::any_of(landed.begin(), landed.end(), [&](const Landed& other) { return over(other, l); })) continue;
    Top top{l.x, l.top, l.halfWidth, static_cast<std::int32_t>(l.object->objectType), std::nullopt};
    // What it stands on: the highest object whose top is at its bottom, under it.
    if (l.bottom >= ISLAND_TOP + 0.1f) {
      for (const Landed& below : landed) {
        if (below.object != l.object && below.top <= l.bottom + COVER_SLACK && over(l, below)) {
          top.standsOn = static_cast<std::int32_t>(below.object->objectType);
          top.standsOnX = below.x;
          top.standsOnHalfWidth = below.halfWidth;
          break;
        }
      }
    }
    tops.push_back(top);
  }
  return tops;
}

std::vector<DropPlanner::Candidate> DropPlanner::Candidates() const {
  GameRenderer& renderer = _game.renderer();
  const std::vector<Top> tops = Tops();
  std::vector<Candidate> spots;
  auto add = [&spots](float x, std::optional<std::int32_t> kind) {
    x = std::clamp(x, -AIM_LIMIT, AIM_LIMIT);
    for (const Candidate& c : spots) {
      if (std::abs(c.x - x) < SAME_SPOT) return;
    }
    spots.push_back({x, kind});
  };
  float offeredHalfWidth = 0.5f;
  if (const ObjectController* offered = renderer.currentObject.Get()) {
    const Bounds bounds = Utilities::GetWorldBounds(offered->sceneObject());
    if (!bounds.empty()) offeredHalfWidth = bounds.size().x * 0.5f;
  }
  // In the order a player's eye goes, from the highest top down: onto it, beside it on what it stands on
  // (the second of a pair that a beam will cross), and across it and a neighbour as high.
  for (std::size_t i = 0; i < tops.size(); ++i) {
    const Top& t = tops[i];
    add(t.x, t.kind);
    const float apart = t.halfWidth + offeredHalfWidth + BESIDE_GAP;
    add(t.x - apart, t.standsOn);
    add(t.x + apart, t.standsOn);
    for (std::size_t j = 0; j < tops.size(); ++j) {
      const Top& b = tops[j];
      if (j == i || std::abs(t.y - b.y) > BEAM_HEIGHT_STEP || std::abs(t.x - b.x) > BEAM_REACH) continue;
      add(0.5f * (t.x + b.x), t.kind);
    }
  }
  if (tops.empty()) add(0.0f, std::nullopt);
  return spots;
}

DropPlanner::Outcome DropPlanner::Try(const ObjectController& offered, float x) const {
  Runtime& runtime = _game.runtime();
  PhysicsWorld world(runtime.physics().world().GetSettings());
  GameRenderer& renderer = _game.renderer();
  if (BaseController* base = renderer.baseController.Get()) {
    if (const RigidBody* body = base->sceneObject().GetComponent<RigidBody>()) {
      BodyDef def = body->def;
      def.kinematic = false;
      def.mass = 0.0f;
      def.position = base->sceneObject().position();
      def.rotation = base->sceneObject().rotation();
      world.CreateBody(def);
    }
  }
  struct Copy {
    BodyId id;
    glm::vec3 position;
    float tilt;
  };
  std::vector<Copy> stack;
  for (const Landed& l : LandedObjects(renderer)) {
    const RigidBody* body = l.object->rb;
    if (body == nullptr) continue;
    BodyDef def = body->def;
    def.kinematic = false;
    def.mass = body->mass();
    def.constraints =
        body->constraints() == BodyConstraints::FREEZE_ALL ? BodyConstraints::FREEZE_ALL : GameRenderer::DROP_PLANE;
    def.position = l.object->sceneObject().position();
    def.rotation = l.object->sceneObject().rotation();
    stack.push_back({world.CreateBody(def), def.position, Utilities::GetTiltDegrees(def.rotation)});
  }
  Outcome outcome;
  if (offered.rb == nullptr) return outcome;
  BodyDef def = offered.rb->def;
  def.kinematic = false;
  def.constraints = GameRenderer::DROP_PLANE;
  def.position = {x, offered.sceneObject().position().y, 0.0f};
  def.rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  const BodyId dropped = world.CreateBody(def);
  world.SetVelocity(dropped, {0.0f, -GameRenderer::RELEASE_SPEED, 0.0f});  // let go as the game lets go
  for (int i = 0; i < TRY_FRAMES; ++i) {
    world.Step(1.0f / 60.0f);
    // Once the drop has landed and everything is still, the rest of the watch would show nothing new.
    const auto still = [&world](BodyId id) {
      return glm::length(world.GetVelocity(id)) < STILL && glm::length(world.GetAngularVelocity(id)) < STILL;
    };
    if (i >= SETTLE_CHECK_FROM && i % 10 == 0 && still(dropped) &&
        std::all_of(stack.begin(), stack.end(), [&still](const Copy& c) { return still(c.id); })) {
      break;
    }
  }

  const glm::vec3 end = world.GetPosition(dropped);
  outcome.tilt = Utilities::GetTiltDegrees(world.GetRotation(dropped));
  outcome.height = end.y;
  bool stackHeld = true;
  for (const Copy& c : stack) {
    if (glm::length(world.GetPosition(c.id) - c.position) > STACK_MOVE ||
        std::abs(Utilities::GetTiltDegrees(world.GetRotation(c.id)) - c.tilt) > STACK_TURN_DEGREES) {
      stackHeld = false;
    }
  }
  outcome.stays = stackHeld && end.y > ISLAND_TOP && glm::length(world.GetVelocity(dropped)) < 0.5f;
  outcome.upright = outcome.stays && outcome.tilt < TOPPLED_DEGREES;
  return outcome;
}

}  // namespace isle
