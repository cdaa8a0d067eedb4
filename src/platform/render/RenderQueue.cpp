/*
 * Turns a scene and a view into the lists drawn for one frame. Build stores the view, derives the
 * frustum planes and empties the previous lists; Visit then walks the object tree, multiplying
 * transforms downward and passing mesh parts to AddPart, which sorts them into shadow casters,
 * water, see-through parts and opaque batches. Particle systems and trails are only collected on
 * the walk, and BuildEffects makes their triangles afterwards, because the particles of all
 * systems share one depth order. Both stages read the stored view and grow the screen rectangles
 * through Cover.
 */
#include "platform/render/RenderQueue.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_inverse.hpp>

#include "platform/foundation/Layers.h"
#include "platform/render/BlobShadow.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/PrimitiveMeshes.h"
#include "platform/render/TrailRenderer.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

namespace isle {

namespace {

// A point is in view when -w <= x <= w, and likewise for y and z, so row3 + row0 and row3 - row0
// are the left and right planes. glm indexes columns first, hence m[column][row].
std::array<glm::vec4, 6> FrustumPlanes(const glm::mat4& m) {
  const glm::vec4 row0(m[0][0], m[1][0], m[2][0], m[3][0]);
  const glm::vec4 row1(m[0][1], m[1][1], m[2][1], m[3][1]);
  const glm::vec4 row2(m[0][2], m[1][2], m[2][2], m[3][2]);
  const glm::vec4 row3(m[0][3], m[1][3], m[2][3], m[3][3]);
  std::array<glm::vec4, 6> planes = {row3 + row0, row3 - row0, row3 + row1, row3 - row1, row3 + row2, row3 - row2};
  // With a unit normal, dot(normal, point) + w is a distance in world units, which AddPart can
  // compare with a radius.
  for (glm::vec4& p : planes) p /= glm::length(glm::vec3(p));
  return planes;
}

}  // namespace

// The light, particle system and trail pointers gathered here point into the scene and are not
// owned, so they hold only while those components live.
void RenderQueue::Build(Scene& scene, const View& view) {
  _view = view;
  _planes = FrustumPlanes(view.viewProj);
  for (auto& list : visible) list.clear();
  for (auto& list : casters) list.clear();
  casterBounds = Bounds();
  seeThrough.clear();
  water.clear();
  blobs.clear();
  light = nullptr;
  effects.clear();
  particles = 0;
  trailPoints = 0;
  partsRect = ScreenRect();
  effectsRect = ScreenRect();
  _particleSystems.clear();
  _trails.clear();

  for (const auto& object : scene.objects()) {
    if (object->parent() == nullptr) Visit(*object, glm::mat4(1.0f));
  }
  // More spots than the shaders take: the highest ones matter most (the offered object's, then the top of
  // the stack, where the player looks).
  if (blobs.size() > MAX_BLOBS) {
    std::partial_sort(blobs.begin(), blobs.begin() + MAX_BLOBS, blobs.end(),
                      [](const Blob& a, const Blob& b) { return a.centre.y > b.centre.y; });
    blobs.resize(MAX_BLOBS);
  }

  std::sort(seeThrough.begin(), seeThrough.end(),
            [](const SeeThrough& a, const SeeThrough& b) { return a.depth > b.depth; });
  BuildEffects();
}

// Projects the centre and adds the radius in pixels: radius 0.5 at depth 10 with
// pixelsPerUnitAtOne 1000 reaches 50 pixels each way. A sphere that comes too near the eye has no
// usable projection, so it takes the whole viewport. The result is not clamped and may extend past
// the viewport.
void RenderQueue::Cover(ScreenRect& rect, const glm::vec3& centre, float radius) const {
  const glm::vec4 clip = _view.viewProj * glm::vec4(centre, 1.0f);
  if (clip.w - radius <= 0.05f) {
    rect.min = glm::vec2(0.0f);
    rect.max = _view.viewport;
    return;
  }
  const float reachPixels = radius * _view.pixelsPerUnitAtOne / std::max(clip.w, 1e-6f);
  const glm::vec2 at = (glm::vec2(clip) / clip.w * 0.5f + 0.5f) * _view.viewport;
  rect.min = glm::min(rect.min, at - reachPixels);
  rect.max = glm::max(rect.max, at + reachPixels);
}

// Walks depth first, so a parent's components come before its children's. The determinant test
// also protects AddPart, which divides by the axis lengths and inverts the matrix; a uniform scale
// below about 0.0001 ends the branch here.
void RenderQueue::Visit(SceneObject& object, const glm::mat4& parentToWorld) {
  if (!object.activeSelf() || object.isDestroying()) return;
  const glm::mat4 toWorld = parentToWorld * object.LocalMatrix();
  // Objects not shown yet (bought later, growing in) sit at scale 0: nothing of them shows.
  if (std::abs(glm::determinant(glm::mat3(toWorld))) < 1e-12f) return;

  for (const auto& component : object.components()) {
    Component* c = component.get();
    if (!c->enabled()) continue;
    if (auto* mesh = dynamic_cast<MeshRenderer*>(c)) {
      AddPart(object, *mesh, toWorld);
    } else if (auto* effect = dynamic_cast<ParticleSystem*>(c)) {
      if (effect->particleCount() > 0) _particleSystems.push_back(effect);
    } else if (auto* trail = dynamic_cast<TrailRenderer*>(c)) {
      if (trail->points().size() >= 2) _trails.push_back(trail);
    } else if (auto* blob = dynamic_cast<BlobShadow*>(c)) {
      if (blob->opacity > 0.0f && blob->size > 0.0f && blob->maxDistance > 0.0f) {
        // The spot grows with the object, so an object growing in casts a growing spot.
        const float scale = (glm::length(glm::vec3(toWorld[0])) + glm::length(glm::vec3(toWorld[2]))) * 0.5f;
        // With size 2 and x and z axis lengths 1 and 3, the mean scale is 2 and the radius 2. The
        // height scale plays no part.
        blobs.push_back(
            {glm::vec3(toWorld[3]), 0.5f * blob->size * scale, std::min(blob->opacity, 1.0f), blob->maxDistance});
      }
    } else if (auto* found = dynamic_cast<Light*>(c)) {
      if (light == nullptr) light = found;
    }
  }
  for (SceneObject* child : object.children()) Visit(*child, toWorld);
}

// The order of the tests matters: casters are taken before the frustum test, since a part out of
// view can still throw a shadow into it.
void RenderQueue::AddPart(const SceneObject& object, const MeshRenderer& mesh, const glm::mat4& toWorld) {
  if (!mesh.material) return;
  const auto index = static_cast<std::size_t>(mesh.primitive);
  if (index >= static_cast<std::size_t>(N_PRIMITIVES)) return;
  const glm::mat3 linear(toWorld);
  const glm::vec3 scale(glm::length(linear[0]), glm::length(linear[1]), glm::length(linear[2]));
  const glm::vec3 centre(toWorld[3]);
  // Half the diagonal of the scaled unit cube: a scale of (1, 2, 2) has length 3, so the radius is
  // 1.5.
  const float radius = 0.5f * glm::length(scale);
  const float depth = -(_view.view * glm::vec4(centre, 1.0f)).z;
  // The division by depth is moved to the other side: radius 0.5 at 1000 pixels per unit turns
  // low-detail beyond depth 25. The floor of 0.1 keeps the limit positive for parts at or behind
  // the camera.
  const bool small = radius * _view.pixelsPerUnitAtOne < LOW_DETAIL_BELOW_PIXELS * std::max(depth, 0.1f);
  // Shadows use the same mesh as the view, so a curved part never shadows itself through a mismatch.
  const std::size_t batch = index * 2 + (small ? 1 : 0);

  Instance instance;
  instance.model = toWorld;
  // Dividing each axis by its length removes the scale and keeps the turn. The other shapes need
  // the inverse transpose, which keeps normals perpendicular to unevenly scaled faces.
  if (PrimitiveMeshes::HasScaleFreeNormals(mesh.primitive)) {
    instance.normal = glm::mat3(linear[0] / scale.x, linear[1] / scale.y, linear[2] / scale.z);
  } else {
    instance.normal = glm::inverseTranspose(linear);
  }
  const Material& material = *mesh.material;
  Color color = material.color;
  // The tint multiplies alpha too, so it alone can move a part to the see-through list below.
  if (const auto found = material.colors().find("_Albedo"); found != material.colors().end()) {
    color = {color.r * found->second.r, color.g * found->second.g, color.b * found->second.b,
             color.a * found->second.a};
  }
  instance.color = color.ToVec4();
  const bool receivesBlob = object.layer() != Layers::IGNORE_SHADOW;
  // The flags are distinct powers of two, so their sum can be taken apart again: 5 means shadow
  // map and edge light without blobs.
  instance.params =
      glm::vec4(PrimitiveMeshes::RoundingFactor(mesh.primitive, scale),
                (mesh.receiveShadows ? 1.0f : 0.0f) + (receivesBlob ? 2.0f : 0.0f) + (mesh.edgeLight ? 4.0f : 0.0f));

  const bool isWater = material.HasColor("_BaseColor");
  // A part as wide as the area's shortest side, or wider, casts nothing. The default area's size
  // overflows to infinity, so there the size test passes for any finite radius.
  const glm::vec3 areaSize = _view.shadowArea.max - _view.shadowArea.min;
  const bool inShadowArea =
      2.0f * radius < std::min({areaSize.x, areaSize.y, areaSize.z}) && _view.shadowArea.Contains(centre);
  if (mesh.castShadows && !isWater && inShadowArea) {
    casters[batch].push_back(instance);
    casterBounds.Encapsulate(Bounds::FromCenterSize(centre, glm::vec3(2.0f * radius)));
  }
  // Water leaves before the frustum test and Cover, so it is listed even out of view and does not
  // grow partsRect.
  if (isWater) {
    water.push_back({mesh.primitive, instance, material.GetColor("_BaseColor"),
                     material.GetColor("_SpecularColor", Color::Black())});
    return;
  }
  for (const glm::vec4& p : _planes) {
    if (glm::dot(glm::vec3(p), centre) + p.w < -radius) return;
  }
  Cover(partsRect, centre, radius);
  // See-through parts are kept singly with their depth, because blending needs an order that
  // batches would lose.
  if (color.a < 0.999f) {
    seeThrough.push_back({mesh.primitive, instance, depth});
  } else {
    visible[batch].push_back(instance);
  }
}

void RenderQueue::BuildEffects() {
  _quads.clear();
  _particleOrder.clear();
  // The transpose of a pure rotation is its inverse, so the columns are the camera's axes in world
  // space.
  const glm::mat3 cameraBasis = glm::transpose(glm::mat3(_view.view));
  const glm::vec3 right = cameraBasis[0];
  const glm::vec3 up = cameraBasis[1];
  const auto addQuad = [&](const glm::vec3& centre, const glm::vec3& axisX, const glm::vec3& axisY,
                           const glm::vec4& color) {
    const float depth = -(_view.view * glm::vec4(centre, 1.0f)).z;
    // Stores the index of the quad's first vertex, so it must run before the four pushes. Sorting
    // these pairs leaves the vertices in place.
    _particleOrder.emplace_back(depth, _quads.size());
    _quads.push_back({centre - axisX - axisY, {-1.0f, -1.0f}, color});
    _quads.push_back({centre + axisX - axisY, {1.0f, -1.0f}, color});
    _quads.push_back({centre + axisX + axisY, {1.0f, 1.0f}, color});
    _quads.push_back({centre - axisX + axisY, {-1.0f, 1.0f}, color});
    Cover(effectsRect, centre, glm::length(axisX) + glm::length(axisY));
  };
  for (ParticleSystem* system : _particleSystems) {
    const glm::mat4 toWorld = system->ParticleToWorld();
    const glm::mat3 linear(toWorld);
    const float stretch = system->settings.velocityStretch;
    for (const ParticleSystem::Particle& p : system->particles()) {
      const glm::vec3 at(toWorld * glm::vec4(p.position, 1.0f));
      const float half = 0.5f * p.size;
      const glm::vec4 color = p.color.ToVec4();
      const glm::vec3 travel = linear * p.velocity * stretch;
      // Perpendicular to both the travel and the line of sight, so the streak faces the camera. It
      // vanishes when the particle flies straight along that line, and the plain sprite is used
      // instead.
      const glm::vec3 side = glm::cross(travel, _view.cameraPos - at);
      // For length 1 and half 0.1 the long axis is 0.6 about the midpoint, so the quad runs from
      // 1.1 behind the particle to 0.1 ahead.
      const float length = glm::length(travel);
      if (stretch <= 0.0f || length < 1e-5f || glm::length(side) < 1e-6f) {
        addQuad(at, right * half, up * half, color);
        continue;
      }
      // A streak as long as the way the particle travels in `stretch` seconds, ending at the particle, its
      // round ends half a size past the line.
      addQuad(at - travel * 0.5f, glm::normalize(side) * half, travel * (0.5f + half / length), color);
    }
  }
  particles = static_cast<int>(_particleOrder.size());
  // Far to near, for blending.
  std::sort(_particleOrder.begin(), _particleOrder.end(),
            [](const auto& a, const auto& b) { return a.first > b.first; });
  const auto addTriangles = [&](const EffectVertex* q) {
    // Both triangles share the diagonal from corner 0 to corner 2, so the four corners must be
    // given in order round the edge.
    for (std::size_t k : {0u, 1u, 2u, 0u, 2u, 3u}) effects.push_back(q[k]);
  };
  for (const auto& entry : _particleOrder) addTriangles(&_quads[entry.second]);

  // Trails after the particles: ribbons turned to face the camera along their length, faded across.
  for (TrailRenderer* trail : _trails) {
    const auto& points = trail->points();
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
      const TrailRenderer::Point& a = points[i];
      const TrailRenderer::Point& b = points[i + 1];
      const glm::vec3 along = b.position - a.position;
      // Points this close give no direction to turn the ribbon by.
      if (glm::length(along) < 1e-5f) continue;
      // Half the width goes to each side of the line. Seen end on, the side is zero and the ribbon
      // closes to a line there.
      const auto sideAt = [&](const TrailRenderer::Point& p) {
        const glm::vec3 side = glm::cross(along, _view.cameraPos - p.position);
        return glm::length(side) > 1e-6f ? glm::normalize(side) * (0.5f * trail->WidthAt(p)) : glm::vec3(0.0f);
      };
      const glm::vec3 sa = sideAt(a);
      const glm::vec3 sb = sideAt(b);
      const glm::vec4 ca = trail->ColorAt(a).ToVec4();
      const glm::vec4 cb = trail->ColorAt(b).ToVec4();
      const EffectVertex ribbon[4] = {{a.position - sa, {0.0f, -1.0f}, ca},
                                      {b.position - sb, {0.0f, -1.0f}, cb},
                                      {b.position + sb, {0.0f, 1.0f}, cb},
                                      {a.position + sa, {0.0f, 1.0f}, ca}};
      addTriangles(ribbon);
      // A sphere round the first point, long enough to reach the far end and both edges.
      Cover(effectsRect, a.position, glm::length(along) + glm::length(sa) + glm::length(sb));
    }
    trailPoints += static_cast<int>(points.size());
  }
}

}  // namespace isle
