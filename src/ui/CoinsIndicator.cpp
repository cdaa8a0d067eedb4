/*
 * Polls the stored balance each frame, subtracts the withheld coins and compares the result with
 * the previous frame's. A difference either writes the label directly or plays the animation and
 * writes it after a delay.
 */
#include "ui/CoinsIndicator.h"

#include <algorithm>

#include "platform/foundation/Saturating.h"
#include "platform/ui/AnimationController.h"
#include "platform/ui/Label.h"
#include "services/GameStorage.h"
#include "services/Singleton.h"

namespace isle {

void CoinsIndicator::OnStart() {
  animator = GetComponent<AnimationController>();
  firstIncrease = true;
}

void CoinsIndicator::OnUpdate() {
  const std::int32_t coins = shownCoins();
  if (coins != previousCoins) {
    if (firstIncrease) {
      // The count found at start (or the first change from 0) is no event to celebrate.
      firstIncrease = false;
      SetValue(coins);
    } else {
      animator->PlayState("Increase");
      // The count is read again when the timer fires, so changes that follow quickly all end on
      // the latest value.
      SetTimeout([this] { SetValue(shownCoins()); }, UPDATE_DELAY);
    }
  }
  previousCoins = coins;
}

// Storing 100 coins and withholding 100 before the next update leaves the shown count unchanged,
// so nothing animates.
void CoinsIndicator::Withhold(std::int32_t coins) { _withheld = Saturating::Add(_withheld, std::max(coins, 0)); }

// Clamped to what is withheld: releasing 150 of 100 leaves 0, not -50.
void CoinsIndicator::Release(std::int32_t coins) { _withheld -= std::clamp(coins, 0, _withheld); }

std::int32_t CoinsIndicator::shownCoins() const {
  return Saturating::Subtract(Singleton::Require<GameStorage>().coins(), _withheld);
}

void CoinsIndicator::SetValue(std::int32_t value) { text->text = FormatCoins(value); }

std::string CoinsIndicator::FormatCoins(std::int32_t value) {
  // Widened first: the magnitude of the lowest 32-bit value does not fit in 32 bits.
  const std::int64_t wide = value;
  std::string digits = std::to_string(wide < 0 ? -wide : wide);
  std::string grouped;
  grouped.reserve(digits.size() + digits.size() / 3 + 1);
  if (wide < 0) grouped.push_back('-');
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits left are a multiple of three: 12345 gets one at i = 2, with
    // three left.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped.push_back(',');
    grouped.push_back(digits[i]);
  }
  return grouped;
}

}  // namespace isle
