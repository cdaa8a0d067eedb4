#pragma once

namespace isle {

class SceneObject;
class UiKit;
struct GameScene;

/// The menu: the title, the play and shop buttons, the settings button with its fold-out switches (sound,
/// vibration, quality) and the social links along the bottom.
class MenuBuilder {
 public:
  MenuBuilder() = delete;
  static void Build(const UiKit& ui, SceneObject& root, GameScene& game);

 private:
  static void BuildSettings(const UiKit& ui, SceneObject& menuPanel);
  static void BuildSocialLinks(const UiKit& ui, SceneObject& menuPanel);
};

}  // namespace isle
