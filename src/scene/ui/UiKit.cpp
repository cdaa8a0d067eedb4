/*
 * Creates scene objects and puts components on them, returning references so that a builder can go
 * on setting them up. Node and Full make the rectangles, the Add functions and Animator attach to
 * an object that already exists, and the static helpers set up a label or an animator. The only
 * state is the scene reference, so the scene must outlive the kit.
 */
#include "scene/ui/UiKit.h"

#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/AnimationController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "services/LabelTranslator.h"

namespace isle {

SceneObject& UiKit::Node(const std::string& name, SceneObject& parent, glm::vec2 anchor, glm::vec2 position,
                         glm::vec2 size) const {
  SceneObject& o = _scene.CreateObject(name, &parent);
  auto& rect = o.AddComponent<RectTransform>();
  // Both anchors are the same point, so the rectangle keeps its given size however large the
  // parent is.
  rect.anchorMin = rect.anchorMax = anchor;
  rect.anchoredPosition = position;
  rect.sizeDelta = size;
  return o;
}

SceneObject& UiKit::Full(const std::string& name, SceneObject& parent) const {
  SceneObject& o = _scene.CreateObject(name, &parent);
  auto& rect = o.AddComponent<RectTransform>();
  // The anchors span the parent's opposite corners, and a zero sizeDelta adds nothing to that
  // span, so the rectangle follows the parent's size.
  rect.anchorMin = {0.0f, 0.0f};
  rect.anchorMax = {1.0f, 1.0f};
  rect.sizeDelta = {0.0f, 0.0f};
  return o;
}

Image& UiKit::AddImage(SceneObject& o, const std::string& sprite, Color color, bool raycast) const {
  auto& image = o.AddComponent<Image>();
  image.sprite = sprite;
  image.color = color;
  image.raycastTarget = raycast;
  return image;
}

Label& UiKit::AddLabel(SceneObject& o, const std::string& text, float size, Color color, bool translate) const {
  auto& label = o.AddComponent<Label>();
  label.text = text;
  label.fontSize = size;
  label.color = color;
  // The source text is already set on the label when the translator joins it. Labels whose text is
  // an amount leave this off.
  if (translate) o.AddComponent<LabelTranslator>();
  return label;
}

std::pair<Label*, Label*> UiKit::TextPair(const std::string& name, SceneObject& parent, glm::vec2 anchor,
                                          glm::vec2 position, glm::vec2 size, const std::string& text, float fontSize,
                                          bool translate) const {
  SceneObject& shadow = Node(name + "Shadow", parent, anchor, position + glm::vec2(0.0f, -6.0f), size);
  Label& s = AddLabel(shadow, text, fontSize, SHADOW, translate);
  // This label is itself the shadow, so it must not draw another one of its own.
  s.dropShadow = false;
  SceneObject& main = Node(name, parent, anchor, position, size);
  Label& m = AddLabel(main, text, fontSize, Color::White(), translate);
  return {&m, &s};
}

Button& UiKit::AddButton(SceneObject& o, std::function<void()> onClick) const {
  auto& button = o.AddComponent<Button>();
  // This listener comes first; callers can chain more on the returned button, and those are added
  // after it.
  button.onClick.AddListener(std::move(onClick));
  return button;
}

AnimationController& UiKit::Animator(SceneObject& o, std::initializer_list<const char*> states) const {
  auto& animator = o.AddComponent<AnimationController>();
  for (const char* state : states) animator.AddState(state);
  return animator;
}

void UiKit::CoinAfter(Label& label) {
  label.trailingIcon = "icon_coin";
  label.iconColor = COIN;
}

void UiKit::ShowTrigger(AnimationController& animator, const std::string& shown) {
  animator.AddTrigger("Show");
  // No source state is given, which is what makes the transition apply from any state.
  animator.AddTransition({.to = shown, .trigger = "Show"});
}

void UiKit::HideTrigger(AnimationController& animator, const std::string& hidden) {
  animator.AddTrigger("Hide");
  animator.AddTransition({.to = hidden, .trigger = "Hide"});
}

void UiKit::VisibilityFlag(AnimationController& animator, const std::string& flag, const std::string& hidden,
                           const std::string& shown) {
  animator.AddBool(flag);
  // Only the hidden state leads to the shown one, so while the flag stays true a pulse state is
  // not cut short by this transition.
  animator.AddTransition({.from = hidden, .to = shown, .flag = flag, .flagValue = true});
  // From any state: a widget hidden while it pulses must not wait for the pulse to end.
  animator.AddTransition({.to = hidden, .flag = flag, .flagValue = false});
}

}  // namespace isle
