#pragma once

#include <optional>

#include "platform/foundation/Handle.h"
#include "platform/scene/Component.h"
#include "platform/services/AdPresenter.h"

namespace isle {

class Label;

/// The local ad provider's full-screen ad: a panel with a countdown and a close button. The countdown runs on
/// real frame time, so a slowed game does not stretch it. Closing before the countdown ends earns nothing.
class AdPanel : public Component, public AdPresenter {
 public:
  Handle<Label> countdownText;  ///< "Reward in 3" while counting, "Reward earned" after a rewarded ad
  Handle<Label> titleText;      ///< what kind of ad is showing

  void Present(AdPresentation presentation) override;
  /// The close button.
  void Close();
  bool showing() const { return _current.has_value(); }
  bool countdownFinished() const { return _current.has_value() && _countdownDone; }

 protected:
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  void ShowText();

  std::optional<AdPresentation> _current;
  float _secondsLeft = 0.0f;
  bool _countdownDone = false;
};

}  // namespace isle
