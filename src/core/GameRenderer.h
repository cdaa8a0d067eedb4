#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "platform/foundation/Handle.h"
#include "platform/physics/BodyDef.h"
#include "platform/scene/TimedBehaviour.h"

namespace isle {

class AnimationController;
class BaseController;
class CameraController;
class Light;
class ObjectController;
class ParticleSystem;

/// The physical scene of a stage: creates the offered object and lets it grow in, sweeps it, drops it into
/// physics, keeps the dropped objects, measures the stack's rest and height, presents and opens the gift,
/// shows the island upgrades and switches real-time shadows. It takes no decisions about play.
/// The game is played in the plane z = 0.
class GameRenderer : public TimedBehaviour {
 public:
  /// Where the gift is presented, from the camera: above the stack's top as the camera frames it, so the
  /// stack stays in sight below the gift and the reward panel below both.
  static constexpr glm::vec3 GIFT_OFFSET_FROM_CAMERA{0.0f, -0.45f, 9.0f};
  /// The halo's distance behind the presented gift, away from the camera.
  static constexpr float HALO_BEHIND_GIFT = 0.9f;
  /// The offered object sweeps between -SWEEP_BOUND and SWEEP_BOUND, SWEEP_SPEED units a second.
  static constexpr float SWEEP_SPEED = 5.0f;
  static constexpr float SWEEP_BOUND = 5.0f;
  /// The pull on the stack, units/s^2, and the speed downwards a dropped object is let go with, units/s.
  /// At the earth's 9.81 and let go at rest a piece hung in the air for its first frames, took over a
  /// second to land from the offer height and a toppling stack fell in slow motion. Twice the pull and a
  /// throw land it from y = 7 in about half a second, moving from the frame it is let go. More pull alone
  /// does not do: at 29.4 and 39.2 towers jitter above the rest thresholds (PhysicsBench --variants);
  /// these two stand 40-crate towers as before, and landings bounce no more (DropFeelTest).
  static constexpr glm::vec3 GRAVITY{0.0f, -19.62f, 0.0f};
  static constexpr float RELEASE_SPEED = 6.5f;
  /// A dropped object moves and turns only in the play plane.
  static constexpr BodyConstraints DROP_PLANE =
      BodyConstraints::FREEZE_POSITION_Z | BodyConstraints::FREEZE_ROTATION_X | BodyConstraints::FREEZE_ROTATION_Y;

  // Set in the scene.
  Handle<CameraController> camera;
  Handle<SceneObject> worldObject;  ///< the world root, at the origin without rotation or scale
  Handle<ParticleSystem> winPS;
  Handle<ParticleSystem> splashPS;
  Handle<ParticleSystem> dustPS;                 ///< puffed where a dropped object lands
  Handle<AnimationController> giftHaloAnimator;  ///< states "Appear" and "Hidden"; placed behind the gift
  Handle<ParticleSystem> giftSparklePS;          ///< goes off when the gift's lid opens
  Handle<BaseController> baseController;         ///< dropped objects become children of its object
  Handle<Light> light;
  std::vector<Handle<SceneObject>> upgrades;  ///< island decorations in buying order
  Handle<ParticleSystem> upgradeSparklePS;    ///< goes off where a bought decoration pops in

  Handle<ObjectController> currentObject;                ///< the offered object, not yet dropped
  std::vector<Handle<ObjectController>> spawnedObjects;  ///< the stage's dropped objects, in drop order
  float currentObjectDx = 1.0f;  ///< direction of the sweep, carried over between objects and stages
  float objectX = 0.0f;          ///< where the last object was dropped; the next one appears there
  Handle<SceneObject> gift;      ///< the gift being spun
  bool canDropObject = false;    ///< the offered object's appear animation is over
  float timeStable = -1.0f;      ///< game time when the stack was first seen at rest; -1 while it moves

  /// The stack has rested for more than 0.15 s of game time.
  bool isStable() const;
  bool realTimeShadowsEnabled() const { return _realTimeShadowsEnabled; }
  void SetRealTimeShadowsEnabled(bool value);

  void PickObject(ObjectController& templateObject, bool preventCameraShrink);
  void DropObject();
  ObjectController* GetLastObjectDropped() const;
  void RemoveLastObject();
  void ResetCurrentObject();
  void Reset();
  void PlaySplashAnimation(ObjectController& obj);
  /// A puff of dust under `obj`, where it touched down.
  void PlayDustAnimation(ObjectController& obj);
  void PlayWinAnimations();
  /// The base's hand-over slide; `callback` runs 0.4 s of game time later.
  void TransitionToNextLevel(del callback);
  /// Puts a gift made from `templateObject` on top of the stack, held still, for an area's end that has
  /// none among the dropped objects (its last stage was skipped, or the gift waited in the menu).
  void PlaceGift(ObjectController& templateObject);
  void MoveGiftToCenter();
  void OpenGift();
  ObjectController* FindGift() const;
  void UpdateUpgradesVisbility();
  /// A decoration was just bought: the owned ones show and the newest pops in with a sparkle.
  void OnUpgradeBought();
  /// While the shop is open the next decoration on offer stands on the island as a faint ghost.
  void SetNextUpgradePreviewed(bool value);
  /// How opaque the next decoration's ghost is.
  static constexpr float UPGRADE_GHOST_ALPHA = 0.35f;
  static constexpr float UPGRADE_POP_SECONDS = 0.45f;

  // Steps of the frame, public for tests.
  void UpdateCurrentObject();
  void UpdateStability();
  float GetHighestPoint() const;

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;

 private:
  bool _previewNextUpgrade = false;
  /// The offered object's shadows: its blob spot at both qualities, no sun shadow.
  void ShowShadowsAsOffered(ObjectController& object) const;
  /// A dropped object's shadows: the sun's with the shadow map, else a short contact spot under it.
  void ShowShadowsAsPlaced(ObjectController& object) const;

  bool _realTimeShadowsEnabled = false;
};

}  // namespace isle
