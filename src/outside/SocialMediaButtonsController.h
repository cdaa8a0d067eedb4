#pragma once

#include <string>

#include "platform/scene/Component.h"

namespace isle {

/// Opens the game's pages on four social networks; the scene binds four buttons to it. The addresses are
/// settings and are handed to the device unchecked.
class SocialMediaButtonsController : public Component {
 public:
  std::string twitterURL = "https://twitter.com/";
  std::string facebookURL = "https://www.facebook.com/";
  std::string instagramURL = "https://www.instagram.com/";
  std::string youtubeURL = "https://www.youtube.com/";

  void OpenTwitter();
  void OpenFacebook();
  void OpenInstagram();
  void OpenYoutube();

 private:
  void Open(const std::string& url);
};

}  // namespace isle
