#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/foundation/Handle.h"

namespace isle {

class Button;
class Runtime;
class SceneObject;
class Slider;

/// Turns the pointer into clicks and drags on the UI, once per frame before physics. One per run: reach it
/// through runtime().Shared<UiSystem>() (buttons and sliders make sure it exists when they are created).
/// Draw order decides which control takes a press: the hierarchy in order, children over parents, later
/// roots over earlier ones. Images that are raycast targets take the press as well (see Image).
class UiSystem {
 public:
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
  /// Presses a control by its object's name as a player would: fires only if the button is shown and
  /// interactable. Returns whether it fired.
  bool Press(std::string_view objectName);
  /// The buttons that could take a press at a screen pixel, top-most first; empty where a panel covers the
  /// point. The first one is what a press there would hit.
  std::vector<Button*> HitTest(glm::vec2 screenPixel) const;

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

  Runtime* _runtime;
  Handle<Button> _pressed;
  Handle<Slider> _dragged;
};

}  // namespace isle
