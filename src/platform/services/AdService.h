#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace isle {

/// The two kinds of ad the game uses.
enum class AdFormat { INTERSTITIAL, REWARDED };

/// What an ad is loaded with.
struct AdRequest {
  /// Devices that must be served test ads (ids of 32 hexadecimal characters).
  std::vector<std::string> testDevices;
};

/// What a notification carries; a kind of notification leaves the fields it does not use empty.
struct AdEventArgs {
  std::string message;      ///< failed to load: why
  std::string rewardType;   ///< user earned reward: what the reward is called
  double rewardAmount = 0;  ///< user earned reward: how much of it
};

class Ad;

/// A notification handler; `sender` is the ad that reports.
using AdHandler = std::function<void(Ad& sender, const AdEventArgs& args)>;

/// One notification of an ad, with its subscribers. Handlers run on the main loop only: a service that hears
/// from its SDK on another thread queues the notification and raises it from its Pump().
class AdEvent {
 public:
  void Subscribe(AdHandler handler) { _handlers.push_back(std::move(handler)); }
  /// Calls every subscriber in the order subscribed. For services. A handler may subscribe, clear or
  /// destroy the ad while this runs; the list as it was when Raise began is the one called.
  void Raise(Ad& sender, const AdEventArgs& args) const {
    const auto current = _handlers;
    for (const auto& handler : current) handler(sender, args);
  }
  void Clear() { _handlers.clear(); }
  bool empty() const { return _handlers.empty(); }

 private:
  std::vector<AdHandler> _handlers;
};

/// An ad of one unit: loaded ahead, shown once, then thrown away. Main loop only.
class Ad {
 public:
  Ad() = default;
  Ad(const Ad&) = delete;
  Ad& operator=(const Ad&) = delete;
  virtual ~Ad() = default;

  /// Loaded and not yet shown.
  virtual bool IsLoaded() const = 0;
  /// Starts loading; OnAdLoaded or OnAdFailedToLoad follows in a later frame. Loading again starts over.
  virtual void Load(const AdRequest& request) = 0;
  /// Puts a loaded ad on screen (it is no longer loaded afterwards); nothing when it is not loaded.
  virtual void Show() = 0;
  /// Releases the ad: no notification of it is raised any more. An ad already on screen stays there until
  /// the player closes it.
  virtual void Destroy() = 0;

  AdEvent OnAdLoaded;
  AdEvent OnAdFailedToLoad;
  AdEvent OnAdClosed;
};

/// A full-screen ad shown between screens.
class InterstitialAd : public Ad {};

/// An ad the player watches for a reward.
class RewardedAd : public Ad {
 public:
  /// The player watched long enough; raised before OnAdClosed. Not raised when the ad is closed early.
  AdEvent OnUserEarnedReward;
};

/// The advertising service. Main loop only; its notifications reach the main loop through Pump().
class AdService {
 public:
  virtual ~AdService() = default;

  /// Starts the service for an application; `completion` (may be empty) runs from a later Pump.
  virtual void Initialize(std::string appId, std::function<void()> completion) = 0;
  /// A new, unloaded ad of the unit.
  virtual std::shared_ptr<InterstitialAd> CreateInterstitial(std::string unitId) = 0;
  virtual std::shared_ptr<RewardedAd> CreateRewarded(std::string unitId) = 0;
  /// Delivers the notifications that arrived since the last call. The component that owns the service calls
  /// it once per frame on the main loop; no notification is delivered anywhere else.
  virtual void Pump() = 0;
};

}  // namespace isle
