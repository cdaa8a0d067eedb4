#pragma once

namespace isle {

class SceneObject;
class UiKit;
struct GameScene;

/// The game screen: the play area's tap, the dim overlay behind dialogs, the area progress bar, the coin
/// counter, the goal box, the tutorial line, the next / open button, restart, skip and back, and the
/// "AREA COMPLETE" label. Its widgets are made first, so every other screen lies over them.
class GameScreenBuilder {
 public:
  GameScreenBuilder() = delete;
  static void Build(const UiKit& ui, SceneObject& root, GameScene& game);

 private:
  static void BuildProgressBar(const UiKit& ui, SceneObject& root, GameScene& game);
  static void BuildCounters(const UiKit& ui, SceneObject& root, GameScene& game);
  static void BuildNextButton(const UiKit& ui, SceneObject& root, GameScene& game);
  static void BuildCornerButtons(const UiKit& ui, SceneObject& root, GameScene& game);
};

}  // namespace isle
