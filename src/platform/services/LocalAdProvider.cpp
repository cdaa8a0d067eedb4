/*
 * Plays the part of an asynchronous ad SDK inside the process: initialisation, loads and presenter
 * reports each go through a worker thread and return as queued jobs that run in Pump on the main
 * loop. The provider owns the shared core and the ads hold it weakly, so Load and Show on an ad
 * kept after the provider is gone do nothing. An ad must be loaded, and its result pumped, before
 * Show hands it to the presenter; the presenter's reports then come back the same way as reward
 * and closed notifications.
 */
#include "platform/services/LocalAdProvider.h"

#include <atomic>
#include <type_traits>
#include <utility>

#include "platform/foundation/ServiceThread.h"
#include "platform/services/AdPresenter.h"
#include "platform/services/HeadlessAdPresenter.h"

namespace isle {

struct LocalAdProvider::Core {
  LocalAdProvider* settings = nullptr;  ///< the provider; the core never outlives its use by the provider
  HeadlessAdPresenter headless;
  // Points into the core itself by default, so a Core must stay at one address and not be copied.
  AdPresenter* presenter = &headless;
  std::string appId;
  bool initialized = false;
  std::vector<LoadRecord> loads;
  ServiceThread thread;  ///< last: joined first, before the rest of the core goes
};

namespace {

/// The reports of one presentation, which may come from any thread, at most once each counted.
struct PresentationState {
  // Set with exchange, so of several calls racing on different threads just one sees false and
  // reports.
  std::atomic<bool> finished{false};
  std::atomic<bool> closed{false};
};

/// An ad of the local provider. Its state is touched on the main loop only: the worker merely decides and
/// reports, and the report is applied when it is pumped.
template <class Base>
class LocalAd final : public Base, public std::enable_shared_from_this<LocalAd<Base>> {
 public:
  static constexpr AdFormat FORMAT = std::is_same_v<Base, RewardedAd> ? AdFormat::REWARDED : AdFormat::INTERSTITIAL;

  LocalAd(std::weak_ptr<LocalAdProvider::Core> core, std::string unitId)
      : _core(std::move(core)), _unitId(std::move(unitId)) {}

  bool IsLoaded() const override { return _loaded; }

  void Load(const AdRequest& request) override {
    auto core = _core.lock();
    if (_destroyed || !core) return;
    _loaded = false;
    // Numbers this load so that an older one still under way can be told apart: after two quick
    // Loads the counter is 2, and the result carrying 1 is dropped in FinishLoad.
    const unsigned generation = ++_generation;
    core->loads.push_back({FORMAT, _unitId, request});
    // Read here on the main loop and passed by value, so the worker never touches settings that
    // the main loop may be changing.
    const bool succeed = core->settings->loadsSucceed;
    ServiceThread& thread = core->thread;
    // The ad is captured weakly, so a pending load does not keep it alive, and it is locked only
    // in the pumped job, never on the worker.
    thread.Post(core->settings->loadSeconds, [&thread, self = this->weak_from_this(), generation, succeed] {
      thread.PostToMain([self, generation, succeed] {
        if (auto ad = self.lock()) ad->FinishLoad(generation, succeed);
      });
    });
  }

  void Show() override {
    auto core = _core.lock();
    if (_destroyed || !_loaded || !core) return;
    _loaded = false;  // an ad plays once
    // Owned by the two callbacks rather than the ad, so late or repeated reports are still
    // filtered after the ad is gone.
    auto state = std::make_shared<PresentationState>();
    const std::weak_ptr<LocalAdProvider::Core> weakCore = core;
    auto self = this->weak_from_this();
    AdPresentation presentation;
    presentation.format = FORMAT;
    presentation.unitId = _unitId;
    presentation.countdownSeconds = FORMAT == AdFormat::REWARDED ? core->settings->rewardedCountdownSeconds
                                                                 : core->settings->interstitialCountdownSeconds;
    presentation.countdownFinished = [state, weakCore, self] {
      // A countdown that ends after an early close earns nothing. For an interstitial the flag is
      // set but nothing is reported.
      if (state->closed || state->finished.exchange(true)) return;
      if constexpr (FORMAT == AdFormat::REWARDED) Report(weakCore, self, &LocalAd::EarnReward);
    };
    presentation.closed = [state, weakCore, self] {
      if (state->closed.exchange(true)) return;
      Report(weakCore, self, &LocalAd::FinishShow);
    };
    core->presenter->Present(std::move(presentation));
  }

  void Destroy() override {
    // Permanent: later Loads and Shows return at once, and results already queued are dropped when
    // pumped.
    _destroyed = true;
    _loaded = false;
    this->OnAdLoaded.Clear();
    this->OnAdFailedToLoad.Clear();
    this->OnAdClosed.Clear();
    if constexpr (FORMAT == AdFormat::REWARDED) this->OnUserEarnedReward.Clear();
  }

 private:
  using Step = void (LocalAd::*)();

  /// A presenter's report goes the way an SDK's does: through the worker, then queued for the main loop.
  static void Report(const std::weak_ptr<LocalAdProvider::Core>& weakCore, const std::weak_ptr<LocalAd>& self,
                     Step step) {
    // Holding the core keeps its thread object alive until Post returns, whichever thread the
    // presenter calls from.
    auto core = weakCore.lock();
    if (!core) return;
    ServiceThread& thread = core->thread;
    thread.Post(0.0f, [&thread, self, step] {
      thread.PostToMain([self, step] {
        if (auto ad = self.lock()) ((*ad).*step)();
      });
    });
  }

  void FinishLoad(unsigned generation, bool succeed) {
    if (_destroyed || generation != _generation) return;  // a later Load started over
    if (succeed) {
      // Set before the notification, so a handler may call Show straight away.
      _loaded = true;
      this->OnAdLoaded.Raise(*this, {});
    } else {
      this->OnAdFailedToLoad.Raise(*this, {"no ad to serve (the local provider is set to fail loads)", {}, 0});
    }
  }

  void EarnReward() {
    if constexpr (FORMAT == AdFormat::REWARDED) {
      if (!_destroyed) this->OnUserEarnedReward.Raise(*this, {{}, "Reward", 1.0});
    }
  }

  void FinishShow() {
    if (!_destroyed) this->OnAdClosed.Raise(*this, {});
  }

  std::weak_ptr<LocalAdProvider::Core> _core;
  std::string _unitId;
  bool _loaded = false;
  bool _destroyed = false;
  unsigned _generation = 0;
};

}  // namespace

LocalAdProvider::LocalAdProvider(Runtime& /*runtime*/) : _core(std::make_shared<Core>()) { _core->settings = this; }

LocalAdProvider::~LocalAdProvider() = default;

void LocalAdProvider::SetPresenter(AdPresenter* presenter) {
  // Affects later Shows only; an ad already on screen stays with the presenter it was given to.
  _core->presenter = presenter != nullptr ? presenter : &_core->headless;
}

HeadlessAdPresenter& LocalAdProvider::headlessPresenter() { return _core->headless; }

void LocalAdProvider::Initialize(std::string appId, std::function<void()> completion) {
  _core->appId = std::move(appId);
  ServiceThread& thread = _core->thread;
  const std::weak_ptr<Core> weakCore = _core;
  thread.Post(initializeSeconds, [&thread, weakCore, completion = std::move(completion)] {
    thread.PostToMain([weakCore, completion] {
      auto live = weakCore.lock();
      if (!live) return;
      // Set before the completion runs, so the completion already sees the provider as
      // initialized.
      live->initialized = true;
      if (completion) completion();
    });
  });
}

std::shared_ptr<InterstitialAd> LocalAdProvider::CreateInterstitial(std::string unitId) {
  return std::make_shared<LocalAd<InterstitialAd>>(_core, std::move(unitId));
}

std::shared_ptr<RewardedAd> LocalAdProvider::CreateRewarded(std::string unitId) {
  return std::make_shared<LocalAd<RewardedAd>>(_core, std::move(unitId));
}

void LocalAdProvider::Pump() { _core->thread.Pump(); }

const std::string& LocalAdProvider::appId() const { return _core->appId; }
bool LocalAdProvider::initialized() const { return _core->initialized; }
const std::vector<LocalAdProvider::LoadRecord>& LocalAdProvider::loads() const { return _core->loads; }

bool LocalAdProvider::WaitUntilIdle(std::chrono::milliseconds timeout) { return _core->thread.WaitUntilIdle(timeout); }

std::thread::id LocalAdProvider::workerThreadId() const { return _core->thread.workerId(); }

}  // namespace isle
