#pragma once

#include <functional>
#include <string>

#include "platform/services/AdService.h"

namespace isle {

/// One ad to put on screen: full screen, a countdown, a close button.
struct AdPresentation {
  AdFormat format = AdFormat::INTERSTITIAL;
  std::string unitId;
  int countdownSeconds = 0;  ///< seconds of real time the countdown shows
  /// Report: the countdown ran out while the ad was on screen. At most once; ignored after closed.
  std::function<void()> countdownFinished;
  /// Report: the close button was pressed (early or not) and the ad left the screen. At most once.
  std::function<void()> closed;
};

/// Shows the local provider's ads. The reports may be called from any thread; extra calls are ignored.
class AdPresenter {
 public:
  virtual ~AdPresenter() = default;
  /// Puts the ad on screen; its reports follow when the countdown ends and when it is closed.
  virtual void Present(AdPresentation presentation) = 0;
};

}  // namespace isle
