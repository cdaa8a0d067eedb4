#pragma once

#include "content/Constants.h"
#include "services/SoundManager.h"

namespace isle {

class ObjectController;

/// What a piece's landing sounds like: the stuff it is made of, and how hard it came down.
class LandingSound {
 public:
  LandingSound() = delete;

  /// Cars and the lamppost ring as metal; rocks, the Greek stones and the statue crunch as stone; the cow,
  /// the hamburger, the ice cream and the gift's cardboard thump softly; the rest knock as wood.
  static SoundManager::Landing KindOf(Constants::ObjectType type);
  /// 0 for a piece that barely fell to 1 for one thrown down from the offer height onto the island: the
  /// speed it reached over the height it fell since it was let go, from the world's gravity.
  static float Strength(const ObjectController& piece, float gravity);
};

}  // namespace isle
