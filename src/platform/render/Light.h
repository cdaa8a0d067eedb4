#pragma once

#include <glm/vec3.hpp>

#include "platform/foundation/Color.h"
#include "platform/scene/Component.h"

namespace isle {

/// How a light's shadows are drawn. NONE also skips the shadow pass altogether.
enum class LightShadows { NONE, HARD, SOFT };

/// The scene's directional light (the sun or the moon). It shines along its object's forward axis (+z turned
/// by the object's rotation); its position does not matter.
class Light : public Component {
 public:
  Color color = Color::White();
  float intensity = 1.0f;       ///< multiplies `color`; 0 is dark, about 1 is daylight
  float shadowStrength = 1.0f;  ///< 0..1: how dark the shadowed areas get (1 leaves only the ambient light)
  LightShadows shadows = LightShadows::NONE;

  /// World-space unit direction the light travels in.
  glm::vec3 direction() const { return sceneObject().rotation() * glm::vec3(0.0f, 0.0f, 1.0f); }
};

}  // namespace isle
