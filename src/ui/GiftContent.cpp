#include "ui/GiftContent.h"

#include <fmt/format.h>

#include "outside/Advertising.h"
#include "outside/Business.h"
#include "platform/foundation/Saturating.h"
#include "platform/ui/AnimationController.h"
#include "platform/ui/Label.h"
#include "services/GameStorage.h"
#include "services/Singleton.h"
#include "services/SoundManager.h"
#include "services/Vibrator.h"
#include "ui/CoinsIndicator.h"

namespace isle {

namespace {

// Later than the last entry of PART_SECONDS (1.0), so the final instalment is released before
// onCollected moves the flow on.
constexpr float NEXT_SECONDS = 1.2f;
constexpr float MULTIPLY_BUTTON_DELAY_SECONDS = 0.2f;

}  // namespace

void GiftContent::OnCreate() { animator = GetComponent<AnimationController>(); }

void GiftContent::Show(std::int32_t reward, bool canMultiply) {
  amount = reward;
  _collecting = false;
  _shown = true;
  _multiplyOffered = canMultiply;
  const std::string line = fmt::format("+ {0}  ", amount);
  if (Label* label = text.Get()) label->text = line;
  if (Label* label = textShadow.Get()) label->text = line;
  animator->PlayState("Show");
  if (AnimationController* button = multiplyButtonAnimator.Get()) button->PlayState("Hide");
  Singleton::Require<SoundManager>().PlayGiftOpen();
  if (!canMultiply) {
    SetSkipAdText("collect all");
    return;
  }
  SetTimeout(
      [this] {
        if (AnimationController* button = multiplyButtonAnimator.Get()) button->PlayState("Show");
      },
      MULTIPLY_BUTTON_DELAY_SECONDS);
  SetSkipAdText("collect");
}

// Clearing _shown makes an ad reward that arrives later a no-op; _collecting is left as it is
// until the next Show.
void GiftContent::Hide() {
  _shown = false;
  animator->PlayState("Hide");
  if (AnimationController* button = multiplyButtonAnimator.Get()) button->PlayState("Hide");
}

void GiftContent::OnTripleButtonClick() {
  if (!_shown || _collecting) return;
  // The reward arrives from the ad service some frames later, when the panel may be gone or paying out.
  Singleton::Require<Advertising>().PlayRewardedAd([self = handle<GiftContent>()] {
    GiftContent* panel = self.Get();
    if (panel == nullptr || !panel->_shown || panel->_collecting) return;
    Singleton::Require<Business>().OnMultiplyGiftReward();
    if (AnimationController* button = panel->multiplyButtonAnimator.Get()) button->PlayState("Hide");
    const std::int32_t multiplied = panel->amount * AD_MULTIPLIER;
    // Stored at once: the x5 just watched for is what a collect pays, after a quit or a kill as well.
    Singleton::Require<GameStorage>().SetOpenedGift(multiplied);
    panel->Show(multiplied, false);
  });
}

void GiftContent::OnSkipAdButtonClick() {
  if (_collecting || !_shown) return;
  _collecting = true;
  Singleton::Require<SoundManager>().PlayButtonClick();
  animator->PlayState("Collect");
  {
    // The whole gift and the mark that it is taken are one change; the parts below only show it arriving.
    GameStorage& gs = Singleton::Require<GameStorage>();
    const auto change = gs.BeginChange();
    gs.SetCoins(Saturating::Add(gs.coins(), amount));
    gs.SetOpenedGift(0);
    if (onTaken) onTaken();
  }
  if (CoinsIndicator* counter = coinsIndicator.Get()) counter->Withhold(amount);
  // The three parts always add up to the amount; no multiplying can change it once collecting began.
  const std::int32_t part = amount / 3;
  SetTimeout([this, part] { ShowPart(part); }, PART_SECONDS[0]);
  SetTimeout([this, part] { ShowPart(part); }, PART_SECONDS[1]);
  SetTimeout([this, last = amount - 2 * part] { ShowPart(last); }, PART_SECONDS[2]);
  SetTimeout(
      [this] {
        if (onCollected) onCollected();
      },
      NEXT_SECONDS);
}

void GiftContent::SetSkipAdText(const std::string& caption) {
  if (Label* label = skipAdText.Get()) label->text = caption;
  if (Label* label = skipAdTextShadow.Get()) label->text = caption;
}

void GiftContent::ShowPart(std::int32_t part) {
  Singleton::Require<Vibrator>().VibrateTap();
  if (CoinsIndicator* counter = coinsIndicator.Get()) counter->Release(part);
}

}  // namespace isle
