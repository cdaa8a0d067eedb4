#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "content/Constants.h"
#include "platform/foundation/Handle.h"
#include "platform/scene/TimedBehaviour.h"

namespace isle {

class AnimationController;
class CoinsIndicator;
class Label;

/// The gift reward panel of an area's end: shows the gift's coins, offers a rewarded ad that multiplies
/// them by five, and on collect pays them, then shows them arriving in three instalments, each with a tap
/// vibration and a tick of the coin counter, before handing over to the game flow. The coins are stored
/// whole at the press, in one change with the flow's mark that the gift is taken: a quit at any moment
/// leaves the gift either unpaid and waiting or paid once. The multiply button is wired to
/// OnTripleButtonClick, the collect button to OnSkipAdButtonClick. All timing is on game time.
class GiftContent : public TimedBehaviour {
 public:
  /// How many times the gift the rewarded ad makes it.
  static constexpr std::int32_t AD_MULTIPLIER = Constants::GIFT_AD_MULTIPLIER;
  /// From the collect press, in game time: the coin counter ticks up at each, then the flow moves on.
  static constexpr std::array<float, 3> PART_SECONDS{2.0f / 3.0f, 5.0f / 6.0f, 1.0f};

  // Set in the scene.
  Handle<AnimationController> multiplyButtonAnimator;  ///< states "Show", "Hide"
  Handle<Label> text;                                  ///< the amount
  Handle<Label> textShadow;                            ///< always the same text as `text`
  Handle<Label> skipAdText;                            ///< the collect button's caption
  Handle<Label> skipAdTextShadow;                      ///< always the same text as `skipAdText`
  Handle<CoinsIndicator> coinsIndicator;               ///< the counter that shows the instalments arrive
  del onTaken;      ///< the game flow's mark that the gift is taken, stored in the same change as its coins
  del onCollected;  ///< the game flow's next step, 1.2 s after a collect press

  std::int32_t amount = 0;                  ///< coins collecting pays, split in three parts once, as it begins
  AnimationController* animator = nullptr;  ///< on the same object, found at creation; "Show", "Hide", "Collect"

  /// Opens the panel with `reward` coins; the multiply button follows 0.2 s later when `canMultiply`.
  /// Showing again also makes the collect button answer again.
  void Show(std::int32_t reward, bool canMultiply);
  /// Hides the panel, then the multiply button.
  void Hide();
  /// The multiply button: plays a rewarded ad; once it has paid out, the gift shows five times its coins,
  /// stored at once as the opened gift's amount (GameStorage::openedGift). Without a loaded ad nothing
  /// happens.
  void OnTripleButtonClick();
  /// The collect button: stores the amount with `onTaken`'s mark in one change (and no gift left open), shows it
  /// arriving in three parts at 2/3, 5/6 and 1 s, then calls `onCollected` at 1.2 s. Further presses until the next
  /// Show are ignored, so the gift is paid only once.
  void OnSkipAdButtonClick();
  /// Writes the collect button's caption in both caption labels.
  void SetSkipAdText(const std::string& caption);

  /// A collect press is being paid out (from the press until the next Show).
  bool collecting() const { return _collecting; }
  /// The last Show offered the multiply button (the panel makes room for it).
  bool multiplyOffered() const { return _multiplyOffered; }

 protected:
  void OnCreate() override;

 private:
  /// One instalment arriving: a tap in the hand and a tick of the counter. The coins are stored already.
  void ShowPart(std::int32_t part);

  bool _collecting = false;
  bool _shown = false;  ///< from Show until Hide
  bool _multiplyOffered = false;
};

}  // namespace isle
