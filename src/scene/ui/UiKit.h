#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

#include <glm/vec2.hpp>

#include "platform/foundation/Color.h"

namespace isle {

class AnimationController;
class Button;
class Image;
class Label;
class Scene;
class SceneObject;

/// The small vocabulary every screen builder lays out and animates its widgets with: anchored nodes on the
/// portrait canvas, images, labels, buttons, animators, and the two ways a widget is shown and hidden
/// (triggers that play a state from any state, or a flag that holds it shown).
class UiKit {
 public:
  // The palette of the screens.
  static constexpr Color ACCENT{1.0f, 0.62f, 0.16f, 1.0f};  ///< the main action
  static constexpr Color PANEL{0.16f, 0.22f, 0.36f, 0.94f};
  static constexpr Color BUTTON{0.27f, 0.55f, 0.93f, 1.0f};
  static constexpr Color DANGER{0.93f, 0.36f, 0.33f, 1.0f};
  static constexpr Color GREEN{0.34f, 0.78f, 0.38f, 1.0f};
  static constexpr Color SHADOW{0.05f, 0.07f, 0.15f, 0.7f};  ///< a label's shadow copy
  static constexpr Color COIN{1.0f, 0.84f, 0.2f, 1.0f};      ///< the coin's gold

  explicit UiKit(Scene& scene) : _scene(scene) {}

  Scene& scene() const { return _scene; }

  /// A rectangle of `size` canvas units at `position` from `anchor` (0..1 on each axis) of the parent.
  SceneObject& Node(const std::string& name, SceneObject& parent, glm::vec2 anchor, glm::vec2 position,
                    glm::vec2 size) const;
  /// A rectangle that fills the parent.
  SceneObject& Full(const std::string& name, SceneObject& parent) const;
  /// `raycast` false: the image lets presses through to what lies below.
  Image& AddImage(SceneObject& o, const std::string& sprite, Color color, bool raycast = true) const;
  /// A label; `translate`: its source text is translated through the table when it starts.
  Label& AddLabel(SceneObject& o, const std::string& text, float size, Color color = Color::White(),
                  bool translate = false) const;
  /// A text and its shadow copy, as the game's labels come; the shadow is made first, so drawn under, and a
  /// little lower. Returns {main, shadow}.
  std::pair<Label*, Label*> TextPair(const std::string& name, SceneObject& parent, glm::vec2 anchor, glm::vec2 position,
                                     glm::vec2 size, const std::string& text, float fontSize,
                                     bool translate = false) const;
  /// A button whose first listener is `onClick` (usually a Bind, which resolves its target when pressed).
  Button& AddButton(SceneObject& o, std::function<void()> onClick) const;
  /// An animation controller with its states; the first is the one it starts in.
  AnimationController& Animator(SceneObject& o, std::initializer_list<const char*> states) const;

  /// A coin after the label's amount, in place of its trailing spaces: every figure of coins shows one.
  static void CoinAfter(Label& label);
  /// Trigger "Show" plays `shown` from any state.
  static void ShowTrigger(AnimationController& animator, const std::string& shown = "Shown");
  /// Trigger "Hide" plays `hidden` from any state.
  static void HideTrigger(AnimationController& animator, const std::string& hidden = "Hidden");
  /// Flag `flag`: true moves `hidden` to `shown`; false moves any state (a pulse included) to `hidden`.
  static void VisibilityFlag(AnimationController& animator, const std::string& flag,
                             const std::string& hidden = "Hidden", const std::string& shown = "Shown");

 private:
  Scene& _scene;
};

}  // namespace isle
