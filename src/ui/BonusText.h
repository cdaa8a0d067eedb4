#pragma once

#include <cstdint>
#include <string>

#include "platform/foundation/Handle.h"
#include "platform/scene/TimedBehaviour.h"

namespace isle {

class AnimationController;
class Label;

/// A floating text announcing a bonus and its coins. The game screen makes one copy per bonus from a
/// template, shows it once and removes it; the coins themselves are paid by whoever asked for the text.
class BonusText : public TimedBehaviour {
 public:
  // Set in the scene (each copy's builder sets its own).
  Handle<Label> text;
  Handle<Label> textShadow;  ///< always the same text as `text`

  AnimationController* animator = nullptr;  ///< on the same object, found at creation; state "Show"
  /// Canvas units below its anchor that this copy stands, so that bonuses shown together are stacked.
  float stackOffset = 0.0f;

  /// Puts the text at a random height 0 to 100 units above its place (shared generator), writes
  /// "description\n+money    " in both labels and plays "Show".
  void Show(const std::string& description, std::int32_t money);
  /// Hurries the text off ("Leave"): it makes room for the gift and its reward.
  void Leave();

 protected:
  void OnCreate() override;
};

}  // namespace isle
