#pragma once

namespace isle {

class SceneObject;
class UiKit;
struct GameScene;

/// The shop: the upgrade card with its count and price, and the colour picker with its hue slider, buy and
/// close buttons, opened by the shop panel's "ColorPickerVisible" flag.
class ShopBuilder {
 public:
  ShopBuilder() = delete;
  static void Build(const UiKit& ui, SceneObject& root, GameScene& game);
};

}  // namespace isle
