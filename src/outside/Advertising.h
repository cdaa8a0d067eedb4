#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/scene/Component.h"
#include "platform/services/AdService.h"

namespace isle {

/// The game's only contact with the advertising service: it initialises the service, keeps one interstitial
/// and one rewarded ad loaded ahead, shows the interstitial when asked and plays the rewarded ad with a
/// callback that runs once the player has earned the reward. Lives on the services object.
///
/// The service is `adService`; when the scene leaves it empty, the run's local provider
/// (runtime.Shared<LocalAdProvider>()) is used. The service's notifications reach the main loop only
/// through its Pump(), which this component calls in every OnUpdate, so the reward callback and the closed
/// handler always run on the main loop, between the frame's per-frame steps.
/// Failures are silent: a failed load is not retried, and an ad kind whose load failed stays unavailable
/// until the game restarts, since only showing an interstitial or closing a rewarded ad loads the next one.
class Advertising : public Component {
 public:
  bool testAds = false;                          ///< request every ad from the service's test unit of its format
  std::string iphoneAppId;                       ///< the other mobile platform's application id; not read
  std::string androidAppId;                      ///< the application id the service is initialised with
  std::string iphoneInterstitial;                ///< not read
  std::string androidInterstitial;               ///< interstitial ad unit
  std::string iphoneRewarded;                    ///< not read
  std::string androidRewarded;                   ///< rewarded ad unit
  std::shared_ptr<InterstitialAd> interstitial;  ///< loading or loaded; may be empty
  std::shared_ptr<RewardedAd> rewarded;          ///< loading, loaded or showing; may be empty
  std::function<void()> rewardedAdCallback;      ///< of the rewarded ad on screen, until it pays or closes

  // Build settings, filled by the scene like the identifiers above; the code holds none of them.
  std::string testInterstitialUnit;  ///< the service's published test unit for interstitials
  std::string testRewardedUnit;      ///< the service's published test unit for rewarded ads
  std::string testDeviceId;          ///< the device served test ads, 32 hexadecimal characters
  AdService* adService = nullptr;    ///< the service; empty: the run's local provider, set at creation

  /// Loads an interstitial unless one is held and loaded; one held but still loading is replaced.
  void RequestInterstitial();
  /// Shows a loaded interstitial, destroys and forgets it, and starts loading the next at once, so the next
  /// loads while this one is on screen. Nothing when none is loaded.
  void ShowInterstitialAd();
  /// Loads a rewarded ad unless one is held and loaded; one held but still loading is replaced.
  void RequestRewardedAd();
  /// Keeps `callback` and shows the loaded rewarded ad; the callback runs once, when the reward is earned,
  /// and is let go then or when the ad closes, so a scene object's callback never outlives its ad. It may
  /// still arrive after its scene object is gone: make it with a handle (Bind), never a bare `this`.
  /// Nothing, and no new load, when no rewarded ad is loaded: the reward is simply not granted.
  void PlayRewardedAd(std::function<void()> callback);
  /// A rewarded ad is held and loaded.
  bool IsRewardedAdAvailable() const;
  /// A rewarded ad is on screen: from PlayRewardedAd until its closed notification. The ad owns the screen
  /// meanwhile; the game under it takes no keys.
  bool IsShowingAd() const { return _showing; }
  /// A new request naming the test device.
  AdRequest BuildAdRequest() const;

  // Notification handlers, subscribed to the ads this component creates.
  void OnUserEarnedReward(Ad& sender, const AdEventArgs& args);
  void OnRewardedAdClosed(Ad& sender, const AdEventArgs& args);
  void OnInterstitialAdLoaded(Ad& sender, const AdEventArgs& args);
  void OnInterstitialAdFailedToLoad(Ad& sender, const AdEventArgs& args);

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;

 private:
  AdService& Service();
  /// A handler bound to this component that does nothing once the component is gone (a notification may
  /// still be queued when its object is destroyed).
  AdHandler Bind(void (Advertising::*handler)(Ad&, const AdEventArgs&));

  bool _showing = false;
};

}  // namespace isle
