#pragma once

#include <vector>

#include "platform/foundation/Handle.h"
#include "platform/scene/TimedBehaviour.h"

namespace isle {

class AnimationController;
class Label;
class ParticleSystem;

/// The congratulation banner of a completed stage: one of the celebration texts, drawn anew at every
/// showing, on the banner and all its shadows, with a particle burst.
class CongratsText : public TimedBehaviour {
 public:
  std::vector<Handle<Label>> texts;         ///< every label under the object, found at creation
  AnimationController* animator = nullptr;  ///< on the same object, found at creation; state "Show"
  Handle<ParticleSystem> ps;                ///< the first particle effect under the object, found at creation

  /// Draws a text from the shared generator, writes it in every label, plays the burst and "Show", from
  /// the banner's own place: its rise from the last showing is undone first.
  void Show();
  /// Takes the banner off at once (its state "Idle"), for a screen that leaves the stage.
  void Hide();
  /// Hurries a showing banner off ("Leave") and stops its burst; nothing when it is not showing.
  void Leave();

 protected:
  void OnCreate() override;

 private:
  float _homeY = 0.0f;  ///< the banner's place in the scene, taken at creation
};

}  // namespace isle
