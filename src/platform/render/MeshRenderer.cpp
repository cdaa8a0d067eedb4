/*
 * Derives a part's world box and its active state from its object on demand.
 */
#include "platform/render/MeshRenderer.h"

namespace isle {

Bounds MeshRenderer::WorldBounds() const { return Bounds::UnitCube().Transform(sceneObject().LocalToWorld()); }

bool MeshRenderer::isActive() const { return enabled() && sceneObject().activeInHierarchy(); }

}  // namespace isle
