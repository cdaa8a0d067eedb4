#pragma once

#include <string>

#include "platform/foundation/Color.h"
#include "platform/scene/Component.h"

namespace isle {

/// A picture filling its object's rectangle, tinted by `color`; drawn only while enabled.
/// An enabled, shown, not fully transparent raycast target takes the presses on its rectangle, so a panel
/// keeps clicks from the controls drawn under it. Clicks on it reach a Button or Slider at or above it.
class Image final : public Component {
 public:
  std::string sprite;            ///< name of the picture, e.g. "icon_settings"; empty: a plain rectangle
  Color color = Color::White();  ///< tint, alpha included
  bool raycastTarget = true;     ///< takes presses (see above)
};

}  // namespace isle
