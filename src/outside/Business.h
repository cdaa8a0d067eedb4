#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/scene/TimedBehaviour.h"
#include "platform/services/AnalyticsService.h"

namespace isle {

class Advertising;
class GameStorage;

/// The game's link to the analytics service, and where the rating prompt is decided. Each report of play
/// becomes one named event with a fixed list of parameters. Events that need the service initialised wait
/// until it is (the first MAX_HELD of them; later ones are dropped) and then go in the order they were
/// reported; "Show Shop", "Game rated" and "Open Review Dialog" go at once always.
/// Lives on the services object, beside Advertising and GameStorage.
///
/// The service is `analytics`; when the scene leaves it empty, the run's local sink
/// (runtime.Shared<LocalAnalyticsSink>()) is used. Its completion reaches the main loop through its Pump(),
/// which this component calls in every OnUpdate.
class Business : public TimedBehaviour {
 public:
  bool showRateUsDialog = false;          ///< a completed stage qualified for the rating prompt; memory only
  bool fbInitialized = false;             ///< the analytics service finished initialising through this component
  Advertising* advertising = nullptr;     ///< on the same object, found at creation
  GameStorage* gs = nullptr;              ///< on the same object, found at creation
  AnalyticsService* analytics = nullptr;  ///< the service; empty: the run's local sink, set at creation

  /// The game flow loaded a stage (area and stage index from 0).
  void OnLevelStart(std::int32_t area, std::int32_t stage);
  /// A stage was completed: reseeds the shared generator, reports, and takes the rating decision.
  void OnLevelComplete(std::int32_t area, std::int32_t stage, bool wasSkipped, std::int32_t nDrops,
                       std::int32_t nRestarts, float fps);
  /// The player went back to the menu.
  void OnShowMenu();
  /// The shop opened: from the menu's shop button (true) or the coin counter (false).
  void OnShowShop(bool mainButtonClick);
  /// An upgrade or a colour was bought.
  void OnBuyShopItem(const std::string& item, std::int32_t cost);
  /// The rewarded ad for a larger gift paid out.
  void OnMultiplyGiftReward();
  /// The rating dialog's rate button: remembers the rating, then reports it.
  void OnGameRated();
  /// The game flow opened the rating dialog.
  void OnReviewDialogOpen();
  /// Whether to offer the rating prompt now; answers true at most once per qualifying stage.
  bool ShouldShowRateUsDialog();

  /// How many events that need the service may wait for its initialisation; a service that never comes up
  /// costs no more memory than this.
  static constexpr std::size_t MAX_HELD = 16;

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;

 private:
  static std::int32_t Level(std::int32_t area, std::int32_t stage);
  /// Sends an event that needs the service initialised, or holds it until the service is.
  void SendWhenInitialised(std::string name, AnalyticsParameters params = {});
  void SendHeld();

  struct Held {
    std::string name;
    AnalyticsParameters params;
  };
  std::vector<Held> _held;
};

}  // namespace isle
