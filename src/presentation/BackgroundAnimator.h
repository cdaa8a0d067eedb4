#pragma once

#include "platform/scene/Component.h"

namespace isle {

class Camera;

/// Gives a camera a random background colour, once or in an endless cycle of smooth changes.
/// The shipped scene does not use it (its sky comes from Environment); it is kept for scenes that do.
class BackgroundAnimator : public Component {
 public:
  float transitionDuration = 2.0f;  ///< seconds of one change
  bool loop = false;                ///< each finished change starts the next
  bool autoStart = true;            ///< the first change starts when the component starts
  float colorS = 0.6f;              ///< saturation of the picked colours
  float colorV = 0.6f;              ///< value of the picked colours
  Camera* camera = nullptr;         ///< on the same object, found at start

  /// A smooth change to HSV(random hue, colorS, colorV) under the key "ColorCircle".
  void PickColor();
  void PickColorInstantaneous();

 protected:
  void OnStart() override;
};

}  // namespace isle
