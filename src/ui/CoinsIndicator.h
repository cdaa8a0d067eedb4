#pragma once

#include <cstdint>
#include <string>

#include "platform/foundation/Handle.h"
#include "platform/scene/TimedBehaviour.h"

namespace isle {

class AnimationController;
class Label;

/// The coin counter. It watches the stored coins once per frame and shows every change, up or down: the
/// first change at once, later ones with the "Increase" state and the new count 0.1 s later. Coins that
/// are stored at once but shown arriving in parts (a collected gift) are withheld from the count until
/// each part is released.
class CoinsIndicator : public TimedBehaviour {
 public:
  static constexpr float UPDATE_DELAY = 0.1f;  ///< seconds of game time from "Increase" to the new count

  Handle<Label> text;                       ///< the coin count
  AnimationController* animator = nullptr;  ///< own, taken at start; state "Increase"
  std::int32_t previousCoins = 0;           ///< the count seen in the previous frame
  bool firstIncrease = false;               ///< the next change is the first one seen; set at start

  /// `coins` just stored are not counted yet; Release shows them, part by part.
  void Withhold(std::int32_t coins);
  /// Counts `coins` of those withheld (never more than are).
  void Release(std::int32_t coins);
  /// The count shown once the current animation ends: the stored coins less those withheld.
  std::int32_t shownCoins() const;

  /// Grouped thousands with the game's number format (en-US: "1,500", "-2,000").
  static std::string FormatCoins(std::int32_t value);

 protected:
  void OnStart() override;
  void OnUpdate() override;

 private:
  void SetValue(std::int32_t value);

  std::int32_t _withheld = 0;
};

}  // namespace isle
