#pragma once

#include <vector>

#include "platform/foundation/Handle.h"
#include "platform/scene/Component.h"

namespace isle {

class Label;

/// The short notice the player sees while progress cannot be saved ("Progress could not be saved: the
/// device is full"): shown from the first commit that fails until one succeeds again, over every screen,
/// without taking a press. Watches the preference store's last commit each frame; that is an atomic read.
class SaveNotice : public Component {
 public:
  /// What the notice says for a failure other than a full disk.
  static constexpr const char* OTHER_FAULT_TEXT = "Progress could not be saved";

  std::vector<Handle<Label>> texts;  ///< every label under the object, found at creation

  /// True while the notice is on screen.
  bool shown() const { return _shown; }

 protected:
  void OnCreate() override;
  void OnUpdate() override;

 private:
  bool _shown = false;
};

}  // namespace isle
