#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/services/AdService.h"

namespace isle {

class AdPresenter;
class HeadlessAdPresenter;
class Runtime;

/// The desktop build's ad provider. It behaves like a mobile ad SDK without reaching anything outside:
/// a load succeeds or fails (a setting) after a short delay, worked out on a worker thread, and every
/// notification is produced on that thread too, then queued and delivered only by Pump() on the main loop.
/// A shown ad goes to an AdPresenter (the headless one unless another is set): a rewarded ad's reward is
/// earned when its countdown ends; closing it earlier earns nothing, and closing always reports closed.
/// One per run: runtime.Shared<LocalAdProvider>(). Main loop only, except where noted.
class LocalAdProvider : public AdService {
 public:
  /// A load as the provider received it.
  struct LoadRecord {
    AdFormat format;
    std::string unitId;
    AdRequest request;
  };

  explicit LocalAdProvider(Runtime& runtime);
  LocalAdProvider(const LocalAdProvider&) = delete;
  LocalAdProvider& operator=(const LocalAdProvider&) = delete;
  /// Stops the worker; notifications still queued are dropped.
  ~LocalAdProvider() override;

  // Settings; each is read when a load, an initialisation or a show begins.
  float loadSeconds = 0.3f;              ///< real seconds from Load to its loaded or failed notification
  bool loadsSucceed = true;              ///< false: every load fails, as without a network
  float initializeSeconds = 0.1f;        ///< real seconds from Initialize to its completion
  int rewardedCountdownSeconds = 5;      ///< countdown of a rewarded ad, after which the reward is earned
  int interstitialCountdownSeconds = 3;  ///< countdown of an interstitial (it earns nothing)

  /// Where ads are shown; nullptr goes back to the headless presenter. The presenter must outlive its use.
  void SetPresenter(AdPresenter* presenter);
  /// The presenter used when no other was set; tests finish its countdown and close it.
  HeadlessAdPresenter& headlessPresenter();

  void Initialize(std::string appId, std::function<void()> completion) override;
  std::shared_ptr<InterstitialAd> CreateInterstitial(std::string unitId) override;
  std::shared_ptr<RewardedAd> CreateRewarded(std::string unitId) override;
  void Pump() override;

  /// The id given to Initialize, and whether its completion has been delivered.
  const std::string& appId() const;
  bool initialized() const;
  /// Every Load so far, oldest first.
  const std::vector<LoadRecord>& loads() const;
  /// Waits until the worker has done everything that falls due within `timeout` (its notifications are then
  /// queued for Pump); false when something due is still undone then. Any thread but the worker.
  bool WaitUntilIdle(std::chrono::milliseconds timeout = std::chrono::seconds(5));
  /// The worker's id: no handler may ever run on it.
  std::thread::id workerThreadId() const;

  struct Core;

 private:
  // Shared with the ads, which may be kept by their owner for as long as it likes.
  std::shared_ptr<Core> _core;
};

}  // namespace isle
