/*
 * Runs two ad formats through the same cycle of request, load, show and request again, with each
 * call to the provider going through Service(). An interstitial is replaced as soon as it has been
 * shown, a rewarded ad only when its closed notification arrives. PlayRewardedAd and the two
 * rewarded handlers share the stored callback and the `_showing` flag.
 */
#include "outside/Advertising.h"

#include <utility>

#include "platform/scene/Runtime.h"
#include "platform/services/LocalAdProvider.h"

namespace isle {

// Called for its side effect: it settles which provider `adService` points to.
void Advertising::OnCreate() { Service(); }

void Advertising::OnStart() { Service().Initialize(androidAppId, {}); }

void Advertising::OnUpdate() { Service().Pump(); }

AdService& Advertising::Service() {
  if (adService == nullptr) adService = &runtime().Shared<LocalAdProvider>();
  return *adService;
}

AdHandler Advertising::Bind(void (Advertising::*handler)(Ad&, const AdEventArgs&)) {
  return [self = handle<Advertising>(), handler](Ad& sender, const AdEventArgs& args) {
    if (Advertising* advertising = self.Get()) (advertising->*handler)(sender, args);
  };
}

void Advertising::RequestInterstitial() {
  if (interstitial && interstitial->IsLoaded()) return;
  interstitial = Service().CreateInterstitial(testAds ? testInterstitialUnit : androidInterstitial);
  // Subscribed before Load, so no notification of this load can come too early to be heard.
  interstitial->OnAdLoaded.Subscribe(Bind(&Advertising::OnInterstitialAdLoaded));
  interstitial->OnAdFailedToLoad.Subscribe(Bind(&Advertising::OnInterstitialAdFailedToLoad));
  interstitial->Load(BuildAdRequest());
}

void Advertising::ShowInterstitialAd() {
  if (!interstitial || !interstitial->IsLoaded()) return;
  interstitial->Show();
  interstitial->Destroy();
  // Emptied before the new request, which would return early if the old ad still reported itself
  // loaded.
  interstitial.reset();
  RequestInterstitial();
}

void Advertising::RequestRewardedAd() {
  if (rewarded && rewarded->IsLoaded()) return;
  rewarded = Service().CreateRewarded(testAds ? testRewardedUnit : androidRewarded);
  rewarded->OnAdClosed.Subscribe(Bind(&Advertising::OnRewardedAdClosed));
  rewarded->OnUserEarnedReward.Subscribe(Bind(&Advertising::OnUserEarnedReward));
  rewarded->Load(BuildAdRequest());
}

void Advertising::PlayRewardedAd(std::function<void()> callback) {
  if (!IsRewardedAdAvailable()) return;
  // The callback and the flag are in place before Show, ready for whichever notification comes
  // first. When no ad is available, the method has already returned and the callback is dropped
  // without running.
  rewardedAdCallback = std::move(callback);
  _showing = true;
  rewarded->Show();
}

bool Advertising::IsRewardedAdAvailable() const { return rewarded && rewarded->IsLoaded(); }

AdRequest Advertising::BuildAdRequest() const { return AdRequest{.testDevices = {testDeviceId}}; }

void Advertising::OnUserEarnedReward(Ad& /*sender*/, const AdEventArgs& /*args*/) {
  // Taken out before it runs: it pays once, and what it holds goes with it.
  if (auto callback = std::exchange(rewardedAdCallback, nullptr)) callback();
}

void Advertising::OnRewardedAdClosed(Ad& /*sender*/, const AdEventArgs& /*args*/) {
  rewardedAdCallback = nullptr;  // closed before the reward: nothing is paid
  _showing = false;
  // As with the interstitial, the old ad must go first or the loaded check could stop the next
  // request.
  rewarded.reset();
  RequestRewardedAd();
}

// Nothing to record: whether an ad is ready is asked through IsLoaded when it is needed.
void Advertising::OnInterstitialAdLoaded(Ad& /*sender*/, const AdEventArgs& /*args*/) {}

void Advertising::OnInterstitialAdFailedToLoad(Ad& /*sender*/, const AdEventArgs& /*args*/) {}

}  // namespace isle
