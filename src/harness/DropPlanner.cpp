#include "harness/DropPlanner.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "core/GameRenderer.h"
#include "core/ObjectController.h"
#include "platform/Utilities.h"
#include "platform/PhysicsScene.h"
#include "platform/PhysicsWorld.h"
#include "platform/RigidBody.h"
#include "platform/Runtime.h"
#include "platform/render/MeshRenderer.h"
#include "presentation/BaseController.h"
#include "harness/GameSession.h"

namespace isle {

namespace {

// The sweep turns at +-5; a spot this far inside is always reached.
constexpr float AIM_LIMIT = 4.8f;
// Two tops closer than this in height carry a beam laid across them.
constexpr float BEAM_HEIGHT_STEP = 0.35f;
// Two objects farther apart than this are too far for anything to bridge.
constexpr float BEAM_REACH = 3.2f;
// Spots closer than this are the same spot to a player's eye.
constexpr float SAME_SPOT = 0.15f;
// What the copy allows before it calls a drop lost: the stack moved or turned, or the drop toppled.
constexpr float STACK_MOVE = 0.3f;
constexpr float STACK_TURN_DEGREES = 8.0f;
constexpr float TOPPLED_DEGREES = 20.0f;
constexpr int TRY_FRAMES = 120;  // two seconds at 60 Hz: the fall from the offer height and the landing

float TiltDegrees(const glm::quat& rotation) {
  const glm::vec3 up = rotation * glm::vec3(0.0f, 1.0f, 0.0f);
  return glm::degrees(std::acos(std::clamp(up.y, -1.0f, 1.0f)));
}

struct Landed {
  const ObjectController* object;
  float x;
  float top;
};

std::vector<Landed> LandedObjects(GameRenderer& renderer) {
  std::vector<Landed> landed;
  for (const auto& handle : renderer.spawnedObjects) {
    ObjectController* object = handle.Get();
    if (object == nullptr || object->firstCollision || object->inWater() || object->died) continue;
    Bounds bounds;
    Utilities::ForEachActiveMeshPart(object->sceneObject(),
                                     [&bounds](MeshRenderer& mesh) { bounds.Encapsulate(mesh.WorldBounds()); });
    landed.push_back({object, object->sceneObject().position().x, bounds.max.y});
  }
  return landed;
}

constexpr BodyConstraints DROP_PLANE =
    BodyConstraints::FREEZE_POSITION_Z | BodyConstraints::FREEZE_ROTATION_X | BodyConstraints::FREEZE_ROTATION_Y;

}  // namespace

std::vector<DropPlanner::Candidate> DropPlanner::Candidates() const {
  std::vector<Landed> landed = LandedObjects(game_.renderer());
  std::sort(landed.begin(), landed.end(), [](const Landed& a, const Landed& b) { return a.top > b.top; });
  std::vector<Candidate> spots;
  auto add = [&spots](float x, std::optional<std::int32_t> kind) {
    x = std::clamp(x, -AIM_LIMIT, AIM_LIMIT);
    for (const Candidate& c : spots) {
      if (std::abs(c.x - x) < SAME_SPOT) return;
    }
    spots.push_back({x, kind});
  };
  for (const Landed& l : landed) add(l.x, static_cast<std::int32_t>(l.object->objectType));
  for (std::size_t i = 0; i < landed.size(); ++i) {
    for (std::size_t j = i + 1; j < landed.size(); ++j) {
      const Landed& a = landed[i];
      const Landed& b = landed[j];
      if (std::abs(a.top - b.top) > BEAM_HEIGHT_STEP || std::abs(a.x - b.x) > BEAM_REACH) continue;
      add(0.5f * (a.x + b.x), static_cast<std::int32_t>(a.object->objectType));
    }
  }
  if (landed.empty()) add(0.0f, std::nullopt);
  return spots;
}

DropPlanner::Outcome DropPlanner::Try(const ObjectController& offered, float x) const {
  Runtime& runtime = game_.runtime();
  PhysicsWorld world(runtime.physics().world().GetSettings());
  GameRenderer& renderer = game_.renderer();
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
    def.constraints = body->constraints() == BodyConstraints::FREEZE_ALL ? BodyConstraints::FREEZE_ALL : DROP_PLANE;
    def.position = l.object->sceneObject().position();
    def.rotation = l.object->sceneObject().rotation();
    stack.push_back({world.CreateBody(def), def.position, TiltDegrees(def.rotation)});
  }
  Outcome outcome;
  if (offered.rb == nullptr) return outcome;
  BodyDef def = offered.rb->def;
  def.kinematic = false;
  def.constraints = DROP_PLANE;
  def.position = {x, offered.sceneObject().position().y, 0.0f};
  def.rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  const BodyId dropped = world.CreateBody(def);
  for (int i = 0; i < TRY_FRAMES; ++i) world.Step(1.0f / 60.0f);

  const glm::vec3 end = world.GetPosition(dropped);
  outcome.tilt = TiltDegrees(world.GetRotation(dropped));
  outcome.height = end.y;
  bool stackHeld = true;
  for (const Copy& c : stack) {
    if (glm::length(world.GetPosition(c.id) - c.position) > STACK_MOVE ||
        std::abs(TiltDegrees(world.GetRotation(c.id)) - c.tilt) > STACK_TURN_DEGREES) {
      stackHeld = false;
    }
  }
  // Above the water and on something: the base's top is 1 above the water.
  outcome.stays = stackHeld && end.y > 1.0f && outcome.tilt < TOPPLED_DEGREES &&
                  glm::length(world.GetVelocity(dropped)) < 0.5f;
  return outcome;
}

}  // namespace isle
