#include "harness/DropTrial.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "core/GameLogic.h"
#include "core/GameRenderer.h"
#include "core/ObjectController.h"
#include "harness/GameSession.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Utilities.h"
#include "platform/scene/RigidBody.h"

namespace isle {

namespace {

using Type = Constants::ObjectType;

// The island's grass, where whatever slides off a support ends up; legs and wheels may hang past a
// support's sides while the object rests on its top, so only coming down to the grass counts as falling off.
constexpr float ISLAND_TOP = 1.0f;
constexpr float ON_THE_GRASS = 0.05f;
// Leaning more than this, an object has toppled, whatever holds it.
constexpr float TOPPLED_DEGREES = 25.0f;

float TiltDegrees(const ObjectController& object) { return Utilities::GetTiltDegrees(object.sceneObject().rotation()); }

// Offers `kind` where the stack scene offers it, moves it to `x` once it may drop, and drops it.
ObjectController* Drop(GameSession& game, Type kind, float x) {
  GameRenderer& renderer = game.renderer();
  ObjectController* templ = game.logic().GetObjectTemplate(kind);
  if (templ == nullptr) return nullptr;
  renderer.PickObject(*templ, true);
  if (!game.RunUntil([&] { return renderer.canDropObject; }, 2.0f)) return nullptr;
  ObjectController* offered = renderer.currentObject.Get();
  if (offered == nullptr) return nullptr;
  SceneObject& o = offered->sceneObject();
  o.SetPosition({x, o.position().y, 0.0f});
  renderer.DropObject();
  return offered;
}

}  // namespace

const std::vector<DropTrial::Support>& DropTrial::Supports() {
  static const std::vector<Support> supports = {
      {"island", std::nullopt, 4.0f}, {"crate", Type::CRATE, 0.5f}, {"plank", Type::WOOD, 1.2f},
      {"bench", Type::BENCH, 1.0f},   {"car", Type::CAR, 0.95f},
  };
  return supports;
}

DropTrial::Result DropTrial::Run(GameSession& game, const Support& support, Type kind, float offset,
                                 float watchSeconds) {
  GameRenderer& renderer = game.renderer();
  renderer.Reset();
  renderer.objectX = 0.0f;
  game.Frames(2);
  Result result;
  Handle<ObjectController> base;
  if (support.kind) {
    ObjectController* placed = Drop(game, *support.kind, 0.0f);
    if (placed == nullptr) return result;
    base = placed->handle<ObjectController>();
    // Landed first: the stack reads as stable until the frame after a drop.
    game.RunUntil([&] { return base && !base->firstCollision && renderer.isStable(); }, 10.0f);
    if (!base) return result;
  }
  ObjectController* dropped = Drop(game, kind, offset);
  if (dropped == nullptr) return result;
  Handle<ObjectController> handle = dropped->handle<ObjectController>();
  const float start = game.runtime().clock().time();
  const int frames = static_cast<int>(watchSeconds * 60.0f);
  for (int i = 0; i < frames && handle; ++i) {
    game.Step();
    if (result.contactAfterSeconds < 0.0f && handle && !handle->firstCollision) {
      result.contactAfterSeconds = game.runtime().clock().time() - start;
    }
    if (result.contactAfterSeconds >= 0.0f && handle && handle->rb != nullptr) {
      result.reboundSpeed = std::max(result.reboundSpeed, handle->rb->velocity().y);
    }
    if (!result.countedAtRest && renderer.isStable() && handle) {
      result.countedAtRest = true;
      result.countedAfterSeconds = game.runtime().clock().time() - start;
      result.tiltWhenCounted = TiltDegrees(*handle);
    }
  }
  if (ObjectController* object = handle.Get()) {
    result.tiltAtEnd = TiltDegrees(*object);
    result.driftX = object->sceneObject().position().x - offset;
    const bool onTheGrass =
        support.kind && Utilities::GetWorldBounds(object->sceneObject()).min.y < ISLAND_TOP + ON_THE_GRASS;
    result.stayed = !object->inWater() && result.tiltAtEnd < TOPPLED_DEGREES && !onTheGrass;
  }
  if (ObjectController* placed = base.Get()) {
    result.supportStayed =
        !placed->inWater() && std::abs(placed->sceneObject().position().x) < 0.3f && TiltDegrees(*placed) < 5.0f;
  }
  renderer.Reset();
  game.Frames(2);
  return result;
}

}  // namespace isle
