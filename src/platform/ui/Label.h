#pragma once

#include <string>

#include "platform/foundation/Color.h"
#include "platform/scene/Component.h"

namespace isle {

/// A text label of the UI.
class Label : public Component {
 public:
  enum class Align { LEFT, CENTER, RIGHT };

  std::string text;              ///< shown as it is
  Color color = Color::White();  ///< text colour, alpha included
  float fontSize = 40.0f;        ///< in canvas units (the reference portrait canvas is 1080 wide)
  Align align = Align::CENTER;   ///< horizontal alignment in the label's rectangle
  /// Drawn over a soft shadow of its own. Off for a label that is itself the shadow copy of another (a
  /// text pair's lower half), which would otherwise darken twice.
  bool dropShadow = true;
  /// A picture sprite drawn after the last line in place of its trailing spaces (a coin after an amount);
  /// that line is aligned with the picture as one, so the spaces push nothing off centre. Empty: none. A
  /// shadow copy (no dropShadow) keeps the room for it but draws no picture.
  std::string trailingIcon;
  Color iconColor = Color::White();  ///< the picture's colour
};

}  // namespace isle
