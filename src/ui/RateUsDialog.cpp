#include "ui/RateUsDialog.h"

#include "outside/Business.h"
#include "platform/device/Device.h"
#include "platform/scene/Runtime.h"
#include "platform/ui/AnimationController.h"
#include "services/Singleton.h"

namespace isle {

void RateUsDialog::OnCreate() { animator = GetComponent<AnimationController>(); }

void RateUsDialog::Show(del callback) {
  onCloseCallback = std::move(callback);
  _open = true;
  animator->SetBool("Visible", true);
}

std::string RateUsDialog::StoreURL() const { return "market://details?id=" + packageIdentifier; }

void RateUsDialog::OnRateButtonClick() {
  if (!_open) return;
  // The device hands the address over without an answer, so a store that cannot open still counts as rated.
  runtime().Shared<Device>().OpenURL(StoreURL());
  Singleton::Require<Business>().OnGameRated();
  Close();
}

void RateUsDialog::Close() {
  if (!_open) return;
  Dismiss();
  // Taken out before it runs: the action may open the dialog again, and its Show stores a new one.
  const del callback = std::move(onCloseCallback);
  onCloseCallback = nullptr;
  if (callback) callback();
}

void RateUsDialog::Dismiss() {
  _open = false;
  animator->SetBool("Visible", false);
}

}  // namespace isle
