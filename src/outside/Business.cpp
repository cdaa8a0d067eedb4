/*
 * Reports game events to the analytics service, has the first ads loaded and decides when to offer
 * the rating dialog. Events sent through SendWhenInitialised wait in `_held` until the service's
 * completion callback sets `fbInitialized` and flushes them; a few others are logged directly. The
 * rating offer is a flag that OnLevelComplete raises and ShouldShowRateUsDialog hands over once.
 */
#include "outside/Business.h"

#include <utility>

#include "content/Constants.h"
#include "outside/Advertising.h"
#include "platform/foundation/Saturating.h"
#include "platform/render/RenderSettings.h"
#include "platform/scene/Runtime.h"
#include "platform/services/LocalAnalyticsSink.h"
#include "services/GameStorage.h"

namespace isle {

void Business::OnCreate() {
  advertising = GetComponent<Advertising>();
  // Must be present, since the event methods use `gs` without a check; `advertising` may be
  // missing, and OnStart then requests no ads.
  gs = GetComponent<GameStorage>();
  if (analytics == nullptr) analytics = &runtime().Shared<LocalAnalyticsSink>();
  if (analytics->IsInitialized()) {
    // Someone else initialised the service; this component never learns of a completion, so the events
    // that wait for one stay dropped.
    analytics->ActivateApp();
    return;
  }
  // The callback holds a handle because it may run after this component is gone. Activation is
  // logged first, then the flag is set, then the held events follow, so an event raised during the
  // flush goes straight out.
  analytics->Initialize([self = handle<Business>()] {
    Business* business = self.Get();
    if (business == nullptr) return;
    business->analytics->ActivateApp();
    business->fbInitialized = true;
    business->SendHeld();
  });
}

void Business::OnStart() {
  if (advertising == nullptr) return;
  advertising->RequestInterstitial();
  advertising->RequestRewardedAd();
}

void Business::OnUpdate() { analytics->Pump(); }

std::int32_t Business::Level(std::int32_t area, std::int32_t stage) {
  // Numbers the stages in one run across areas: area 2, stage 3 gives 2 * STAGES_PER_AREA + 3. The
  // product is taken in 64 bits so that a huge area cannot overflow before the clamp.
  return Saturating::Clamp(std::int64_t{area} * Constants::STAGES_PER_AREA + stage);
}

void Business::OnLevelStart(std::int32_t area, std::int32_t stage) {
  AnalyticsParameters params{
      {"Level", Level(area, stage)},
      {"Area", area},
      {"Stage", stage},
      {"Sound Enabled", gs->soundEnabled()},
      {"Vibration Enabled", gs->vibrationEnabled()},
      {"Show Banner ad", false},
      {"High Quality", gs->highQuality()},
  };
  SendWhenInitialised("Start Level", std::move(params));
}

void Business::OnLevelComplete(std::int32_t area, std::int32_t stage, bool wasSkipped, std::int32_t nDrops,
                               std::int32_t nRestarts, float fps) {
  Random& random = runtime().random();
  // Ties the draw for the rating dialog to the frame number, with the first value after seeding
  // thrown away. The generator belongs to the runtime, so its later users continue from this seed
  // too.
  random.Seed(static_cast<std::int32_t>(runtime().clock().frameCount()));
  random.Value();

  AnalyticsParameters params{
      {"Level", Level(area, stage)},
      {"Area", area},
      {"Stage", stage},
      {"nRestarts", nRestarts},
      {"nDrops", nDrops},
      {"Sound Enabled", gs->soundEnabled()},
      {"Vibration Enabled", gs->vibrationEnabled()},
      {"Show Interstitial Ad", false},
      {"Show Banner ad", false},
      {"Skipped Level", wasSkipped},
      {"FPS", fps},
      {"High Quality", gs->highQuality()},
      // The frame rate's context: the share of the resolution the scene was drawn at when the stage ended.
      {"Render Scale", runtime().Shared<RenderSettings>().renderScale},
  };
  SendWhenInitialised("Complete Level", std::move(params));

  // Stages count from 0, so the dialog can come up from the third stage of an area on. The random
  // value is drawn only when the first two conditions hold.
  if (stage >= 2 && !gs->wasGameRated() && random.Value() > Constants::SHOW_RATE_US_DIALOG_PROBABILITY) {
    showRateUsDialog = true;
  }
}

void Business::OnShowMenu() {
  AnalyticsParameters params{
      {"Sound Enabled", gs->soundEnabled()},
      {"Vibration Enabled", gs->vibrationEnabled()},
  };
  SendWhenInitialised("Show Menu", std::move(params));
}

void Business::OnShowShop(bool mainButtonClick) {
  analytics->LogEvent("Show Shop", {{"MainButtonClick", mainButtonClick}, {"Cash", gs->coins()}});
}

void Business::OnBuyShopItem(const std::string& item, std::int32_t cost) {
  SendWhenInitialised("Buy Shop Item", {{"Item", item}, {"Cost", cost}});
}

void Business::OnMultiplyGiftReward() { SendWhenInitialised("Multiply gift reward"); }

void Business::OnGameRated() {
  // Stored so that later completions no longer raise the dialog flag.
  gs->SetWasGameRated(true);
  analytics->LogEvent("Game rated");
}

void Business::OnReviewDialogOpen() { analytics->LogEvent("Open Review Dialog"); }

// Once MAX_HELD events wait, newer ones are dropped and the earliest are kept.
void Business::SendWhenInitialised(std::string name, AnalyticsParameters params) {
  if (fbInitialized) {
    analytics->LogEvent(name, params);
    return;
  }
  // The game loads the stored stage as it starts, well before the service answers: dropping what comes
  // before would leave every session's first stage without its "Start Level".
  if (_held.size() < MAX_HELD) _held.push_back({std::move(name), std::move(params)});
}

void Business::SendHeld() {
  // Swapped out first, so the list being sent cannot change under the loop and no event is sent
  // twice.
  std::vector<Held> held;
  held.swap(_held);
  for (const Held& event : held) analytics->LogEvent(event.name, event.params);
}

// Reading the flag clears it: a second call returns false until another completed stage raises it
// again.
bool Business::ShouldShowRateUsDialog() {
  const bool show = showRateUsDialog;
  showRateUsDialog = false;
  return show;
}

}  // namespace isle
