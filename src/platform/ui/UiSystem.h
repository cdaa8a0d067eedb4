#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/foundation/Handle.h"
#include "platform/ui/Rect.h"

namespace isle {

class Button;
class Runtime;
class SceneObject;
class Slider;

/// Turns the pointer into clicks and drags on the UI, once per frame before physics. One per run: reach it
/// through runtime().Shared<UiSystem>() (buttons and sliders make sure it exists when they are created).
/// Draw order decides which control takes a press: the hierarchy in order, children over parents, later
/// roots over earlier ones. Images that are raycast targets take the press as well (see Image).
///
/// One door for every press, the pointer's, the action key's and a press by name alike: a press reaches a
/// button only when it has come in fully (Button::IsFullyShown) and nothing drawn above it covers the point.
/// A widget that is popping in or on its way out covers what lies under it without taking the press, and
/// whatever was drawn over the point a moment ago (a panel or an ad closed at once, a dialog that shrank
/// away) keeps covering it for HIDE_GUARD_SECONDS of real time, so a double tap meant for a closing control
/// never lands on what it uncovers.
class UiSystem {
 public:
  /// How long, in real time, something that was drawn over a point keeps stopping presses beneath it once
  /// it has gone.
  static constexpr float HIDE_GUARD_SECONDS = 0.25f;

  explicit UiSystem(Runtime& runtime);
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

  /// Reads the frame's pointer edges from the runtime's input: on press, the top-most control under the
  /// pointer is pressed (a clickOnPress button fires at once, a slider takes the drag); on release over the
  /// same button, the button fires; the keyboard's action key presses the pressOnSubmit buttons. Called
  /// by the runtime at the start of each frame.
  void ProcessInput();

  /// The button on an object with this name, in hierarchy order: the first that can be clicked, else the
  /// first at all (hidden or not), else nullptr.
  Button* FindButton(std::string_view objectName) const;
  /// The first slider on an object with this name, or nullptr.
  Slider* FindSlider(std::string_view objectName) const;
  /// Presses a control by its object's name as a press at its centre would: fires only if that press
  /// reaches it through the door above. Returns whether it fired.
  bool Press(std::string_view objectName);
  /// The buttons that could take a press at a screen pixel, top-most first; empty where a panel, a widget
  /// coming or going, or something that just left covers the point. The first one is what a press there
  /// would hit.
  std::vector<Button*> HitTest(glm::vec2 screenPixel) const;
  /// Something of `widget` that took presses is on its way out, or was on screen less than
  /// HIDE_GUARD_SECONDS ago and is gone: the back key meant for it must not act on what it uncovered.
  bool JustLeft(const SceneObject& widget) const;
  /// The centre of a control's rectangle in screen pixels: where a player aims at it.
  glm::vec2 CentreOf(const Button& button) const;
  /// How many presses have reached a button since the start: a tap's caller can tell whether it landed.
  std::size_t pressesDelivered() const { return _pressesDelivered; }
  /// The button the latest of them reached, if it still exists.
  Button* lastPressed() const { return _lastPressed.Get(); }

  /// The button pressed and not yet released, if any.
  Button* pressedButton() const { return _pressed.Get(); }
  /// The slider being dragged, if any.
  Slider* draggedSlider() const { return _dragged.Get(); }

 private:
  struct Hit {
    Button* button = nullptr;
    Slider* slider = nullptr;
    Button* refused = nullptr;  ///< a shown, inactive button that answers the press with onRefused
  };
  /// The control a press at the point would reach (both empty: nothing, or covered by a panel).
  Hit TopHit(glm::vec2 screenPixel) const;
  /// The action key: presses each pressOnSubmit button that a press at its centre would reach.
  void PressSubmitButtons();
  void ForEachDrawn(const std::function<void(SceneObject&)>& visit) const;
  /// Notes what takes presses on screen this frame, where, and in which draw order (see _seen).
  void RememberDrawn();
  /// Every object's place in the draw order now (hidden ones too: one hidden a moment ago still covers).
  std::unordered_map<const SceneObject*, std::size_t> DrawOrder() const;
  /// Something drawn over `below` at the point until a moment ago, and now gone (not among the `drawn`) or
  /// on its way out; `order` is DrawOrder's.
  bool CoveredByGone(const SceneObject& below, glm::vec2 screenPixel, const std::vector<SceneObject*>& drawn,
                     const std::unordered_map<const SceneObject*, std::size_t>& order) const;
  bool Fire(Button& button);

  /// What took presses on screen lately: its rectangle in screen pixels as last seen fully in (a shrinking
  /// widget keeps its full size), its place in the draw order, and the real time it was last drawn.
  struct Seen {
    Handle<SceneObject> object;
    Rect screenRect;
    std::size_t order = 0;
    float lastDrawn = 0.0f;
  };

  Runtime* _runtime;
  std::unordered_map<const SceneObject*, Seen> _seen;
  std::size_t _pressesDelivered = 0;
  Handle<Button> _lastPressed;
  Handle<Button> _pressed;
  Handle<Slider> _dragged;
};

}  // namespace isle
