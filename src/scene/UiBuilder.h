#pragma once

namespace isle {

class Scene;
struct GameScene;

/// Builds the screens on a portrait canvas: the play area's tap, the game screen's buttons and counters,
/// the menu with its settings, the shop, the gift panel, the dialogs, the floating texts and the ad panel,
/// authors every widget's states, flags, triggers and clips, and wires each control to its operation.
class UiBuilder {
 public:
  UiBuilder() = delete;
  static void Build(Scene& scene, GameScene& game);
};

}  // namespace isle
