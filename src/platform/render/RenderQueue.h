#pragma once

#include <array>
#include <cstddef>
#include <limits>
#include <vector>

#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/foundation/Color.h"
#include "platform/render/Bounds.h"
#include "platform/render/Primitive.h"

namespace isle {

class Light;
class MeshRenderer;
class ParticleSystem;
class Scene;
class SceneObject;
class TrailRenderer;

/// What one frame of a scene's render model draws, worked out without a GL call (so it is tested without a
/// context): the mesh parts in the camera's view in instanced batches by primitive and level of detail,
/// the shadow casters inside the shadow area, see-through parts far to near, water surfaces, blob shadows,
/// the first active light, and the particles and trails as camera-facing triangles far to near. It also
/// keeps the rectangles of the screen that the parts and the effects can cover, so that passes which cost
/// per pixel (multisampling) stay within them.
///
/// Inactive objects, objects being destroyed and objects at scale 0 are skipped with everything below.
class RenderQueue {
 public:
  static constexpr int N_PRIMITIVES = static_cast<int>(Primitive::WEDGE) + 1;
  /// Batches by primitive and level of detail: batch = primitive × 2 + (1 for the low detail).
  static constexpr std::size_t N_BATCHES = 2 * N_PRIMITIVES;
  /// Parts whose bounding sphere is smaller than this on screen (radius, pixels) use the low-detail mesh.
  static constexpr float LOW_DETAIL_BELOW_PIXELS = 20.0f;
  static constexpr std::size_t MAX_BLOBS = 6;

  /// One mesh part as the GPU sees it.
  struct Instance {
    glm::mat4 model{1.0f};
    glm::mat3 normal{1.0f};
    glm::vec4 color{1.0f};
    /// xyz: the rounding factor (PrimitiveMeshes::RoundingFactor); w: flags, 1 receives the shadow map,
    /// 2 receives blobs, 4 edge light.
    glm::vec4 params{0.0f};
  };
  static_assert(sizeof(Instance) == 132, "instance layout is read by the vertex attribute pointers");

  struct EffectVertex {
    glm::vec3 position;
    glm::vec2 corner;  ///< -1..1 across the sprite (or the ribbon), for its soft edge
    glm::vec4 color;
  };
  struct Blob {
    glm::vec3 centre;
    float radius;
    float opacity;
    float maxDistance;
  };
  struct SeeThrough {
    Primitive primitive;
    Instance instance;
    float depth;
  };
  struct Water {
    Primitive primitive;
    Instance instance;
    Color base;
    Color specular;
  };
  /// A rectangle of the viewport in pixels from its bottom-left corner; empty while min > max.
  struct ScreenRect {
    glm::vec2 min{std::numeric_limits<float>::max()};
    glm::vec2 max{-std::numeric_limits<float>::max()};
    bool empty() const { return min.x > max.x || min.y > max.y; }
    void Add(const ScreenRect& other) {
      min = glm::min(min, other.min);
      max = glm::max(max, other.max);
    }
  };

  /// How the frame is seen.
  struct View {
    glm::mat4 view{1.0f};
    glm::mat4 viewProj{1.0f};
    glm::vec3 cameraPos{0.0f};
    glm::vec2 viewport{1.0f};         ///< pixels
    float pixelsPerUnitAtOne = 1.0f;  ///< the camera's focal length in pixels, for choosing the detail
    /// Parts whose bounding sphere lies outside this box cast no shadow-map shadow.
    Bounds shadowArea{glm::vec3(-std::numeric_limits<float>::max()), glm::vec3(std::numeric_limits<float>::max())};
  };

  /// Empties the lists (their memory is kept) and fills them from `scene` as `view` sees it.
  void Build(Scene& scene, const View& view);

  std::array<std::vector<Instance>, N_BATCHES> visible;  ///< opaque parts in view, by batch
  std::array<std::vector<Instance>, N_BATCHES> casters;  ///< parts casting into the shadow map, by batch
  Bounds casterBounds;                                   ///< around every caster; empty() when there is none
  std::vector<SeeThrough> seeThrough;                    ///< far to near
  std::vector<Water> water;  ///< every water surface, in view or not: its level tints what is under it
  std::vector<Blob> blobs;   ///< at most MAX_BLOBS
  Light* light = nullptr;    ///< the first enabled light found
  /// Particles as quads far to near, then trails as ribbons, two triangles each.
  std::vector<EffectVertex> effects;
  int particles = 0;
  int trailPoints = 0;
  ScreenRect partsRect;    ///< what the parts in view may cover
  ScreenRect effectsRect;  ///< what the particles and trails may cover

 private:
  void Visit(SceneObject& object, const glm::mat4& parentToWorld);
  void AddPart(const SceneObject& object, const MeshRenderer& mesh, const glm::mat4& toWorld);
  void BuildEffects();
  /// Grows `rect` by a sphere's extent on screen; one reaching behind the camera takes the whole viewport.
  void Cover(ScreenRect& rect, const glm::vec3& centre, float radius) const;

  View _view;
  std::array<glm::vec4, 6> _planes{};  ///< the view frustum's, normals pointing in
  std::vector<ParticleSystem*> _particleSystems;
  std::vector<TrailRenderer*> _trails;
  std::vector<EffectVertex> _quads;
  std::vector<std::pair<float, std::size_t>> _particleOrder;
};

}  // namespace isle
