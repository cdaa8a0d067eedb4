#pragma once

namespace isle {

class SceneObject;
class UiKit;
struct GameScene;

/// The dialogs over the game screen: the rating prompt, the area-completed panel and the local ad
/// provider's ad panel.
class DialogsBuilder {
 public:
  DialogsBuilder() = delete;
  static void BuildRateUs(const UiKit& ui, SceneObject& root, GameScene& game);
  /// Offered for wiring; the flow itself does not open it.
  static void BuildAreaCompleted(const UiKit& ui, SceneObject& root, GameScene& game);
  /// Made last, so it lies over everything; the panel itself swallows presses meant for what lies below.
  static void BuildAdPanel(const UiKit& ui, SceneObject& root);
};

}  // namespace isle
