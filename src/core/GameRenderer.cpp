#include "core/GameRenderer.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "content/Constants.h"
#include "core/GameLogic.h"
#include "core/ObjectController.h"
#include "platform/render/BlobShadow.h"
#include "platform/render/Bounds.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Utilities.h"
#include "platform/scene/PhysicsScene.h"
#include "platform/scene/RigidBody.h"
#include "platform/scene/Runtime.h"
#include "platform/ui/AnimationController.h"
#include "presentation/BaseController.h"
#include "presentation/CameraController.h"
#include "services/GameStorage.h"
#include "services/Singleton.h"

namespace isle {

namespace {
constexpr float STABLE_AFTER = 0.15f;
constexpr float CAR_HEIGHT = 3.0f;
/// The presented gift's turn.
constexpr float GIFT_SPIN_DEGREES_PER_SECOND = 25.0f;
/// An object is offered, and the camera frames the stack, no lower than this.
constexpr float LOWEST_OFFER_HEIGHT = 7.0f;
/// An offered object's centre stands this share of its height, plus OFFER_GAP, above the stack's top.
constexpr float OFFER_HEIGHT_SHARE = 0.6f;
constexpr float OFFER_GAP = 1.0f;
/// The camera frames the stack's top and this share of the offered object's height.
constexpr float FRAMED_HEIGHT_SHARE = 0.5f;
constexpr float GROW_IN_SECONDS = 0.32f;
/// The base takes the stored colour just after a reset, once the new stage's objects are made.
constexpr float BASE_COLOR_DELAY_SECONDS = 0.01f;
/// A placed object's blob shadow (without the shadow map): how far past its underside it reaches, how much
/// wider than the object it is, and how dark.
constexpr float SPOT_REACH_PAST_FOOT = 0.4f;
constexpr float SPOT_WIDTH_SHARE = 1.5f;
constexpr float SPOT_OPACITY = 0.7f;
/// The base's move to the next stage, before the next step of the flow.
constexpr float NEXT_STAGE_SECONDS = 0.4f;
/// The gift is placed this far above the stack's top (to its underside).
constexpr float GIFT_GAP_ABOVE_STACK = 1.0f;
/// The gift's flight to the camera, and the halo lighting up once it is nearly there.
constexpr float GIFT_FLIGHT_SECONDS = 0.4f;
constexpr float HALO_APPEAR_SECONDS = 0.6f;
/// How the presented gift is turned: tipped toward the camera, turned to show two sides, and rolled a little.
constexpr float GIFT_TIP_DEGREES = -10.0f;
constexpr float GIFT_TURN_DEGREES = 45.0f;
constexpr float GIFT_ROLL_DEGREES = -10.0f;
/// The halo's glow dies out this long after the lid opens.
constexpr float HALO_FADE_AFTER_OPEN_SECONDS = 1.0f;

/// Euler angles in degrees applied about z first, then x, then y.
glm::quat EulerZxy(float x, float y, float z) {
  return glm::angleAxis(glm::radians(y), glm::vec3(0, 1, 0)) * glm::angleAxis(glm::radians(x), glm::vec3(1, 0, 0)) *
         glm::angleAxis(glm::radians(z), glm::vec3(0, 0, 1));
}
}  // namespace

void GameRenderer::OnCreate() { runtime().physics().world().SetGravity(GRAVITY); }

void GameRenderer::OnStart() {
  SetRealTimeShadowsEnabled(true);
  UpdateUpgradesVisbility();
}

void GameRenderer::OnUpdate() {
  UpdateCurrentObject();
  UpdateStability();
  if (SceneObject* spinning = gift.Get()) {
    spinning->Rotate(glm::vec3(0, 1, 0), glm::radians(runtime().clock().deltaTime() * GIFT_SPIN_DEGREES_PER_SECOND));
  }
}

// A negative timeStable means something is moving; otherwise it holds the time at which rest
// began. With rest since 12.0, the answer is still false at 12.1 and true at 12.2.
bool GameRenderer::isStable() const {
  return timeStable >= 0.0f && runtime().clock().time() - timeStable > STABLE_AFTER;
}

void GameRenderer::UpdateCurrentObject() {
  ObjectController* object = currentObject.Get();
  // The object hangs still while it grows in, since the sweep waits for the same flag that permits
  // the drop.
  if (object == nullptr || !canDropObject) return;
  SceneObject& o = object->sceneObject();
  glm::vec3 position = o.position();
  const float x = position.x + currentObjectDx * (runtime().clock().deltaTime() * SWEEP_SPEED);
  // The direction is tested along with the bound because the position is not clamped. An object
  // slightly past the edge and already heading back would otherwise be turned round again on the
  // next frame.
  if ((currentObjectDx > 0.0f && x >= SWEEP_BOUND) || (currentObjectDx < 0.0f && x <= -SWEEP_BOUND)) {
    currentObjectDx = -currentObjectDx;
  }
  position.x = x;
  o.SetPosition(position);
}

// One moving object is enough to restart the wait. Emptied handles are skipped, and an empty list
// counts as at rest.
void GameRenderer::UpdateStability() {
  bool atRest = true;
  for (const auto& handle : spawnedObjects) {
    const ObjectController* object = handle.Get();
    if (object == nullptr) continue;
    if (!object->IsAtRest()) {
      atRest = false;
      break;
    }
  }
  if (!atRest) {
    timeStable = -1.0f;
  } else if (timeStable < 0.0f) {
    // Written only on the change from moving to resting, so later frames at rest keep the original
    // start time.
    timeStable = runtime().clock().time();
  }
}

float GameRenderer::GetHighestPoint() const {
  float h = 0.0f;
  for (const auto& handle : spawnedObjects) {
    ObjectController* object = handle.Get();
    // An object with firstCollision still set is left out, so one that is still falling does not
    // raise the height of the stack.
    if (object == nullptr || object->firstCollision) continue;
    Utilities::ForEachActiveMeshPart(object->sceneObject(),
                                     [&h](MeshRenderer& mesh) { h = std::max(h, mesh.WorldBounds().max.y); });
  }
  return h;
}

void GameRenderer::PickObject(ObjectController& templateObject, bool preventCameraShrink) {
  if (ObjectController* previous = currentObject.Get()) scene().Destroy(previous->sceneObject());
  currentObject.Reset();
  // Every offered object grows in before it may be dropped; a permission left over from an object that was
  // never dropped (a miss, a restart, a new start from the menu) must not carry over to this one.
  canDropObject = false;
  const float a = templateObject.objectType == Constants::ObjectType::CAR
                      ? CAR_HEIGHT
                      : Utilities::GetObjectHeight(templateObject.sceneObject());
  const float highest = GetHighestPoint();
  const float y = std::max(LOWEST_OFFER_HEIGHT, a * OFFER_HEIGHT_SHARE + (highest + OFFER_GAP));
  SceneObject& copy =
      scene().Instantiate(templateObject.sceneObject(), {objectX, y, 0.0f}, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  auto* controller = copy.GetComponent<ObjectController>();
  currentObject = controller->handle<ObjectController>();
  controller->gameLogic = GetComponent<GameLogic>()->handle<GameLogic>();
  if (auto* body = copy.GetComponent<RigidBody>()) body->SetKinematic(true);
  controller->SetTrailEnabled(false);
  ShowShadowsAsOffered(*controller);

  const glm::vec3 fullScale = copy.localScale;
  copy.localScale = glm::vec3(0.0f);
  Handle<SceneObject> grown = copy.handle();
  Handle<ObjectController> offered = currentObject;
  runtime().tweener().Animate(
      sceneObject(), glm::vec3(0.0f), fullScale, GROW_IN_SECONDS, Ease::SINE_IN_OUT,
      [grown](const glm::vec3& scale) {
        if (SceneObject* o = grown.Get()) o->localScale = scale;
      },
      [this, offered] {
        if (offered && offered == currentObject) canDropObject = true;
      },
      TweenKey::Of(this));
  if (auto* animator = copy.GetComponentInChildren<AnimationController>()) animator->SetEnabled(false);
  camera->MoveToFitGame(std::max(LOWEST_OFFER_HEIGHT, a * FRAMED_HEIGHT_SHARE + highest), preventCameraShrink);
}

void GameRenderer::DropObject() {
  ObjectController* object = currentObject.Get();
  if (object == nullptr) return;
  canDropObject = false;
  SceneObject& o = object->sceneObject();
  objectX = o.position().x;
  object->releaseY = o.position().y;
  o.SetParent(&baseController->sceneObject(), true);
  if (object->rb != nullptr) {
    object->rb->SetConstraints(DROP_PLANE);
    object->rb->SetKinematic(false);
    object->rb->SetVelocity({0.0f, -RELEASE_SPEED, 0.0f});
  }
  object->SetTrailEnabled(true);
  ShowShadowsAsPlaced(*object);
  object->dropped = true;
  spawnedObjects.push_back(currentObject);
  currentObject.Reset();
}

// Returns nullptr for an empty list and also when the last object has since been destroyed.
ObjectController* GameRenderer::GetLastObjectDropped() const {
  return spawnedObjects.empty() ? nullptr : spawnedObjects.back().Get();
}

// Only forgets the object: it stays in the scene, no longer delays stability, and is beyond
// Reset's reach, so the caller has to destroy it.
void GameRenderer::RemoveLastObject() {
  if (!spawnedObjects.empty()) spawnedObjects.pop_back();
}

void GameRenderer::ResetCurrentObject() {
  if (ObjectController* object = currentObject.Get()) scene().Destroy(object->sceneObject());
  currentObject.Reset();
}

void GameRenderer::Reset() {
  for (const auto& handle : spawnedObjects) {
    if (ObjectController* object = handle.Get()) scene().Destroy(object->sceneObject());
  }
  ResetCurrentObject();
  if (ParticleSystem* effect = winPS.Get()) effect->Stop(true, true);
  spawnedObjects.clear();
  SetTimeout(
      [this] {
        if (baseController) baseController->SetColor(Singleton::Require<GameStorage>().baseColor());
      },
      BASE_COLOR_DELAY_SECONDS);
}

void GameRenderer::PlaySplashAnimation(ObjectController& obj) {
  ParticleSystem* effect = splashPS.Get();
  if (effect == nullptr) return;
  const glm::vec3 p = obj.sceneObject().position();
  // The splash is put at height 0 however deep the object has already sunk.
  effect->sceneObject().SetPosition({p.x, 0.0f, p.z});
  effect->Play();
}

void GameRenderer::ShowShadowsAsOffered(ObjectController& object) const {
  // The spot straight below is the drop guide's mark at both qualities. A sun shadow of the object held up
  // high would fall far to one side of where it lands, so it casts none until it is dropped.
  object.SetRealtimeShadowEnabled(_realTimeShadowsEnabled);
  Utilities::ForEachActiveMeshPart(object.sceneObject(), [](MeshRenderer& mesh) { mesh.castShadows = false; });
  object.SetBlobShadowEnabled(true);
}

void GameRenderer::ShowShadowsAsPlaced(ObjectController& object) const {
  object.SetBlobShadowEnabled(false);
  object.SetRealtimeShadowEnabled(_realTimeShadowsEnabled);
  BlobShadow* spot = object.blobShadow.Get();
  if (spot == nullptr || _realTimeShadowsEnabled) return;
  // Without the shadow map, a placed object darkens just what it stands on: its spot reaches a little past
  // its own underside, no farther, and its own parts still catch the spots of the objects above.
  const Bounds bounds = Utilities::GetWorldBounds(object.sceneObject());
  if (bounds.empty()) return;
  const float bottom = std::min(bounds.min.y, object.sceneObject().position().y);
  spot->maxDistance = 2.0f * (object.sceneObject().position().y - bottom) + SPOT_REACH_PAST_FOOT;
  // Wider than the object, so that the darkening shows round its foot and not only under it.
  spot->size = SPOT_WIDTH_SHARE * std::max(bounds.max.x - bounds.min.x, bounds.max.z - bounds.min.z);
  spot->opacity = SPOT_OPACITY;
  spot->SetEnabled(true);
}

void GameRenderer::PlayDustAnimation(ObjectController& obj) {
  ParticleSystem* effect = dustPS.Get();
  if (effect == nullptr) return;
  // Starting from the object's own height gives a usable position even if it has no active mesh.
  float bottom = obj.sceneObject().position().y;
  Utilities::ForEachActiveMeshPart(
      obj.sceneObject(), [&bottom](MeshRenderer& mesh) { bottom = std::min(bottom, mesh.WorldBounds().min.y); });
  const glm::vec3 p = obj.sceneObject().position();
  effect->sceneObject().SetPosition({p.x, bottom, p.z});
  effect->Play();
}

void GameRenderer::PlayWinAnimations() {
  for (const auto& handle : spawnedObjects) {
    ObjectController* object = handle.Get();
    // Freezing the bodies first keeps the finished stack from toppling during the celebration.
    if (object != nullptr && object->rb != nullptr) object->rb->SetConstraints(BodyConstraints::FREEZE_ALL);
  }
  if (ParticleSystem* effect = winPS.Get()) effect->Play();
  baseController->PlayWinAnimation();
}

void GameRenderer::TransitionToNextLevel(del callback) {
  baseController->TransitionToNextLevel();
  SetTimeout(std::move(callback), NEXT_STAGE_SECONDS);
}

ObjectController* GameRenderer::FindGift() const {
  for (const auto& handle : spawnedObjects) {
    ObjectController* object = handle.Get();
    if (object != nullptr && object->objectType == Constants::ObjectType::GIFT) return object;
  }
  return nullptr;
}

void GameRenderer::PlaceGift(ObjectController& templateObject) {
  const float y =
      GetHighestPoint() + GIFT_GAP_ABOVE_STACK + 0.5f * Utilities::GetObjectHeight(templateObject.sceneObject());
  SceneObject& copy =
      scene().Instantiate(templateObject.sceneObject(), {objectX, y, 0.0f}, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  copy.SetParent(&baseController->sceneObject(), true);
  auto* controller = copy.GetComponent<ObjectController>();
  if (controller->rb != nullptr) {
    controller->rb->SetKinematic(true);
    controller->rb->SetConstraints(BodyConstraints::FREEZE_ALL);
  }
  controller->SetTrailEnabled(false);
  controller->SetBlobShadowEnabled(false);
  controller->SetRealtimeShadowEnabled(_realTimeShadowsEnabled);
  // Its lid waits for OpenGift, as on an offered gift.
  if (auto* animator = copy.GetComponentInChildren<AnimationController>()) animator->SetEnabled(false);
  spawnedObjects.push_back(controller->handle<ObjectController>());
}

void GameRenderer::MoveGiftToCenter() {
  ObjectController* found = FindGift();
  if (found == nullptr) return;
  SceneObject& g = found->sceneObject();
  Handle<SceneObject> giftHandle = g.handle();
  SetTimeout(
      [this, giftHandle] {
        gift = giftHandle;
        if (AnimationController* halo = giftHaloAnimator.Get()) halo->PlayState("Appear");
      },
      HALO_APPEAR_SECONDS);
  SceneObject* world = worldObject.Get();
  g.SetParent(world, true);
  if (found->rb != nullptr) found->rb->SetConstraints(BodyConstraints::FREEZE_ALL);
  // Held up before the camera, the gift would throw its sun shadow far off onto the water, where it reads as
  // a loose dark square: it casts none while it is presented.
  Utilities::ForEachActiveMeshPart(g, [](MeshRenderer& mesh) { mesh.castShadows = false; });
  const glm::vec3 target = camera->sceneObject().position() + GIFT_OFFSET_FROM_CAMERA;
  if (AnimationController* halo = giftHaloAnimator.Get()) {
    halo->sceneObject().SetPosition(target + glm::vec3(0.0f, 0.0f, HALO_BEHIND_GIFT));
  }
  Tweener& tweener = runtime().tweener();
  tweener.Animate(g, g.localPosition, target, GIFT_FLIGHT_SECONDS, Ease::SINE_IN, [giftHandle](const glm::vec3& p) {
    if (SceneObject* o = giftHandle.Get()) o->localPosition = p;
  });
  tweener.Animate(g, g.rotation(), EulerZxy(GIFT_TIP_DEGREES, GIFT_TURN_DEGREES, GIFT_ROLL_DEGREES),
                  GIFT_FLIGHT_SECONDS, Ease::SINE_IN, [giftHandle](const glm::quat& q) {
                    if (SceneObject* o = giftHandle.Get()) o->SetRotation(q);
                  });
}

void GameRenderer::OpenGift() {
  ObjectController* found = FindGift();
  if (found == nullptr) return;
  if (auto* animator = found->sceneObject().GetComponentInChildren<AnimationController>()) {
    animator->SetEnabled(true);
    animator->PlayState("Open");
  }
  if (ParticleSystem* sparkle = giftSparklePS.Get()) sparkle->Play();
  SetTimeout(
      [this] {
        if (AnimationController* halo = giftHaloAnimator.Get()) halo->PlayState("Hidden");
      },
      HALO_FADE_AFTER_OPEN_SECONDS);
  gift.Reset();
}

void GameRenderer::UpdateUpgradesVisbility() {
  const std::int32_t owned = Singleton::Require<GameStorage>().nIslandUpgrades();
  for (std::size_t i = 0; i < upgrades.size(); ++i) {
    SceneObject* decoration = upgrades[i].Get();
    if (decoration == nullptr) continue;
    const auto index = static_cast<std::int32_t>(i);
    const bool ghost = _previewNextUpgrade && index == std::max(owned, 0);
    decoration->localScale = index < owned || ghost ? glm::vec3(1.0f) : glm::vec3(0.0f);
    const float alpha = ghost ? UPGRADE_GHOST_ALPHA : 1.0f;
    Utilities::ForEachActiveMeshPart(*decoration, [alpha, ghost](MeshRenderer& mesh) {
      if (mesh.material) mesh.material->color.a = alpha;
      mesh.castShadows = !ghost;
    });
  }
}

void GameRenderer::SetNextUpgradePreviewed(bool value) {
  _previewNextUpgrade = value;
  UpdateUpgradesVisbility();
}

void GameRenderer::OnUpgradeBought() {
  UpdateUpgradesVisbility();
  const std::int32_t owned = Singleton::Require<GameStorage>().nIslandUpgrades();
  if (owned < 1 || static_cast<std::size_t>(owned) > upgrades.size()) return;
  SceneObject* newest = upgrades[static_cast<std::size_t>(owned - 1)].Get();
  if (newest == nullptr) return;
  if (ParticleSystem* sparkle = upgradeSparklePS.Get()) {
    sparkle->sceneObject().SetPosition(newest->position() + glm::vec3(0.0f, 0.4f, 0.0f));
    sparkle->Play();
  }
  // From nothing to a little over its size and back, as a bought thing lands in place.
  Handle<SceneObject> popped = newest->handle();
  newest->localScale = glm::vec3(0.0f);
  runtime().tweener().Animate(
      *newest, 0.0f, 1.0f, UPGRADE_POP_SECONDS, Ease::LINEAR,
      [popped](float t) {
        if (SceneObject* o = popped.Get()) {
          const float grow = 1.0f - (1.0f - t) * (1.0f - t);
          o->localScale = glm::vec3(grow + 0.35f * std::sin(3.14159265f * t) * (1.0f - t));
        }
      },
      [popped] {
        if (SceneObject* o = popped.Get()) o->localScale = glm::vec3(1.0f);
      });
}

void GameRenderer::SetRealTimeShadowsEnabled(bool value) {
  // Stored first, because both shadow methods called below read this flag.
  _realTimeShadowsEnabled = value;
  if (Light* main = light.Get()) main->shadows = value ? LightShadows::HARD : LightShadows::NONE;
  if (ObjectController* object = currentObject.Get()) ShowShadowsAsOffered(*object);
  for (const auto& handle : spawnedObjects) {
    // The presented gift keeps its own look (no shadow while it is held up).
    ObjectController* object = handle.Get();
    if (object != nullptr && object->objectType != Constants::ObjectType::GIFT) ShowShadowsAsPlaced(*object);
  }
}

}  // namespace isle
