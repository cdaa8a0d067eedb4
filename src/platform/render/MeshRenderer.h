#pragma once

#include <memory>
#include <utility>

#include "platform/render/Bounds.h"
#include "platform/render/Material.h"
#include "platform/render/Primitive.h"
#include "platform/scene/Component.h"

namespace isle {

/// One mesh part: a primitive drawn with a material at its object's transform. Switched on and off with
/// Component::SetEnabled; the object's layer decides whether blob shadows fall on it.
class MeshRenderer : public Component {
 public:
  MeshRenderer() = default;
  explicit MeshRenderer(Primitive shape, std::shared_ptr<Material> surface = std::make_shared<Material>())
      : primitive(shape), material(std::move(surface)) {}

  Primitive primitive = Primitive::BOX;
  /// Never null unless set so; share one material between parts that must change colour together.
  std::shared_ptr<Material> material = std::make_shared<Material>();
  bool castShadows = true;     ///< drawn into the light's shadow map
  bool receiveShadows = true;  ///< darkened by the light's shadow map
  /// A piece that must read at a phone's size against any background: the faces it shows side-on are lit
  /// (dark colours) or shaded (pale ones) at the edge. Not for ground and large surfaces.
  bool edgeLight = false;

  /// The world-space box around the primitive's unit cube through the object's LocalToWorld.
  /// Computed on each call from the current transforms.
  Bounds WorldBounds() const;
  /// Enabled, and its object active in the hierarchy: the renderer draws it and measurements count it.
  bool isActive() const;
};

}  // namespace isle
