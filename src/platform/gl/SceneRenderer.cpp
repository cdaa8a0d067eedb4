#include "platform/gl/SceneRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <epoxy/gl.h>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>

#include "platform/Layers.h"
#include "platform/Runtime.h"
#include "platform/Scene.h"
#include "platform/SceneObject.h"
#include "platform/gl/GpuMesh.h"
#include "platform/gl/PrimitiveMeshes.h"
#include "platform/gl/Shader.h"
#include "platform/render/BlobShadow.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/TrailRenderer.h"

namespace isle {

namespace {

constexpr int N_PRIMITIVES = static_cast<int>(Primitive::WEDGE) + 1;
/// Instances are batched by primitive and level of detail: batch = primitive × 2 + (1 for the low detail).
constexpr std::size_t N_BATCHES = 2 * N_PRIMITIVES;
/// Parts whose bounding sphere is smaller than this on screen (radius, pixels) use the low-detail mesh.
constexpr float LOW_DETAIL_BELOW_PIXELS = 20.0f;
constexpr std::size_t MAX_BLOBS = 4;

/// The lit shaders come in one build per way of shadowing.
enum class Variant : std::size_t { PLAIN, SHADOW_MAPPED, ONE_BLOB, FOUR_BLOBS };
constexpr std::size_t N_VARIANTS = 4;
constexpr const char* VARIANT_DEFINES[N_VARIANTS] = {"#define N_BLOBS 0\n", "#define N_BLOBS 0\n#define SHADOW_MAP\n",
                                                     "#define N_BLOBS 1\n", "#define N_BLOBS 4\n"};
constexpr const char* VARIANT_NAMES[N_VARIANTS] = {"", " (shadow map)", " (1 blob)", " (4 blobs)"};

// Lighting calibration: the sun at intensity 1 lifts a face turned to it to about its full colour over the
// ambient light, and faces turned away keep the ambient light's shape (brighter toward the sky).
constexpr float DIFFUSE_GAIN = 0.85f;
/// Ambient light dims with the main light, as a night sky gives less light than a day sky.
constexpr float AMBIENT_AT_DARK = 0.6f;
/// What shows under the water's surface where nothing is: the water's own colour this much darker.
constexpr float DEEP_WATER = 0.6f;

// The shadow map covers the play area: the island and what stands on it, out to a little past the sweep of
// the offered object, from under the island to the top of the stack.
constexpr float SHADOW_AREA_HALF_WIDTH = 12.0f;
constexpr float SHADOW_AREA_BOTTOM = -4.0f;
constexpr float SHADOW_AREA_TOP = 80.0f;
/// The fitted box grows in steps this big, so the map only changes scale when the stack grows past one.
constexpr float SHADOW_FIT_STEP = 4.0f;
constexpr float SHADOW_MIN_TOP = 8.0f;
/// Receivers lie this far beyond the casters along the light (a tall stack's shadow on the water).
constexpr float SHADOW_DEPTH_REACH = 80.0f;
/// PCF taps spread, in texels: HARD lights get a soft edge all the same, SOFT ones a wider one.
constexpr float PCF_SPREAD_HARD = 1.25f;
constexpr float PCF_SPREAD_SOFT = 2.5f;

// Instance attributes follow the mesh's own three.
constexpr GLuint MODEL_LOCATION = 3;   // 4 columns
constexpr GLuint NORMAL_LOCATION = 7;  // 3 columns
constexpr GLuint COLOR_LOCATION = 10;
constexpr GLuint PARAMS_LOCATION = 11;

/// One mesh part as the GPU sees it.
struct Instance {
  glm::mat4 model{1.0f};
  glm::mat3 normal{1.0f};
  glm::vec4 color{1.0f};
  /// xyz: the rounding factor (PrimitiveMeshes::RoundingFactor); w: receive flags, 1 the shadow map, 2 blobs.
  glm::vec4 params{0.0f};
};
static_assert(sizeof(Instance) == 132, "instance layout is read by the vertex attribute pointers");

struct ParticleVertex {
  glm::vec3 position;
  glm::vec2 corner;
  glm::vec4 color;
};

struct Blob {
  glm::vec3 centre;
  float radius;
  float opacity;
  float maxDistance;
};

const void* Offset(std::size_t bytes) { return reinterpret_cast<const void*>(bytes); }

glm::vec3 Rgb(const Color& c) { return {c.r, c.g, c.b}; }

// ---------------------------------------------------------------------------------------------------------
// Shaders, written once for GLSL 3.30 core and GLSL ES 3.00: nothing outside what both have.
//
// Lighting is worked out per vertex: the meshes are low-poly with near-flat facets, so per-pixel lighting
// would look the same and cost several times more on a phone (or a software rasteriser). The vertex stage
// hands over the colour lit and fogged as if nothing cast a shadow, and what a shadow would take away, so
// pixels do little more than look up the shadows.
//
// The water is drawn behind everything, only where nothing else is, and opaque: it mixes in the deep under
// it itself. What lies under the surface is tinted by the parts' own shader as if seen through the water.
// That is exact for a camera above a flat surface (a ray that has passed under the surface cannot meet
// anything above it again) and saves blending the water over most of the screen.

constexpr const char* INSTANCE_INPUTS = R"(
layout(location = 0) in vec3 aBase;
layout(location = 1) in vec3 aRound;
layout(location = 2) in vec3 aNormal;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec3 iNormal0;
layout(location = 8) in vec3 iNormal1;
layout(location = 9) in vec3 iNormal2;
layout(location = 10) in vec4 iColor;
layout(location = 11) in vec4 iParams;
)";

constexpr const char* VERTEX_LIGHTING = R"(
uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;
uniform float uShadowNormalOffset;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform float uShadowStrength;
uniform vec3 uCameraPos;
uniform vec3 uFogParams;  // start, 1 / (end - start), 1 when fog is on
uniform vec3 uFogColor;
uniform float uWaterLevel;
uniform vec3 uThroughWater;  // the water's colour over what lies under it

float ReceivesShadowMap(float flags) { return step(1.0, mod(flags + 0.25, 2.0)); }
float ReceivesBlob(float flags) { return step(1.5, flags); }
float FogAmount(vec3 p) {
  return clamp((length(p - uCameraPos) - uFogParams.x) * uFogParams.y, 0.0, 1.0) * uFogParams.z;
}
// Half-Lambert wrap: light creeps round the shapes and nothing lit goes flat, the soft toy look.
float Wrap(float ndl) {
  float w = ndl * 0.5 + 0.5;
  return w * w;
}
// Faces turned from the light count as in their own shadow, so cast and self shadows have the same depth.
float Facing(float ndl) { return smoothstep(-0.05, 0.3, ndl); }
// Ambient from the sky above is a little stronger than from below.
vec3 Ambient(float up) { return uAmbient * (0.82 + 0.22 * up); }

out vec4 vColor;       // lit and fogged as if nothing cast a shadow; alpha
#ifdef UNDERWATER
out vec4 vUnder;       // the colour seen through the water, fogged; how deep under the surface
#endif
#ifdef SHADOW_MAP
out vec3 vShadowCoord;
out vec4 vShadowLoss;  // what a full shadow takes away; how far the face turns to the light
#endif
#if N_BLOBS > 0
out vec4 vBlob;        // world position; how strongly a spot shows here
#endif
)";

// The shadow map and the blob spots are compiled in or out (SHADOW_MAP, N_BLOBS) rather than switched by
// uniforms: shader cores run both sides of a branch for mixed pixels, and a software rasteriser always does.
constexpr const char* LIT_FRAGMENT = R"(
in vec4 vColor;
#ifdef UNDERWATER
in vec4 vUnder;
uniform float uWaterAlpha;
#endif
#ifdef SHADOW_MAP
in vec3 vShadowCoord;
in vec4 vShadowLoss;
uniform sampler2DShadow uShadowMap;
uniform vec2 uShadowTap;
#endif
#if N_BLOBS > 0
in vec4 vBlob;
uniform vec4 uBlobs[N_BLOBS];      // centre, radius
uniform vec4 uBlobShape[N_BLOBS];  // opacity, reach below the object
#endif
layout(location = 0) out vec4 fragColor;

#ifdef SHADOW_MAP
float ShadowMapVisibility(vec3 c) {
  // Filtered taps on a rotated grid: each is itself a 2x2 comparison, so edges come out soft. The water,
  // where most pixels are, takes two.
  float sum = texture(uShadowMap, vec3(c.xy + vec2(-0.94, -0.34) * uShadowTap, c.z));
  sum += texture(uShadowMap, vec3(c.xy + vec2(0.94, 0.34) * uShadowTap, c.z));
#if SHADOW_TAPS == 4
  sum += texture(uShadowMap, vec3(c.xy + vec2(0.34, -0.94) * uShadowTap, c.z));
  sum += texture(uShadowMap, vec3(c.xy + vec2(-0.34, 0.94) * uShadowTap, c.z));
#endif
  // Outside the map nothing casts: lit. (GLES has no border colour to say so.)
  vec3 inside = step(vec3(0.0), c) * step(c, vec3(1.0));
  return mix(1.0, sum * (1.0 / float(SHADOW_TAPS)), inside.x * inside.y * inside.z);
}
#endif

#if N_BLOBS > 0
float BlobDarkness(vec3 p) {
  float dark = 0.0;
  for (int i = 0; i < N_BLOBS; ++i) {
    vec3 d = uBlobs[i].xyz - p;
    float spot = 1.0 - smoothstep(0.35, 1.0, length(d.xz) / uBlobs[i].w);
    float fade = clamp(1.0 - d.y / uBlobShape[i].y, 0.0, 1.0) * step(0.0, d.y);
    dark = max(dark, uBlobShape[i].x * spot * fade);
  }
  return dark;
}
#endif

void main() {
  vec3 c = vColor.rgb;
#ifdef SHADOW_MAP
  // Faces turned from the light are already as dark as a shadow makes them.
  c -= vShadowLoss.rgb * max(vShadowLoss.w - ShadowMapVisibility(vShadowCoord), 0.0);
#endif
#if N_BLOBS > 0
  c *= 1.0 - BlobDarkness(vBlob.xyz) * vBlob.w;
#endif
#ifdef UNDERWATER
  c = mix(c, vUnder.rgb, uWaterAlpha * step(0.0, vUnder.w));
#endif
  fragColor = vec4(c, vColor.a);
}
)";

constexpr const char* PART_VERTEX = R"(
void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vec4 world = model * vec4(aBase + aRound * iParams.xyz, 1.0);
  vec3 n = normalize(mat3(iNormal0, iNormal1, iNormal2) * aNormal);
  float ndl = dot(n, uToLight);
  float facing = Facing(ndl);
  vec3 direct = iColor.rgb * uLightColor * Wrap(ndl);
  vec3 lit = iColor.rgb * Ambient(n.y) + direct * (1.0 - uShadowStrength * (1.0 - facing));
  float fog = FogAmount(world.xyz);
  vColor = vec4(mix(lit, uFogColor, fog), iColor.a);
  vUnder = vec4(mix(uThroughWater, uFogColor, fog), uWaterLevel - world.y);
#ifdef SHADOW_MAP
  // Pushing the lookup out along the normal keeps lit faces from shadowing themselves.
  vShadowCoord = (uShadowMatrix * vec4(world.xyz + n * uShadowNormalOffset, 1.0)).xyz;
  vShadowLoss = vec4(direct * (uShadowStrength * (1.0 - fog) * ReceivesShadowMap(iParams.w)), facing);
#endif
#if N_BLOBS > 0
  // Only faces that look up catch a spot cast from straight above.
  vBlob = vec4(world.xyz, (1.0 - fog) * smoothstep(0.2, 0.7, n.y) * ReceivesBlob(iParams.w));
#endif
  gl_Position = uViewProj * world;
}
)";

constexpr const char* WATER_VERTEX = R"(
uniform vec4 uWaterColor;
uniform vec4 uSpecularColor;
uniform vec3 uDeep;
uniform float uTime;
uniform float uLightIntensity;

void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vec4 world = model * vec4(aBase + aRound * iParams.xyz, 1.0);
  // A few slow crossing swells tilt the normal, so the light on the water shimmers; the surface stays flat.
  vec2 q = world.xz;
  float t = uTime;
  vec2 slope = vec2(0.7, 0.3) * cos(dot(q, vec2(0.7, 0.3)) * 1.3 + t * 1.1) * 0.07;
  slope += vec2(-0.4, 0.9) * cos(dot(q, vec2(-0.4, 0.9)) * 1.9 + t * 1.5) * 0.06;
  slope += vec2(0.2, -1.0) * cos(dot(q, vec2(0.2, -1.0)) * 3.1 + t * 2.3) * 0.04;
  vec3 n = normalize(vec3(-slope.x, 1.0, -slope.y));
  vec3 toEye = normalize(uCameraPos - world.xyz);

  float highlight = pow(max(dot(n, normalize(uToLight + toEye)), 0.0), 24.0);
  float sheen = pow(1.0 - max(dot(n, toEye), 0.0), 4.0);
  float alpha = clamp(uWaterColor.a + sheen * 0.25, 0.0, 1.0);
  // Water takes less diffuse light than solid ground: it looks deep, not painted.
  vec3 direct = uWaterColor.rgb * uLightColor * Wrap(dot(n, uToLight)) * 0.6 +
                uSpecularColor.rgb * highlight * uLightIntensity * 0.9;
  vec3 lit = mix(uDeep, uWaterColor.rgb * Ambient(1.0) + direct, alpha) + uSpecularColor.rgb * sheen * 0.45;
  // The surface ends somewhere: melt it into the fog well before its edge, whatever the fog distances.
  float edge = smoothstep(0.15, 0.45, max(abs(aBase.x), abs(aBase.z))) * uFogParams.z;
  float fog = max(FogAmount(world.xyz), edge);
  vColor = vec4(mix(lit, uFogColor, fog), 1.0);
#ifdef SHADOW_MAP
  vShadowCoord = (uShadowMatrix * vec4(world.xyz + vec3(0.0, uShadowNormalOffset, 0.0), 1.0)).xyz;
  vShadowLoss = vec4(direct * (alpha * uShadowStrength * (1.0 - fog) * ReceivesShadowMap(iParams.w)), 1.0);
#endif
#if N_BLOBS > 0
  vBlob = vec4(world.xyz, (1.0 - fog) * ReceivesBlob(iParams.w));
#endif
  gl_Position = uViewProj * world;
  // Behind everything but the sky: it shows only where nothing else was drawn.
  gl_Position.z = gl_Position.w * 0.999999;
}
)";

constexpr const char* SHADOW_VERTEX = R"(
layout(location = 0) in vec3 aBase;
layout(location = 1) in vec3 aRound;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 11) in vec4 iParams;
uniform mat4 uLightViewProj;
void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  gl_Position = uLightViewProj * model * vec4(aBase + aRound * iParams.xyz, 1.0);
}
)";

constexpr const char* SHADOW_FRAGMENT = R"(
layout(location = 0) out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// The sky is a screen-filling grid whose corners work out the gradient: its pixels only pass a colour on.
// A camera that does not roll sees the gradient change up the screen, so rows carry it well.
constexpr int SKY_COLUMNS = 4;
constexpr int SKY_ROWS = 24;
constexpr const char* SKY_VERTEX = R"(
uniform mat4 uInvViewProjRotation;  // clip space to directions, the camera's position left out
uniform vec3 uHorizon;
uniform vec3 uTint;
uniform vec3 uZenith;
out vec3 vColor;
void main() {
  int quad = gl_VertexID / 6;
  int corner = gl_VertexID - quad * 6;  // two triangles: (0,0) (1,0) (1,1), (0,0) (1,1) (0,1)
  int row = quad / SKY_COLUMNS;
  int column = quad - row * SKY_COLUMNS;
  int cx = (corner == 1 || corner == 2 || corner == 4) ? 1 : 0;
  int cy = (corner == 2 || corner == 4 || corner == 5) ? 1 : 0;
  vec2 p = vec2(float(column + cx) / float(SKY_COLUMNS), float(row + cy) / float(SKY_ROWS)) * 2.0 - 1.0;
  vec4 far = uInvViewProjRotation * vec4(p, 1.0, 1.0);
  float e = normalize(far.xyz / far.w).y;
  // The horizon is the fog's colour, so the water melts into it; above it the tint takes over quickly and
  // leans toward the camera's background colour high up. Below it, past the water's end, is fog.
  vColor = mix(mix(uHorizon, uTint, smoothstep(0.0, 0.22, e)), uZenith, smoothstep(0.22, 0.9, e));
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

constexpr const char* SKY_FRAGMENT = R"(
in vec3 vColor;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

constexpr const char* PARTICLE_VERTEX = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aCorner;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform vec3 uFogParams;
uniform float uBrightness;
uniform float uWaterLevel;
out vec2 vCorner;
out vec4 vColor;
out float vAboveWater;
void main() {
  float fog = clamp((length(aPosition - uCameraPos) - uFogParams.x) * uFogParams.y, 0.0, 1.0) * uFogParams.z;
  vCorner = aCorner;
  vColor = vec4(mix(aColor.rgb * uBrightness, uFogColor, fog), aColor.a);
  vAboveWater = aPosition.y - uWaterLevel;
  gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

constexpr const char* PARTICLE_FRAGMENT = R"(
in vec2 vCorner;
in vec4 vColor;
in float vAboveWater;
layout(location = 0) out vec4 fragColor;
void main() {
  // Soft round sprites (streaks are the same stretched), fading out from the middle so that big ones
  // (gas) read as haze; what has gone under the water is hidden by it.
  float edge = max(1.0 - dot(vCorner, vCorner), 0.0);
  float a = vColor.a * edge * edge * step(0.0, vAboveWater);
  // Premultiplied: an alpha of 0 with a colour would add light, which no effect uses yet.
  fragColor = vec4(vColor.rgb * a, a);
}
)";

constexpr const char* COMPOSITE_VERTEX = R"(
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

constexpr const char* COMPOSITE_FRAGMENT = R"(
uniform sampler2D uLayer;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = texelFetch(uLayer, ivec2(gl_FragCoord.xy), 0); }
)";

/// Planes of a view-projection's frustum, normals pointing in, for sphere tests.
struct Frustum {
  std::array<glm::vec4, 6> planes;

  explicit Frustum(const glm::mat4& m) {
    const glm::vec4 row0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const glm::vec4 row1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const glm::vec4 row2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const glm::vec4 row3(m[0][3], m[1][3], m[2][3], m[3][3]);
    planes = {row3 + row0, row3 - row0, row3 + row1, row3 - row1, row3 + row2, row3 - row2};
    for (glm::vec4& p : planes) p /= glm::length(glm::vec3(p));
  }
  bool Intersects(const glm::vec3& centre, float radius) const {
    for (const glm::vec4& p : planes) {
      if (glm::dot(glm::vec3(p), centre) + p.w < -radius) return false;
    }
    return true;
  }
};

/// What one frame's drawing passes share.
struct Frame {
  const RenderSettings* settings = nullptr;
  glm::mat4 view{1.0f};
  glm::mat4 projection{1.0f};
  glm::mat4 viewProj{1.0f};
  glm::vec3 cameraPos{0.0f};
  glm::mat4 shadowMatrix{1.0f};
  bool shadowMapOn = false;
  float shadowNormalOffset = 0.0f;
  float shadowTap = 0.0f;
  float time = 0.0f;
  // The sky: the fog's colour at the horizon, the tint above, leaning toward the camera's background high up.
  glm::vec3 horizon{0.0f};
  glm::vec3 tint{0.0f};
  glm::vec3 zenith{0.0f};
  // The first water surface, which parts under it are seen through.
  float waterLevel = -std::numeric_limits<float>::max();
  float waterAlpha = 0.0f;
  glm::vec3 throughWater{0.0f};
  glm::vec3 deep{0.0f};
};

}  // namespace

// ---------------------------------------------------------------------------------------------------------

struct SceneRenderer::Impl {
  std::array<std::unique_ptr<Shader>, N_VARIANTS> partShaders;
  std::array<std::unique_ptr<Shader>, N_VARIANTS> waterShaders;
  std::unique_ptr<Shader> shadowShader;
  std::unique_ptr<Shader> skyShader;
  std::unique_ptr<Shader> particleShader;
  std::unique_ptr<Shader> compositeShader;
  std::vector<std::unique_ptr<GpuMesh>> meshes;  // by batch
  std::unique_ptr<GpuMesh> waterGrid;            // the top face of a box of water, finely divided

  GLuint instanceBuffer = 0;
  std::size_t instanceCapacity = 0;
  GLuint emptyVertexArray = 0;
  GLuint particleVertexArray = 0;
  GLuint particleBuffer = 0;
  std::size_t particleCapacity = 0;

  // The shadow map and its framebuffer, made at the size the quality level asks for.
  GLuint shadowTexture = 0;
  GLuint shadowFramebuffer = 0;
  int shadowSize = 0;
  // What the map holds, to draw again only what moved.
  bool shadowCacheValid = false;
  glm::mat4 cachedLightViewProj{0.0f};
  std::array<std::vector<Instance>, N_BATCHES> cachedCasters;

  // Multisampling: the parts, effects and trails go into a multisampled layer, which is resolved and laid
  // over the water and the sky, drawn single-sampled (smooth surfaces gain nothing from the samples, and
  // they cover most of the screen). Made at the viewport's size and the quality level's samples.
  GLuint msaaFramebuffer = 0;
  GLuint msaaColor = 0;
  GLuint msaaDepth = 0;
  GLuint layerFramebuffer = 0;
  GLuint layerTexture = 0;
  glm::ivec2 msaaSize{0};
  int msaaSamples = 0;
  int maxSamples = 0;
  bool defaultIsMultisampled = false;

  // Per-frame collections, kept to reuse their memory.
  std::array<std::vector<Instance>, N_BATCHES> visible;
  std::array<std::vector<Instance>, N_BATCHES> casters;
  float pixelsPerUnitAtOne = 1.0f;  ///< the camera's focal length in pixels, for choosing the detail
  glm::mat4 collectViewProj{1.0f};  ///< the camera's, while collecting
  glm::vec2 viewportSize{1.0f};
  /// Pixels (from the bottom-left) that the parts, effects and trails may cover this frame: the only part
  /// of the multisampled layer that is cleared, resolved and laid over the background.
  glm::vec4 layerRect{0.0f};
  struct SeeThrough {
    Primitive primitive;
    Instance instance;
    float depth;
  };
  std::vector<SeeThrough> seeThrough;
  struct Water {
    Primitive primitive;
    Instance instance;
    Color base;
    Color specular;
  };
  std::vector<Water> water;
  std::vector<Blob> blobs;
  std::vector<ParticleSystem*> particleSystems;
  std::vector<TrailRenderer*> trails;
  std::vector<ParticleVertex> quads;
  std::vector<ParticleVertex> triangles;
  std::vector<std::pair<float, std::size_t>> particleOrder;
  std::vector<Instance> uploadScratch;
  Light* light = nullptr;
  Bounds casterBounds;

  FrameStats stats;

  ~Impl() {
    glDeleteBuffers(1, &instanceBuffer);
    glDeleteBuffers(1, &particleBuffer);
    glDeleteVertexArrays(1, &emptyVertexArray);
    glDeleteVertexArrays(1, &particleVertexArray);
    DestroyShadowMap();
    DestroyMsaa();
  }

  // --- targets ----------------------------------------------------------------------------------------

  void DestroyShadowMap() {
    shadowCacheValid = false;
    glDeleteFramebuffers(1, &shadowFramebuffer);
    glDeleteTextures(1, &shadowTexture);
    shadowFramebuffer = 0;
    shadowTexture = 0;
    shadowSize = 0;
  }

  bool EnsureShadowMap(int size) {
    if (size == shadowSize && shadowTexture != 0) return true;
    DestroyShadowMap();
    glGenTextures(1, &shadowTexture);
    glBindTexture(GL_TEXTURE_2D, shadowTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // GLES 3 has no border colour: lookups outside the map are caught in the shader instead.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
      DestroyShadowMap();
      return false;
    }
    shadowSize = size;
    return true;
  }

  void DestroyMsaa() {
    glDeleteFramebuffers(1, &msaaFramebuffer);
    glDeleteRenderbuffers(1, &msaaColor);
    glDeleteRenderbuffers(1, &msaaDepth);
    glDeleteFramebuffers(1, &layerFramebuffer);
    glDeleteTextures(1, &layerTexture);
    msaaFramebuffer = msaaColor = msaaDepth = layerFramebuffer = layerTexture = 0;
    msaaSize = glm::ivec2(0);
    msaaSamples = 0;
  }

  bool EnsureMsaa(glm::ivec2 size, int samples) {
    if (size == msaaSize && samples == msaaSamples && msaaFramebuffer != 0) return true;
    DestroyMsaa();
    glGenRenderbuffers(1, &msaaColor);
    glBindRenderbuffer(GL_RENDERBUFFER, msaaColor);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, size.x, size.y);
    glGenRenderbuffers(1, &msaaDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, msaaDepth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, size.x, size.y);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &msaaFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, msaaFramebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaaDepth);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;

    glGenTextures(1, &layerTexture);
    glBindTexture(GL_TEXTURE_2D, layerTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenFramebuffers(1, &layerFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, layerFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, layerTexture, 0);
    complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
      DestroyMsaa();
      return false;
    }
    msaaSize = size;
    msaaSamples = samples;
    return true;
  }

  // --- collecting -------------------------------------------------------------------------------------

  void Clear() {
    for (auto& list : visible) list.clear();
    for (auto& list : casters) list.clear();
    seeThrough.clear();
    water.clear();
    blobs.clear();
    particleSystems.clear();
    trails.clear();
    light = nullptr;
    casterBounds = Bounds();
    layerRect = glm::vec4(std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                          -std::numeric_limits<float>::max(), -std::numeric_limits<float>::max());
  }

  /// Grows the layer's rectangle by a sphere's extent on screen; one reaching behind the camera takes all.
  void CoverOnScreen(const glm::vec3& centre, float radius) {
    const glm::vec4 clip = collectViewProj * glm::vec4(centre, 1.0f);
    const float reachPixels = radius * pixelsPerUnitAtOne / std::max(clip.w, 1e-6f);
    if (clip.w - radius <= 0.05f) {
      layerRect = glm::vec4(0.0f, 0.0f, viewportSize);
      return;
    }
    const glm::vec2 at = (glm::vec2(clip) / clip.w * 0.5f + 0.5f) * viewportSize;
    layerRect = glm::vec4(glm::min(glm::vec2(layerRect), at - reachPixels),
                          glm::max(glm::vec2(layerRect.z, layerRect.w), at + reachPixels));
  }

  /// Walks the scene from its roots, working out world matrices on the way down, and sorts what it finds
  /// into the frame's lists. Inactive objects and objects at scale 0 are skipped with everything below.
  void Collect(Scene& scene, const Frustum& view, const glm::mat4& viewMatrix) {
    Clear();
    for (const auto& object : scene.objects()) {
      if (object->parent() != nullptr) continue;
      Visit(*object, glm::mat4(1.0f), view, viewMatrix);
    }
  }

  void Visit(SceneObject& object, const glm::mat4& parentToWorld, const Frustum& view, const glm::mat4& viewMatrix) {
    if (!object.activeSelf() || object.isDestroying()) return;
    const glm::mat4 toWorld = parentToWorld * object.LocalMatrix();
    // Shop upgrades not yet bought, and objects growing in, sit at scale 0: nothing of them shows.
    if (std::abs(glm::determinant(glm::mat3(toWorld))) < 1e-12f) return;

    for (const auto& component : object.components()) {
      Component* c = component.get();
      if (!c->enabled()) continue;
      if (auto* mesh = dynamic_cast<MeshRenderer*>(c)) {
        AddPart(object, *mesh, toWorld, view, viewMatrix);
      } else if (auto* effect = dynamic_cast<ParticleSystem*>(c)) {
        if (effect->particleCount() > 0) particleSystems.push_back(effect);
      } else if (auto* trail = dynamic_cast<TrailRenderer*>(c)) {
        if (trail->points().size() >= 2) trails.push_back(trail);
      } else if (auto* blob = dynamic_cast<BlobShadow*>(c)) {
        AddBlob(*blob, toWorld);
      } else if (auto* found = dynamic_cast<Light*>(c)) {
        if (light == nullptr) light = found;
      }
    }
    for (SceneObject* child : object.children()) Visit(*child, toWorld, view, viewMatrix);
  }

  void AddBlob(const BlobShadow& blob, const glm::mat4& toWorld) {
    if (blobs.size() >= MAX_BLOBS || blob.opacity <= 0.0f || blob.size <= 0.0f || blob.maxDistance <= 0.0f) return;
    // The spot grows with the object, so an offered object growing in casts a growing spot.
    const float scale = (glm::length(glm::vec3(toWorld[0])) + glm::length(glm::vec3(toWorld[2]))) * 0.5f;
    blobs.push_back({glm::vec3(toWorld[3]), 0.5f * blob.size * scale, std::min(blob.opacity, 1.0f), blob.maxDistance});
  }

  void AddPart(const SceneObject& object, const MeshRenderer& mesh, const glm::mat4& toWorld, const Frustum& view,
               const glm::mat4& viewMatrix) {
    if (!mesh.material) return;
    const auto index = static_cast<std::size_t>(mesh.primitive);
    if (index >= static_cast<std::size_t>(N_PRIMITIVES)) return;
    const glm::mat3 linear(toWorld);
    const glm::vec3 scale(glm::length(linear[0]), glm::length(linear[1]), glm::length(linear[2]));
    const glm::vec3 centre(toWorld[3]);
    const float radius = 0.5f * glm::length(scale);
    const float depth = -(viewMatrix * glm::vec4(centre, 1.0f)).z;
    const bool small = radius * pixelsPerUnitAtOne < LOW_DETAIL_BELOW_PIXELS * std::max(depth, 0.1f);
    // Shadows use the same mesh as the view, so a curved part never shadows itself through a mismatch.
    const std::size_t batch = index * 2 + (small ? 1 : 0);

    Instance instance;
    instance.model = toWorld;
    if (PrimitiveMeshes::HasScaleFreeNormals(mesh.primitive)) {
      instance.normal = glm::mat3(linear[0] / scale.x, linear[1] / scale.y, linear[2] / scale.z);
    } else {
      instance.normal = glm::inverseTranspose(linear);
    }
    const Material& material = *mesh.material;
    Color color = material.color;
    if (const auto found = material.colors().find("_Albedo"); found != material.colors().end()) {
      color = {color.r * found->second.r, color.g * found->second.g, color.b * found->second.b,
               color.a * found->second.a};
    }
    instance.color = color.ToVec4();
    const bool receivesBlob = object.layer() != Layers::IGNORE_SHADOW;
    instance.params = glm::vec4(PrimitiveMeshes::RoundingFactor(mesh.primitive, scale),
                                (mesh.receiveShadows ? 1.0f : 0.0f) + (receivesBlob ? 2.0f : 0.0f));

    const bool isWater = material.HasColor("_BaseColor");
    if (mesh.castShadows && !isWater && InShadowArea(centre, radius)) {
      casters[batch].push_back(instance);
      casterBounds.Encapsulate(Bounds::FromCenterSize(centre, glm::vec3(2.0f * radius)));
    }
    if (isWater) {
      // Kept even out of view: its level and colour tint what is under it.
      water.push_back({mesh.primitive, instance, material.GetColor("_BaseColor"),
                       material.GetColor("_SpecularColor", Color::Black())});
      return;
    }
    if (!view.Intersects(centre, radius)) return;
    CoverOnScreen(centre, radius);
    if (color.a < 0.999f) {
      seeThrough.push_back({mesh.primitive, instance, depth});
    } else {
      visible[batch].push_back(instance);
    }
  }

  static bool InShadowArea(const glm::vec3& centre, float radius) {
    return radius < SHADOW_AREA_HALF_WIDTH && std::abs(centre.x) < SHADOW_AREA_HALF_WIDTH &&
           std::abs(centre.z) < SHADOW_AREA_HALF_WIDTH && centre.y > SHADOW_AREA_BOTTOM && centre.y < SHADOW_AREA_TOP;
  }

  // --- drawing parts ----------------------------------------------------------------------------------

  /// Uploads instance lists back to back; returns each list's first byte in the instance buffer.
  std::vector<std::size_t> Upload(const std::vector<const std::vector<Instance>*>& lists) {
    uploadScratch.clear();
    std::vector<std::size_t> offsets;
    offsets.reserve(lists.size());
    for (const auto* list : lists) {
      offsets.push_back(uploadScratch.size() * sizeof(Instance));
      uploadScratch.insert(uploadScratch.end(), list->begin(), list->end());
    }
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    const std::size_t bytes = uploadScratch.size() * sizeof(Instance);
    instanceCapacity = std::max({bytes, instanceCapacity, sizeof(Instance) * 64});
    // New storage each time, so the driver need not wait for draws still reading the old.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity), nullptr, GL_STREAM_DRAW);
    if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), uploadScratch.data());
    return offsets;
  }

  /// Points the bound vertex array's instance attributes at `offset` in the instance buffer.
  void PointInstances(std::size_t offset) const {
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    constexpr auto stride = static_cast<GLsizei>(sizeof(Instance));
    for (GLuint i = 0; i < 4; ++i) {
      glVertexAttribPointer(MODEL_LOCATION + i, 4, GL_FLOAT, GL_FALSE, stride,
                            Offset(offset + offsetof(Instance, model) + i * sizeof(glm::vec4)));
    }
    for (GLuint i = 0; i < 3; ++i) {
      glVertexAttribPointer(NORMAL_LOCATION + i, 3, GL_FLOAT, GL_FALSE, stride,
                            Offset(offset + offsetof(Instance, normal) + i * sizeof(glm::vec3)));
    }
    glVertexAttribPointer(COLOR_LOCATION, 4, GL_FLOAT, GL_FALSE, stride, Offset(offset + offsetof(Instance, color)));
    glVertexAttribPointer(PARAMS_LOCATION, 4, GL_FLOAT, GL_FALSE, stride, Offset(offset + offsetof(Instance, params)));
  }

  const GpuMesh& HighDetail(Primitive primitive) const { return *meshes[static_cast<std::size_t>(primitive) * 2]; }

  void DrawBatch(const GpuMesh& mesh, std::size_t offset, std::size_t count) {
    if (count == 0) return;
    mesh.Bind();
    PointInstances(offset);
    mesh.DrawInstanced(static_cast<int>(count));
    ++stats.drawCalls;
    stats.triangles += mesh.indexCount() / 3 * static_cast<int>(count);
    stats.vertices += mesh.vertexCount() * static_cast<int>(count);
  }

  /// The build of a lit shader for this frame's shadows, in use, with its light, fog and water uniforms set.
  Shader& UseLit(std::array<std::unique_ptr<Shader>, N_VARIANTS>& builds, const Frame& frame) {
    const std::size_t nBlobs = frame.shadowMapOn ? 0 : blobs.size();
    const Variant variant = frame.shadowMapOn ? Variant::SHADOW_MAPPED
                            : nBlobs == 0     ? Variant::PLAIN
                            : nBlobs == 1     ? Variant::ONE_BLOB
                                              : Variant::FOUR_BLOBS;
    Shader& shader = *builds[static_cast<std::size_t>(variant)];
    shader.Use();
    shader.Set("uViewProj", frame.viewProj);
    glm::vec3 toLight(0.0f, 1.0f, 0.0f);
    glm::vec3 lightColor(0.0f);
    float strength = 0.0f;
    float intensity = 0.0f;
    if (light != nullptr) {
      const glm::vec3 direction = light->direction();
      if (glm::length(direction) > 1e-6f) toLight = -glm::normalize(direction);
      intensity = std::max(light->intensity, 0.0f);
      lightColor = Rgb(light->color) * intensity * DIFFUSE_GAIN;
      strength = std::clamp(light->shadowStrength, 0.0f, 1.0f);
    }
    const float ambientScale = AMBIENT_AT_DARK + (1.0f - AMBIENT_AT_DARK) * std::min(intensity, 1.0f);
    shader.Set("uToLight", toLight);
    shader.Set("uLightColor", lightColor);
    shader.Set("uLightIntensity", intensity);
    shader.Set("uShadowStrength", strength);
    shader.Set("uAmbient", Rgb(frame.settings->ambientColor) * ambientScale);
    shader.Set("uCameraPos", frame.cameraPos);
    SetFog(shader, *frame.settings);
    shader.Set("uWaterLevel", frame.waterLevel);
    shader.Set("uWaterAlpha", frame.waterAlpha);
    shader.Set("uThroughWater", frame.throughWater);
    if (variant == Variant::SHADOW_MAPPED) {
      // Bound here, at each use: making the other targets binds textures too.
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, shadowTexture);
      shader.Set("uShadowMatrix", frame.shadowMatrix);
      shader.Set("uShadowNormalOffset", frame.shadowNormalOffset);
      shader.Set("uShadowMap", 0);
      shader.Set("uShadowTap", glm::vec2(frame.shadowTap));
    }
    if (nBlobs > 0) {
      // Unused places keep opacity 0 and mark nothing.
      std::array<glm::vec4, MAX_BLOBS> centres{};
      std::array<glm::vec4, MAX_BLOBS> shapes{};
      centres.fill(glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
      shapes.fill(glm::vec4(0.0f, 1.0f, 0.0f, 0.0f));
      for (std::size_t i = 0; i < nBlobs; ++i) {
        centres[i] = glm::vec4(blobs[i].centre, blobs[i].radius);
        shapes[i] = glm::vec4(blobs[i].opacity, blobs[i].maxDistance, 0.0f, 0.0f);
      }
      const int n = variant == Variant::ONE_BLOB ? 1 : static_cast<int>(MAX_BLOBS);
      shader.SetArray("uBlobs", centres.data(), n);
      shader.SetArray("uBlobShape", shapes.data(), n);
    }
    return shader;
  }

  static void SetFog(Shader& shader, const RenderSettings& settings) {
    const float range = std::max(settings.fogEnd - settings.fogStart, 1e-3f);
    shader.Set("uFogColor", Rgb(settings.fogColor));
    shader.Set("uFogParams", glm::vec3(settings.fogStart, 1.0f / range, settings.fogEnabled ? 1.0f : 0.0f));
  }

  static void SetFrontFaces(const Frame& frame) {
    // The camera's view mirrors z (its frame has x to the right of a +z view), which turns every triangle's
    // winding on screen: meshes are counter-clockwise from outside, so front faces arrive clockwise.
    glFrontFace(glm::determinant(glm::mat3(frame.view)) < 0.0f ? GL_CW : GL_CCW);
  }

  /// Opaque parts, one instanced draw per batch, then the see-through ones far to near (blended so that a
  /// multisampled layer keeps a premultiplied alpha for laying it over the background).
  void DrawParts(const Frame& frame, const std::vector<std::size_t>& offsets) {
    UseLit(partShaders, frame);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    SetFrontFaces(frame);
    for (std::size_t i = 0; i < N_BATCHES; ++i) {
      DrawBatch(*meshes[i], offsets[i], visible[i].size());
      stats.parts += static_cast<int>(visible[i].size());
    }
  }

  void DrawSeeThrough(const Frame& frame, const std::vector<std::size_t>& offsets) {
    if (seeThrough.empty()) return;
    UseLit(partShaders, frame);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glEnable(GL_CULL_FACE);
    SetFrontFaces(frame);
    for (std::size_t i = 0; i < seeThrough.size(); ++i) {
      DrawBatch(HighDetail(seeThrough[i].primitive), offsets[N_BATCHES + 1] + i * sizeof(Instance), 1);
      ++stats.parts;
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }

  /// The water, then the sky, each only where nothing nearer was drawn.
  void DrawBackground(const Frame& frame, const std::vector<std::size_t>& offsets) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    if (!water.empty()) {
      Shader& shader = UseLit(waterShaders, frame);
      shader.Set("uTime", frame.time);
      shader.Set("uDeep", frame.deep);
      glEnable(GL_CULL_FACE);
      SetFrontFaces(frame);
      for (std::size_t i = 0; i < water.size(); ++i) {
        shader.Set("uWaterColor", water[i].base.ToVec4());
        shader.Set("uSpecularColor", water[i].specular.ToVec4());
        // A box of water shows its top only (its sides lie in the fog), drawn with the finer grid.
        const GpuMesh& mesh = water[i].primitive == Primitive::BOX ? *waterGrid : HighDetail(water[i].primitive);
        DrawBatch(mesh, offsets[N_BATCHES] + i * sizeof(Instance), 1);
        ++stats.parts;
      }
    }
    skyShader->Use();
    glm::mat4 rotationOnly = frame.view;
    rotationOnly[3] = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    skyShader->Set("uInvViewProjRotation", glm::inverse(frame.projection * rotationOnly));
    skyShader->Set("uHorizon", frame.horizon);
    skyShader->Set("uTint", frame.tint);
    skyShader->Set("uZenith", frame.zenith);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(emptyVertexArray);
    glDrawArrays(GL_TRIANGLES, 0, SKY_COLUMNS * SKY_ROWS * 6);
    ++stats.drawCalls;
    glDepthMask(GL_TRUE);
  }

  // --- shadows ----------------------------------------------------------------------------------------

  /// The light's view of the play area: an orthographic box around the casters, grown in steps so it keeps
  /// still while the offered object sweeps, deep enough to reach the water under a tall stack's shadow.
  glm::mat4 FitShadow(const glm::vec3& direction, float& texelWorld) const {
    Bounds area = casterBounds;
    area.min = glm::max(area.min, glm::vec3(-SHADOW_AREA_HALF_WIDTH, SHADOW_AREA_BOTTOM, -SHADOW_AREA_HALF_WIDTH));
    area.max = glm::min(area.max, glm::vec3(SHADOW_AREA_HALF_WIDTH, SHADOW_AREA_TOP, SHADOW_AREA_HALF_WIDTH));
    area.min = glm::floor(area.min / SHADOW_FIT_STEP) * SHADOW_FIT_STEP;
    area.max = glm::ceil(area.max / SHADOW_FIT_STEP) * SHADOW_FIT_STEP;
    area.max.y = std::max(area.max.y, SHADOW_MIN_TOP);

    const glm::vec3 up = std::abs(direction.y) > 0.99f ? glm::vec3(0.0f, 0.0f, 1.0f) : glm::vec3(0.0f, 1.0f, 0.0f);
    const glm::mat4 view = glm::lookAt(glm::vec3(0.0f), direction, up);
    const Bounds inLight = area.Transform(view);
    // Whole texels: the map moves in texel steps and its edges do not crawl.
    const float extent = std::max(inLight.size().x, inLight.size().y);
    texelWorld = extent / static_cast<float>(std::max(shadowSize, 1));
    const glm::vec2 low = glm::floor(glm::vec2(inLight.min) / texelWorld) * texelWorld;
    const glm::mat4 projection = glm::ortho(low.x, low.x + extent, low.y, low.y + extent, -inLight.max.z - 1.0f,
                                            -inLight.min.z + SHADOW_DEPTH_REACH);
    return projection * view;
  }

  /// The map's texels that must be drawn again, from what moved since the map was last drawn: all of it
  /// when the light's view, the map or the set of casters changed; none when all stood still; otherwise
  /// the rectangle around the moved casters, where they were and where they are. Empty: x0 >= x1.
  glm::ivec4 ShadowDirtyRect(const glm::mat4& lightViewProj) const {
    const glm::ivec4 all(0, 0, shadowSize, shadowSize);
    if (!shadowCacheValid || lightViewProj != cachedLightViewProj) return all;
    for (std::size_t i = 0; i < N_BATCHES; ++i) {
      if (casters[i].size() != cachedCasters[i].size()) return all;
    }
    glm::vec2 low(std::numeric_limits<float>::infinity());
    glm::vec2 high(-std::numeric_limits<float>::infinity());
    const glm::vec2 unitsToMap(
        std::abs(lightViewProj[0][0]) + std::abs(lightViewProj[1][0]) + std::abs(lightViewProj[2][0]),
        std::abs(lightViewProj[0][1]) + std::abs(lightViewProj[1][1]) + std::abs(lightViewProj[2][1]));
    const auto cover = [&](const Instance& instance) {
      const glm::vec4 clip = lightViewProj * instance.model[3];
      const glm::vec3 scale(glm::length(glm::vec3(instance.model[0])), glm::length(glm::vec3(instance.model[1])),
                            glm::length(glm::vec3(instance.model[2])));
      const glm::vec2 reach = unitsToMap * (0.5f * glm::length(scale));
      low = glm::min(low, glm::vec2(clip) - reach);
      high = glm::max(high, glm::vec2(clip) + reach);
    };
    for (std::size_t i = 0; i < N_BATCHES; ++i) {
      for (std::size_t j = 0; j < casters[i].size(); ++j) {
        if (std::memcmp(&casters[i][j], &cachedCasters[i][j], sizeof(Instance)) == 0) continue;
        cover(casters[i][j]);
        cover(cachedCasters[i][j]);
      }
    }
    if (low.x > high.x) return {0, 0, 0, 0};
    // Clip space -1..1 to texels, with texels to spare for the filtering.
    const float size = static_cast<float>(shadowSize);
    const glm::ivec2 from = glm::clamp(glm::ivec2(glm::floor((low * 0.5f + 0.5f) * size)) - 2, 0, shadowSize);
    const glm::ivec2 to = glm::clamp(glm::ivec2(glm::ceil((high * 0.5f + 0.5f) * size)) + 2, 0, shadowSize);
    return {from.x, from.y, to.x, to.y};
  }

  /// Draws the casters into the map, only where something moved since the last frame: a resting stack
  /// costs nothing, the sweeping offered object a small rectangle.
  void RenderShadowMap(const glm::mat4& lightViewProj) {
    const glm::ivec4 dirty = ShadowDirtyRect(lightViewProj);
    cachedLightViewProj = lightViewProj;
    cachedCasters = casters;
    shadowCacheValid = true;
    if (dirty.x >= dirty.z || dirty.y >= dirty.w) return;

    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
    glViewport(0, 0, shadowSize, shadowSize);
    if (dirty != glm::ivec4(0, 0, shadowSize, shadowSize)) {
      glEnable(GL_SCISSOR_TEST);
      glScissor(dirty.x, dirty.y, dirty.z - dirty.x, dirty.w - dirty.y);
    }
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    // Thin parts (slats, the flag's cloth) must cast from both sides; the offset keeps lit faces clean.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.0f, 4.0f);
    shadowShader->Use();
    shadowShader->Set("uLightViewProj", lightViewProj);
    std::vector<const std::vector<Instance>*> lists;
    for (const auto& list : casters) lists.push_back(&list);
    const auto offsets = Upload(lists);
    for (std::size_t i = 0; i < N_BATCHES; ++i) {
      DrawBatch(*meshes[i], offsets[i], casters[i].size());
      stats.shadowCasters += static_cast<int>(casters[i].size());
    }
    stats.shadowTexels = (dirty.z - dirty.x) * (dirty.w - dirty.y);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  }

  // --- effects ----------------------------------------------------------------------------------------

  /// The effects' particles as camera-facing quads sorted far to near, then the trails as ribbons, into
  /// `triangles`; each one also grows the layer's rectangle.
  void BuildParticlesAndTrails(const Frame& frame) {
    quads.clear();
    particleOrder.clear();
    const glm::mat3 cameraBasis = glm::transpose(glm::mat3(frame.view));
    const glm::vec3 right = cameraBasis[0];
    const glm::vec3 up = cameraBasis[1];
    const auto addQuad = [&](const glm::vec3& centre, const glm::vec3& axisX, const glm::vec3& axisY,
                             const glm::vec4& color) {
      const float depth = -(frame.view * glm::vec4(centre, 1.0f)).z;
      particleOrder.emplace_back(depth, quads.size());
      quads.push_back({centre - axisX - axisY, {-1.0f, -1.0f}, color});
      quads.push_back({centre + axisX - axisY, {1.0f, -1.0f}, color});
      quads.push_back({centre + axisX + axisY, {1.0f, 1.0f}, color});
      quads.push_back({centre - axisX + axisY, {-1.0f, 1.0f}, color});
      CoverOnScreen(centre, glm::length(axisX) + glm::length(axisY));
    };
    for (ParticleSystem* system : particleSystems) {
      const glm::mat4 toWorld = system->ParticleToWorld();
      const glm::mat3 linear(toWorld);
      const float stretch = system->settings.velocityStretch;
      for (const ParticleSystem::Particle& p : system->particles()) {
        const glm::vec3 at(toWorld * glm::vec4(p.position, 1.0f));
        const float half = 0.5f * p.size;
        const glm::vec4 color = p.color.ToVec4();
        const glm::vec3 travel = linear * p.velocity * stretch;
        const glm::vec3 side = glm::cross(travel, frame.cameraPos - at);
        const float length = glm::length(travel);
        if (stretch <= 0.0f || length < 1e-5f || glm::length(side) < 1e-6f) {
          addQuad(at, right * half, up * half, color);
          continue;
        }
        // A streak as long as the way the particle travels in `stretch` seconds, ending at the particle,
        // its round ends half a size past the line.
        addQuad(at - travel * 0.5f, glm::normalize(side) * half, travel * (0.5f + half / length), color);
      }
    }
    stats.particles = static_cast<int>(particleOrder.size());
    // Far to near, for blending.
    std::sort(particleOrder.begin(), particleOrder.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    triangles.clear();
    const auto addTriangles = [&](const ParticleVertex* q) {
      for (std::size_t k : {0u, 1u, 2u, 0u, 2u, 3u}) triangles.push_back(q[k]);
    };
    for (const auto& entry : particleOrder) addTriangles(&quads[entry.second]);

    // Trails after the particles: ribbons turned to face the camera along their length, faded across.
    for (TrailRenderer* trail : trails) {
      const auto& points = trail->points();
      for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const TrailRenderer::Point& a = points[i];
        const TrailRenderer::Point& b = points[i + 1];
        const glm::vec3 along = b.position - a.position;
        if (glm::length(along) < 1e-5f) continue;
        const auto sideAt = [&](const TrailRenderer::Point& p) {
          const glm::vec3 side = glm::cross(along, frame.cameraPos - p.position);
          return glm::length(side) > 1e-6f ? glm::normalize(side) * (0.5f * trail->WidthAt(p)) : glm::vec3(0.0f);
        };
        const glm::vec3 sa = sideAt(a);
        const glm::vec3 sb = sideAt(b);
        const glm::vec4 ca = trail->ColorAt(a).ToVec4();
        const glm::vec4 cb = trail->ColorAt(b).ToVec4();
        const ParticleVertex ribbon[4] = {{a.position - sa, {0.0f, -1.0f}, ca},
                                          {b.position - sb, {0.0f, -1.0f}, cb},
                                          {b.position + sb, {0.0f, 1.0f}, cb},
                                          {a.position + sa, {0.0f, 1.0f}, ca}};
        addTriangles(ribbon);
        CoverOnScreen(a.position, glm::length(along) + glm::length(sa) + glm::length(sb));
      }
      stats.trailPoints += static_cast<int>(points.size());
    }
  }

  void DrawParticlesAndTrails(const Frame& frame) {
    if (triangles.empty()) return;

    glBindVertexArray(particleVertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, particleBuffer);
    const std::size_t bytes = triangles.size() * sizeof(ParticleVertex);
    particleCapacity = std::max(bytes, particleCapacity);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particleCapacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), triangles.data());

    float brightness = 1.0f;
    if (light != nullptr) brightness = std::clamp(0.45f + 0.55f * light->intensity, 0.35f, 1.0f);
    particleShader->Use();
    particleShader->Set("uViewProj", frame.viewProj);
    particleShader->Set("uCameraPos", frame.cameraPos);
    particleShader->Set("uBrightness", brightness);
    particleShader->Set("uWaterLevel", frame.waterLevel);
    SetFog(*particleShader, *frame.settings);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(triangles.size()));
    ++stats.drawCalls;
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }

  // --- the frame --------------------------------------------------------------------------------------

  void Render(Scene& scene, const Camera& camera, glm::ivec2 viewport) {
    stats = FrameStats();
    if (viewport.x <= 0 || viewport.y <= 0) return;
    const RenderSettings& settings = scene.runtime().Shared<RenderSettings>();
    const RenderSettings::Quality quality = settings.quality();

    Frame frame;
    frame.settings = &settings;
    frame.view = camera.ViewMatrix();
    frame.projection = camera.ProjectionMatrix(static_cast<float>(viewport.x) / static_cast<float>(viewport.y));
    frame.viewProj = frame.projection * frame.view;
    frame.cameraPos = camera.sceneObject().position();
    frame.time = scene.runtime().clock().realtimeSinceStartup();
    pixelsPerUnitAtOne = static_cast<float>(viewport.y) * 0.5f / std::tan(glm::radians(camera.verticalFov) * 0.5f);
    collectViewProj = frame.viewProj;
    viewportSize = glm::vec2(viewport);
    Collect(scene, Frustum(frame.viewProj), frame.view);
    BuildParticlesAndTrails(frame);

    // Shadows: the map when the level has one and the light casts, blob spots otherwise.
    const bool wantShadowMap = quality.shadows && quality.shadowMapSize > 0 && light != nullptr &&
                               light->shadows != LightShadows::NONE && light->shadowStrength > 0.0f &&
                               light->intensity > 0.0f;
    if (wantShadowMap && !casterBounds.empty() && EnsureShadowMap(quality.shadowMapSize)) {
      float texelWorld = 0.0f;
      const glm::mat4 lightViewProj = FitShadow(glm::normalize(light->direction()), texelWorld);
      RenderShadowMap(lightViewProj);
      const glm::mat4 toTexture =
          glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)) * glm::scale(glm::mat4(1.0f), glm::vec3(0.5f));
      frame.shadowMatrix = toTexture * lightViewProj;
      frame.shadowMapOn = true;
      frame.shadowNormalOffset = texelWorld * 1.5f;
      const float spread = light->shadows == LightShadows::SOFT ? PCF_SPREAD_SOFT : PCF_SPREAD_HARD;
      frame.shadowTap = spread / static_cast<float>(shadowSize);
    } else {
      shadowCacheValid = false;
    }
    stats.shadowMap = frame.shadowMapOn;
    stats.blobShadows = frame.shadowMapOn ? 0 : static_cast<int>(blobs.size());

    const Color tint = settings.skyMaterial ? settings.skyMaterial->GetColor("_TintColor", settings.skyMaterial->color)
                                            : settings.fogColor;
    frame.tint = Rgb(tint);
    frame.horizon = settings.fogEnabled ? Rgb(settings.fogColor) : frame.tint;
    frame.zenith = glm::mix(frame.tint, Rgb(camera.backgroundColor), 0.5f);
    if (!water.empty()) {
      const Water& surface = water.front();
      frame.waterLevel = (surface.instance.model * glm::vec4(0.0f, 0.5f, 0.0f, 1.0f)).y;
      frame.waterAlpha = std::clamp(surface.base.a, 0.0f, 1.0f);
      frame.deep = Rgb(surface.base) * DEEP_WATER;
      // Through the water the colour is the water's own, lit from above; this leaves its waves out.
      const float intensity = light != nullptr ? std::max(light->intensity, 0.0f) : 0.0f;
      const glm::vec3 lightColor = light != nullptr ? Rgb(light->color) * intensity * DIFFUSE_GAIN : glm::vec3(0.0f);
      const float ambientScale = AMBIENT_AT_DARK + (1.0f - AMBIENT_AT_DARK) * std::min(intensity, 1.0f);
      frame.throughWater = Rgb(surface.base) * (Rgb(settings.ambientColor) * ambientScale * 1.04f + lightColor * 0.5f);
    }

    // Opaque parts in their batches, then the water and the see-through parts, in one upload.
    std::vector<const std::vector<Instance>*> lists;
    for (const auto& list : visible) lists.push_back(&list);
    std::vector<Instance> waterInstances;
    for (const Water& w : water) waterInstances.push_back(w.instance);
    std::sort(seeThrough.begin(), seeThrough.end(),
              [](const SeeThrough& a, const SeeThrough& b) { return a.depth > b.depth; });
    std::vector<Instance> seeThroughInstances;
    for (const SeeThrough& s : seeThrough) seeThroughInstances.push_back(s.instance);
    lists.push_back(&waterInstances);
    lists.push_back(&seeThroughInstances);
    const auto offsets = Upload(lists);

    const int samples = std::min(quality.msaaSamples, maxSamples);
    const bool layered = samples > 1 && !defaultIsMultisampled && EnsureMsaa(viewport, samples);
    if (defaultIsMultisampled && epoxy_is_desktop_gl()) {
      // A window that multisamples already: the level only says whether to use it.
      if (quality.msaaSamples > 1) {
        glEnable(GL_MULTISAMPLE);
      } else {
        glDisable(GL_MULTISAMPLE);
      }
    }
    stats.msaaSamples =
        layered ? samples : (defaultIsMultisampled && quality.msaaSamples > 1 ? quality.msaaSamples : 0);
    glViewport(0, 0, viewport.x, viewport.y);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);

    if (layered) {
      // The background straight into the window, single-sampled; then the layer, resolved and laid over,
      // all of it only within the rectangle that the parts and effects can reach.
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      glClear(GL_DEPTH_BUFFER_BIT);
      DrawBackground(frame, offsets);
      const glm::ivec2 from = glm::clamp(glm::ivec2(glm::floor(glm::vec2(layerRect))) - 2, glm::ivec2(0), viewport);
      const glm::ivec2 to =
          glm::clamp(glm::ivec2(glm::ceil(glm::vec2(layerRect.z, layerRect.w))) + 2, glm::ivec2(0), viewport);
      const glm::ivec2 size = to - from;
      stats.layerPixels = std::max(size.x, 0) * std::max(size.y, 0);
      if (size.x > 0 && size.y > 0) {
        glBindFramebuffer(GL_FRAMEBUFFER, msaaFramebuffer);
        glEnable(GL_SCISSOR_TEST);
        glScissor(from.x, from.y, size.x, size.y);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        DrawParts(frame, offsets);
        DrawSeeThrough(frame, offsets);
        DrawParticlesAndTrails(frame);
        glDisable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFramebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, layerFramebuffer);
        glBlitFramebuffer(from.x, from.y, to.x, to.y, from.x, from.y, to.x, to.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glEnable(GL_SCISSOR_TEST);
        compositeShader->Use();
        compositeShader->Set("uLayer", 1);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, layerTexture);
        glActiveTexture(GL_TEXTURE0);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        // The layer is premultiplied; the window's alpha stays opaque, so what is read back is what is seen.
        glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        glBindVertexArray(emptyVertexArray);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++stats.drawCalls;
        glDisable(GL_SCISSOR_TEST);
      }
    } else {
      // Everything straight into the window: the parts first, so the background is shaded only where it
      // shows. Water and sky together cover every pixel the parts leave, so no colour clear is needed.
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      glClear(GL_DEPTH_BUFFER_BIT);
      DrawParts(frame, offsets);
      DrawBackground(frame, offsets);
      DrawSeeThrough(frame, offsets);
      DrawParticlesAndTrails(frame);
    }

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindVertexArray(0);
    glUseProgram(0);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glDepthMask(GL_TRUE);
  }
};

// ---------------------------------------------------------------------------------------------------------

SceneRenderer::SceneRenderer() : impl_(std::make_unique<Impl>()) {}

SceneRenderer::~SceneRenderer() = default;

std::unique_ptr<SceneRenderer> SceneRenderer::Create(std::string& error) {
  std::unique_ptr<SceneRenderer> renderer(new SceneRenderer());
  Impl& impl = *renderer->impl_;
  for (std::size_t v = 0; v < N_VARIANTS; ++v) {
    const std::string defines = VARIANT_DEFINES[v];
    const std::string vertexCommon = defines + INSTANCE_INPUTS + VERTEX_LIGHTING;
    // Parts may lie under the water and are tinted there; the water itself never is.
    const std::string partDefines = "#define UNDERWATER\n#define SHADOW_TAPS 4\n";
    impl.partShaders[v] =
        Shader::Create(std::string("part") + VARIANT_NAMES[v], partDefines + vertexCommon + PART_VERTEX,
                       partDefines + defines + LIT_FRAGMENT, error);
    if (!impl.partShaders[v]) return nullptr;
    impl.waterShaders[v] = Shader::Create(std::string("water") + VARIANT_NAMES[v], vertexCommon + WATER_VERTEX,
                                          "#define SHADOW_TAPS 2\n" + defines + LIT_FRAGMENT, error);
    if (!impl.waterShaders[v]) return nullptr;
  }
  impl.shadowShader = Shader::Create("shadow", SHADOW_VERTEX, SHADOW_FRAGMENT, error);
  if (!impl.shadowShader) return nullptr;
  const std::string skyGrid =
      "#define SKY_COLUMNS " + std::to_string(SKY_COLUMNS) + "\n#define SKY_ROWS " + std::to_string(SKY_ROWS) + "\n";
  impl.skyShader = Shader::Create("sky", skyGrid + SKY_VERTEX, SKY_FRAGMENT, error);
  if (!impl.skyShader) return nullptr;
  impl.particleShader = Shader::Create("particle", PARTICLE_VERTEX, PARTICLE_FRAGMENT, error);
  if (!impl.particleShader) return nullptr;
  impl.compositeShader = Shader::Create("composite", COMPOSITE_VERTEX, COMPOSITE_FRAGMENT, error);
  if (!impl.compositeShader) return nullptr;

  glGenBuffers(1, &impl.instanceBuffer);
  const auto enableInstances = [&impl](const GpuMesh& mesh) {
    mesh.Bind();
    glBindBuffer(GL_ARRAY_BUFFER, impl.instanceBuffer);
    for (GLuint location = MODEL_LOCATION; location <= PARAMS_LOCATION; ++location) {
      glEnableVertexAttribArray(location);
      glVertexAttribDivisor(location, 1);
    }
  };
  for (int p = 0; p < N_PRIMITIVES; ++p) {
    for (const auto detail : {PrimitiveMeshes::Detail::HIGH, PrimitiveMeshes::Detail::LOW}) {
      impl.meshes.push_back(std::make_unique<GpuMesh>(PrimitiveMeshes::Build(static_cast<Primitive>(p), detail)));
      enableInstances(*impl.meshes.back());
    }
  }
  impl.waterGrid = std::make_unique<GpuMesh>(PrimitiveMeshes::SurfaceGrid());
  enableInstances(*impl.waterGrid);

  glGenVertexArrays(1, &impl.emptyVertexArray);
  glGenVertexArrays(1, &impl.particleVertexArray);
  glGenBuffers(1, &impl.particleBuffer);
  glBindVertexArray(impl.particleVertexArray);
  glBindBuffer(GL_ARRAY_BUFFER, impl.particleBuffer);
  constexpr auto stride = static_cast<GLsizei>(sizeof(ParticleVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(ParticleVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(ParticleVertex, corner)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(ParticleVertex, color)));
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);

  glGetIntegerv(GL_MAX_SAMPLES, &impl.maxSamples);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  GLint sampleBuffers = 0;
  glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
  impl.defaultIsMultisampled = sampleBuffers > 0;

  if (const GLenum status = glGetError(); status != GL_NO_ERROR) {
    error = "GL error " + std::to_string(status) + " while setting up the scene renderer";
    return nullptr;
  }
  return renderer;
}

void SceneRenderer::Render(Scene& scene, const Camera& camera, glm::ivec2 viewportPixels) {
  impl_->Render(scene, camera, viewportPixels);
}

const SceneRenderer::FrameStats& SceneRenderer::lastFrame() const { return impl_->stats; }

}  // namespace isle
