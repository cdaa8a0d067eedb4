#include "ui/RateUsDialog.h"

#include "outside/Business.h"
#include "platform/Device.h"
#include "platform/Runtime.h"
#include "platform/ui/AnimationController.h"
#include "services/Singleton.h"

namespace isle {

void RateUsDialog::OnCreate() { animator = GetComponent<AnimationController>(); }

void RateUsDialog::OnStart() { business = &Singleton::Require<Business>(); }

void RateUsDialog::Show(del callback) {
  onCloseCallback = std::move(callback);
  animator->SetBool("Visible", true);
}

std::string RateUsDialog::StoreURL() const { return "market://details?id=" + packageIdentifier; }

void RateUsDialog::OnRateButtonClick() {
  // The device hands the address over without an answer, so a store that cannot open still counts as rated.
  runtime().Shared<Device>().OpenURL(StoreURL());
  business->OnGameRated();
  Close();
}

void RateUsDialog::Close() {
  animator->SetBool("Visible", false);
  if (!onCloseCallback) return;
  // Run a copy: the action may open the dialog again, and its Show replaces the stored one mid-call.
  const del callback = onCloseCallback;
  callback();
}

}  // namespace isle
