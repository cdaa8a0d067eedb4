#pragma once

namespace isle {

class SceneObject;
class UiKit;
struct GameScene;

/// The banners that rise over the game screen: the congratulation text with its burst, and the floating
/// bonus texts, copied from a template kept out of play.
class BannersBuilder {
 public:
  BannersBuilder() = delete;
  static void Build(const UiKit& ui, SceneObject& root, GameScene& game);

 private:
  /// One bonus text, inactive and at scale 0; also the template's builder, so each copy is built afresh.
  static SceneObject& BuildBonusText(const UiKit& ui);
};

}  // namespace isle
