#pragma once

#include <vector>

#include "platform/foundation/Handle.h"

namespace isle {

class BaseController;
class CameraController;
class GameLogic;
class GameRenderer;
class GameUI;
class ObjectController;
class Scene;
class SceneObject;

/// Settings of a built scene that differ between the window, headless runs and tests.
struct GameSceneSettings {
  bool adsLoad = true;         ///< the local ad provider's loads succeed (false: they fail)
  float adLoadSeconds = 0.3f;  ///< how long a local ad takes to load
};

/// The game's scene, built in code the way a scene file would describe it: the services object, the world
/// (camera, light, island, water, volumes, effects), the templates of every object kind, the game-flow object
/// and the screens, all wired together. The handles name the parts that tests and the bot look at.
struct GameScene {
  Handle<SceneObject> services;
  Handle<SceneObject> world;
  Handle<CameraController> camera;
  Handle<BaseController> base;
  Handle<SceneObject> water;
  Handle<SceneObject> lethalVolume;
  Handle<SceneObject> giftHalo;  ///< stands behind the presented gift; the gift's effects go off there
  Handle<SceneObject> templates;
  Handle<GameLogic> gameLogic;
  Handle<GameRenderer> gameRenderer;
  Handle<GameUI> gameUI;

  /// Builds everything into `scene`. Content faults (a stage kind without a template) are logged by name.
  static GameScene Build(Scene& scene, const GameSceneSettings& settings = {});
};

}  // namespace isle
