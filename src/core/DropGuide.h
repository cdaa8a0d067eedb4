#pragma once

#include "platform/foundation/Handle.h"
#include "platform/scene/TimedBehaviour.h"

namespace isle {

class GameRenderer;
class SceneObject;

/// A faint line from the offered object straight down to what it would land on if dropped now: the top of
/// the stack under it, the island, or the water when it would miss. The game is played in the plane z = 0,
/// so what lies under the object is what overlaps it along x. It only shows; it takes no part in play.
class DropGuide : public TimedBehaviour {
 public:
  // Set in the scene.
  Handle<GameRenderer> gameRenderer;
  Handle<SceneObject> line;   ///< a unit-high upright mesh, stretched from the object's underside down
  Handle<SceneObject> base;   ///< the island base, whose top the stack stands on
  float islandTop = 1.0f;     ///< the base's top above its origin (scene units)
  float islandRadius = 4.0f;  ///< the base's top radius (scene units)
  float waterLevel = 0.0f;    ///< where a missed object is lost (scene units)

  /// Where the offered object would first touch down if dropped straight now.
  struct Landing {
    float height = 0.0f;   ///< of the first thing under the object (scene units)
    float x = 0.0f;        ///< under the object, over that thing: where the line comes down
    bool onStack = false;  ///< it would touch the stack or the island; false: it would fall into the water
  };
  /// Nothing offered: at waterLevel under x = 0, not on the stack.
  Landing FindLanding() const;

 protected:
  void OnUpdate() override;
};

}  // namespace isle
