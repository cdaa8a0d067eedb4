#pragma once

#include <cstdint>

#include "platform/foundation/Handle.h"
#include "platform/scene/TimedBehaviour.h"

namespace isle {

class AnimationController;
class Image;
class Label;

/// The main menu panel, shown and hidden by scale. Each showing writes the ranking line, replays the play
/// button's entrance and lights the shop button's marker when something in the shop is affordable.
class Menu : public TimedBehaviour {
 public:
  static constexpr std::int32_t TOP_TEXT_SEED = 48879;
  /// Areas beyond this count draw no further for the ranking line; its percentage is at 1 long before.
  static constexpr std::int32_t MAX_RANKED_AREAS = 100000;

  Handle<AnimationController> playButtonAnimator;  ///< the play button; state "Show"
  Handle<Label> topText;                           ///< the ranking line
  Handle<Image> shopNotificationImage;             ///< marker on the shop button

  /// Scale 1, the ranking line, the play button's "Show", then the shop marker.
  void Show();
  /// Scale 0.
  void Hide();

 private:
  /// Reseeds the game's shared generator, so every later draw of the game continues from that seed.
  void UpdateTopText();
};

}  // namespace isle
