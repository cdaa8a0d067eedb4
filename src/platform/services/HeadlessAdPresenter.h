#pragma once

#include <cassert>
#include <optional>

#include "platform/services/AdPresenter.h"

namespace isle {

/// The presenter of runs without a window: nothing is drawn and no time is counted down; the code that
/// drives the run (a test, the bot) finishes the countdown and presses close. Main loop only.
class HeadlessAdPresenter : public AdPresenter {
 public:
  /// Shows `presentation`; one already on screen is closed first, with its report.
  void Present(AdPresentation presentation) override;

  /// An ad is on screen.
  bool showing() const { return _current.has_value(); }
  /// The ad on screen; only while showing().
  const AdPresentation& presentation() const {
    assert(_current && "no ad on screen");
    return *_current;
  }
  /// Ads presented so far.
  int nPresented() const { return _nPresented; }

  /// The countdown of the ad on screen ran out. Nothing when no ad shows or its countdown already ended.
  void FinishCountdown();
  /// The close button of the ad on screen. Nothing when no ad shows.
  void Close();

 private:
  std::optional<AdPresentation> _current;
  bool _countdownDone = false;
  int _nPresented = 0;
};

}  // namespace isle
