#pragma once

#include <memory>

#include "platform/foundation/Color.h"
#include "platform/scene/TimedBehaviour.h"

namespace isle {

class AnimationController;
class Material;

/// The island base's look: its bought colour, a colour flash when a stage is won, and the slide that hands
/// over to the next stage (out to the left, in from the right).
class BaseController : public TimedBehaviour {
 public:
  Color color = Color::White();             ///< as last set by SetColor; the flash reads it, never changes it
  std::shared_ptr<Material> material;       ///< of the base's mesh: set by the scene, or its own found at start
  AnimationController* animator = nullptr;  ///< the base's own, found at start

  /// Stores the colour and shows it at once if the material is known.
  void SetColor(const Color& value);
  /// Flash: 0.3 s sine in to the flash colour, 0.1 s hold, 1.2 s sine out back to `color`.
  void PlayWinAnimation();
  /// Slide: over 1 s, out to x = -16, over to +16 at half-time, back to 0.
  void TransitionToNextLevel();
  /// Gold for a pale base (grey level 0.9 or more), otherwise the hue half a turn away.
  static Color FlashColorFor(const Color& base);

 protected:
  void OnStart() override;
};

}  // namespace isle
