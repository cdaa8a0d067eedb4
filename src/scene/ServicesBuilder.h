#pragma once

namespace isle {

class Scene;
class SceneObject;
struct GameSceneSettings;

/// The one persistent services object, as the game runs it: storage, quality, sound with the game's clips,
/// vibration, advertising on the run's local provider and analytics, each configured as shipped. The scene
/// builds it first; tests build the same object through their services fixture.
class ServicesBuilder {
 public:
  ServicesBuilder() = delete;
  /// `settings` decide how the run's local ad provider answers (loads that succeed or fail, and how fast).
  static SceneObject& Build(Scene& scene, const GameSceneSettings& settings);
};

}  // namespace isle
