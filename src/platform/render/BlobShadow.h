#pragma once

#include "platform/scene/Component.h"

namespace isle {

/// A soft round dark spot projected straight down from the object onto what lies below it, a cheap shadow
/// for the offered object while real-time shadows are off. Switched with Component::SetEnabled. Mesh parts on
/// the layer "IgnoreShadow" (the object's own parts while the spot is on) do not receive it.
class BlobShadow : public Component {
 public:
  float size = 1.5f;          ///< diameter of the spot, world units
  float opacity = 0.5f;       ///< 0..1 darkness at its centre; the edge fades to nothing
  float maxDistance = 30.0f;  ///< how far below the object the spot still reaches, world units
};

}  // namespace isle
