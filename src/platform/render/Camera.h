#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/foundation/Color.h"
#include "platform/render/Ray.h"
#include "platform/scene/Component.h"

namespace isle {

class Scene;

/// A perspective camera. It looks along its object's forward axis (+z turned by the object's rotation) with
/// +y up and +x to the right on screen; the object's scale is ignored.
/// Screen points are in pixels of a viewport, x to the right and y down from its top-left corner.
class Camera : public Component {
 public:
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};  ///< cleared to before the sky and the scene are drawn
  float verticalFov = 60.0f;                         ///< degrees, top to bottom of the view
  float nearClip = 0.3f;                             ///< world units
  float farClip = 1000.0f;                           ///< world units
  float aspect = 9.0f / 16.0f;  ///< width / height; the window sets it, the portrait phone shape by default
  /// Screens narrower than this width / height widen the vertical field of view so that the horizontal view
  /// stays what it is at this aspect: what the shot was framed for stays in the picture. 0 keeps the
  /// vertical field of view at every aspect.
  float narrowestFramedAspect = 0.0f;
  /// Where the view is moved from the camera's object, world units, without moving the object: a shake
  /// that leaves every position of the game as it is.
  glm::vec3 viewOffset{0.0f};

  /// The vertical field of view, degrees, at a width / height (see narrowestFramedAspect).
  float VerticalFovFor(float aspectRatio) const;

  /// World to view space, view space as the GL convention has it (looking along -z).
  glm::mat4 ViewMatrix() const;
  /// View to clip space for `aspect`, clip depth -1..1 as GL has it.
  glm::mat4 ProjectionMatrix() const { return ProjectionMatrix(aspect); }
  glm::mat4 ProjectionMatrix(float aspectRatio) const;

  /// The pixel at which a world point appears in a viewport of `viewportSize` pixels; z is its distance in
  /// front of the camera along the view axis, world units (negative: behind the camera, x and y are then
  /// mirrored and mean nothing).
  glm::vec3 WorldToScreenPoint(const glm::vec3& world, const glm::vec2& viewportSize) const;
  /// The ray from the near plane through a pixel of a viewport of `viewportSize` pixels, into the scene.
  Ray ScreenPointToRay(const glm::vec2& screen, const glm::vec2& viewportSize) const;

  /// The camera the game is seen through: the first enabled one on an active object tagged "MainCamera",
  /// else the first enabled one on an active object; nullptr when there is none. Valid for the current step.
  static Camera* FindMain(Scene& scene);
};

}  // namespace isle
