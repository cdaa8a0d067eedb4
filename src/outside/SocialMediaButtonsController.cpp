/*
 * Four button handlers each pass their own address field to one helper, which has the run's shared
 * Device open it; the fields are read at the press, so a later change to them counts.
 */
#include "outside/SocialMediaButtonsController.h"

#include "platform/device/Device.h"
#include "platform/scene/Runtime.h"

namespace isle {

void SocialMediaButtonsController::OpenTwitter() { Open(twitterURL); }
void SocialMediaButtonsController::OpenFacebook() { Open(facebookURL); }
void SocialMediaButtonsController::OpenInstagram() { Open(instagramURL); }
void SocialMediaButtonsController::OpenYoutube() { Open(youtubeURL); }

void SocialMediaButtonsController::Open(const std::string& url) { runtime().Shared<Device>().OpenURL(url); }

}  // namespace isle
