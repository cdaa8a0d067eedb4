#pragma once

#include <optional>
#include <vector>

#include "content/Constants.h"
#include "platform/foundation/Handle.h"
#include "platform/scene/Component.h"

namespace isle {

class BlobShadow;
class GameLogic;
class RigidBody;
class TrailRenderer;

/// The component of every stackable object: knows its kind, switches its trails and shadows, and turns its
/// physics events into the game flow's events: the first touch after the drop, the entry into the water
/// ("Water") and into the lethal volume ("RIP"), each reported at most once in the object's life.
class ObjectController : public Component {
 public:
  Constants::ObjectType objectType = Constants::ObjectType::CRATE;  ///< set in the template
  std::vector<Handle<TrailRenderer>> trails;                        ///< drawn while the object falls; may be empty
  Handle<BlobShadow> blobShadow;                                    ///< the simple shadow under an offered object
  Handle<GameLogic> gameLogic;                                      ///< receives the events; set when the copy is made
  bool firstCollision = true;                                       ///< no first touch reported yet
  bool dropped = false;                                             ///< the player has dropped the object
  bool died = false;                                                ///< the object has entered the lethal volume
  float releaseY = 0.0f;    ///< where its origin was when it was let go (scene units); how far it fell says how hard
  RigidBody* rb = nullptr;  ///< the object's own rigid body
  /// What the dropped object touched first: another object's kind, or none for the island (or anything that is
  /// not a stackable object). Read once `firstCollision` is false; it tells a loss on what apart from a loss
  /// beside it.
  std::optional<Constants::ObjectType> firstTouchedKind;

  bool inWater() const { return _inWater; }
  /// Entering the water turns the trails off, cuts the speeds to a fifth and sets the drag to 3.
  void SetInWater(bool value);
  void SetTrailEnabled(bool value);
  /// The blob shadow, and the mesh parts' layer: "IgnoreShadow" while the blob shows, "Default" otherwise.
  void SetBlobShadowEnabled(bool value);
  /// Shadow casting and receiving of every active mesh part.
  void SetRealtimeShadowEnabled(bool value);

  /// At rest as the stack's stability counts it: no faster than 0.2 units/s and 0.15 rad/s, and standing,
  /// with the centre of mass over what holds it up. An object balanced on a tip or past an edge turns
  /// slowly enough to pass the speeds for a while and still falls, so speed alone is not rest. A frozen or
  /// kinematic body is held in place and counts as at rest.
  bool IsAtRest() const;

  void OnCollisionBegin(const CollisionEvent& collision) override;
  void OnTriggerEnter(SceneObject& volume) override;

 protected:
  void OnCreate() override;
  void OnStart() override;
  /// A dropped object left still on a single point (a head, a tip, an edge) is nudged once: in the
  /// simulation nothing disturbs an exact balance, and its body would sleep there until the stage's timeout
  /// counted it, where a real one falls at once. One that comes back to the same still balance (a plank on
  /// a round head, which only rocks) holds there, and counts as at rest.
  void OnUpdate() override;

 private:
  bool _inWater = false;
  float _balancedFor = 0.0f;   ///< game seconds it has been still on a single point
  bool _tipped = false;        ///< it has been tipped off a balance once
  bool _balanceHolds = false;  ///< still on a single point again after the tip: a balance that holds
};

}  // namespace isle
