#pragma once

namespace isle {

class SceneObject;
class UiKit;
struct GameScene;

/// The gift reward panel of an area's end: the amount, the multiply-by-ad button and the collect button,
/// with the panel's "Show", "Hide" and "Collect" clips; and the bursts in the world when a gift opens.
class GiftPanelBuilder {
 public:
  GiftPanelBuilder() = delete;
  static void Build(const UiKit& ui, SceneObject& root, GameScene& game);
  /// The bursts stand in the world where the opened gift stands before the camera.
  static void BuildBursts(const UiKit& ui, GameScene& game);
};

}  // namespace isle
