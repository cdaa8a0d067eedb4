#include "platform/gl/SceneRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>
#include <cstdlib>
#include <string>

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
constexpr int MAX_BLOBS = 4;

/// The lit shaders come in one build per way of shadowing.
enum Variant { PLAIN, SHADOW_MAPPED, ONE_BLOB, FOUR_BLOBS, N_VARIANTS };
constexpr const char* VARIANT_DEFINES[N_VARIANTS] = {
    "#define N_BLOBS 0\n", "#define N_BLOBS 0\n#define SHADOW_MAP\n", "#define N_BLOBS 1\n", "#define N_BLOBS 4\n"};
constexpr const char* VARIANT_NAMES[N_VARIANTS] = {"", " (shadow map)", " (1 blob)", " (4 blobs)"};

// Lighting calibration: the sun at intensity 1 lifts a face turned to it to about its full colour over the
// ambient light, and faces turned away keep the ambient light's shape (brighter toward the sky).
constexpr float DIFFUSE_GAIN = 0.85f;
/// Ambient light dims with the main light, as a night sky gives less light than a day sky.
constexpr float AMBIENT_AT_DARK = 0.6f;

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

struct Particle {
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

// ---------------------------------------------------------------------------------------------------------
// Shaders. Written once for GLSL 3.30 core and GLSL ES 3.00: no features outside the common part.

// Lighting is worked out per vertex: the meshes are low-poly with near-flat facets, so per-pixel lighting
// would look the same and cost several times more on a phone (or a software rasteriser). Pixels only add
// what varies within a face: the shadow map, blob spots and the water's fade.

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
uniform vec3 uCameraPos;
uniform vec3 uFogParams;  // start, 1 / (end - start), 1 when fog is on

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
)";

// The shadow map and the blob spots are compiled in or out (SHADOW_MAP, N_BLOBS) rather than switched by
// uniforms: shader cores run both sides of a branch for mixed pixels, and a software rasteriser always does.
constexpr const char* FRAGMENT_SHADOWS = R"(
uniform float uShadowStrength;
uniform vec3 uFogColor;

#ifdef SHADOW_MAP
uniform sampler2DShadow uShadowMap;
uniform vec2 uShadowTap;
float ShadowMapVisibility(vec3 c) {
  // Four filtered taps on a rotated grid: each is itself a 2x2 comparison, so edges come out soft.
  float sum = texture(uShadowMap, vec3(c.xy + vec2(-0.94, -0.34) * uShadowTap, c.z));
  sum += texture(uShadowMap, vec3(c.xy + vec2(0.34, -0.94) * uShadowTap, c.z));
  sum += texture(uShadowMap, vec3(c.xy + vec2(0.94, 0.34) * uShadowTap, c.z));
  sum += texture(uShadowMap, vec3(c.xy + vec2(-0.34, 0.94) * uShadowTap, c.z));
  // Outside the map nothing casts: lit. (GLES has no border colour to say so.)
  vec3 inside = step(vec3(0.0), c) * step(c, vec3(1.0));
  return mix(1.0, sum * 0.25, inside.x * inside.y * inside.z);
}
#endif

#if N_BLOBS > 0
uniform vec4 uBlobs[N_BLOBS];      // centre, radius
uniform vec4 uBlobShape[N_BLOBS];  // opacity, reach below the object
float BlobDarkness(vec3 p, float up) {
  float dark = 0.0;
  for (int i = 0; i < N_BLOBS; ++i) {
    vec3 d = uBlobs[i].xyz - p;
    float spot = 1.0 - smoothstep(0.35, 1.0, length(d.xz) / uBlobs[i].w);
    float fade = clamp(1.0 - d.y / uBlobShape[i].y, 0.0, 1.0) * step(0.0, d.y);
    dark = max(dark, uBlobShape[i].x * spot * fade);
  }
  // Only faces that look up catch a spot cast from straight above.
  return dark * smoothstep(0.2, 0.7, up);
}
#endif
)";

constexpr const char* PART_VERTEX_MAIN = R"(
#if N_BLOBS > 0
out vec3 vWorld;
#endif
#ifdef SHADOW_MAP
out vec3 vShadowCoord;
#endif
out vec3 vAmbient;
out vec3 vDirect;
out vec4 vTerms;  // facing the light, fog, how much the face looks up, receive flags
out float vAlpha;

void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vec4 world = model * vec4(aBase + aRound * iParams.xyz, 1.0);
  vec3 n = normalize(mat3(iNormal0, iNormal1, iNormal2) * aNormal);
  float ndl = dot(n, uToLight);
#if N_BLOBS > 0
  vWorld = world.xyz;
#endif
#ifdef SHADOW_MAP
  // Pushing the lookup out along the normal keeps lit faces from shadowing themselves.
  vShadowCoord = (uShadowMatrix * vec4(world.xyz + n * uShadowNormalOffset, 1.0)).xyz;
#endif
  vAmbient = iColor.rgb * Ambient(n.y);
  vDirect = iColor.rgb * uLightColor * Wrap(ndl);
  vTerms = vec4(Facing(ndl), FogAmount(world.xyz), n.y, iParams.w);
  vAlpha = iColor.a;
  gl_Position = uViewProj * world;
}
)";

constexpr const char* PART_FRAGMENT_MAIN = R"(
#if N_BLOBS > 0
in vec3 vWorld;
#endif
#ifdef SHADOW_MAP
in vec3 vShadowCoord;
#endif
in vec3 vAmbient;
in vec3 vDirect;
in vec4 vTerms;
in float vAlpha;
layout(location = 0) out vec4 fragColor;

void main() {
  float visibility = vTerms.x;
#ifdef SHADOW_MAP
  float receives = step(1.0, mod(vTerms.w + 0.25, 2.0));
  visibility = min(visibility, mix(1.0, ShadowMapVisibility(vShadowCoord), receives));
#endif
  vec3 c = vAmbient + vDirect * (1.0 - uShadowStrength * (1.0 - visibility));
#if N_BLOBS > 0
  c *= 1.0 - BlobDarkness(vWorld, vTerms.z) * step(1.5, vTerms.w);
#endif
  fragColor = vec4(mix(c, uFogColor, vTerms.y), vAlpha);
}
)";

constexpr const char* WATER_VERTEX_MAIN = R"(
uniform vec4 uWaterColor;
uniform vec4 uSpecularColor;
uniform float uTime;
uniform float uLightIntensity;

#if N_BLOBS > 0
out vec3 vWorld;
#endif
#ifdef SHADOW_MAP
out vec3 vShadowCoord;
#endif
out vec3 vAmbient;
out vec3 vDirect;
out vec3 vSheen;
out vec3 vTerms;  // fog, alpha, receive flags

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
  float ndl = dot(n, uToLight);

  float highlight = pow(max(dot(n, normalize(uToLight + toEye)), 0.0), 24.0);
  float sheen = pow(1.0 - max(dot(n, toEye), 0.0), 4.0);
  vAmbient = uWaterColor.rgb * Ambient(1.0);
  // Water takes less diffuse light than solid ground: it looks deep, not painted.
  vDirect = uWaterColor.rgb * uLightColor * Wrap(ndl) * 0.6 + uSpecularColor.rgb * highlight * uLightIntensity * 0.9;
  vSheen = uSpecularColor.rgb * sheen * 0.45;
  float alpha = clamp(uWaterColor.a + sheen * 0.25, 0.0, 1.0);
  // The surface ends somewhere: melt it into the fog well before its edge, whatever the fog distances.
  float edge = smoothstep(0.28, 0.45, max(abs(aBase.x), abs(aBase.z))) * uFogParams.z;
  vTerms = vec3(max(FogAmount(world.xyz), edge), alpha, iParams.w);
#if N_BLOBS > 0
  vWorld = world.xyz;
#endif
#ifdef SHADOW_MAP
  vShadowCoord = (uShadowMatrix * vec4(world.xyz + vec3(0.0, uShadowNormalOffset, 0.0), 1.0)).xyz;
#endif
  gl_Position = uViewProj * world;
}
)";

constexpr const char* WATER_FRAGMENT_MAIN = R"(
#if N_BLOBS > 0
in vec3 vWorld;
#endif
#ifdef SHADOW_MAP
in vec3 vShadowCoord;
#endif
in vec3 vAmbient;
in vec3 vDirect;
in vec3 vSheen;
in vec3 vTerms;
layout(location = 0) out vec4 fragColor;

void main() {
  float visibility = 1.0;
#ifdef SHADOW_MAP
  visibility = mix(1.0, ShadowMapVisibility(vShadowCoord), step(1.0, mod(vTerms.z + 0.25, 2.0)));
#endif
  vec3 c = vAmbient + vDirect * (1.0 - uShadowStrength * (1.0 - visibility)) + vSheen;
#if N_BLOBS > 0
  c *= 1.0 - BlobDarkness(vWorld, 1.0) * step(1.5, vTerms.z);
#endif
  fragColor = vec4(mix(c, uFogColor, vTerms.x), mix(vTerms.y, 1.0, vTerms.x));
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

constexpr const char* SKY_VERTEX = R"(
uniform mat4 uInvViewProjRotation;  // clip space to directions, the camera's position left out
out vec3 vRay;
void main() {
  // One triangle that covers the screen. The ray through a pixel is affine in screen space, so it can be
  // worked out at the corners and interpolated.
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vec4 far = uInvViewProjRotation * vec4(p, 1.0, 1.0);
  vRay = far.xyz / far.w;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

constexpr const char* SKY_FRAGMENT = R"(
in vec3 vRay;
layout(location = 0) out vec4 fragColor;
uniform vec3 uHorizon;
uniform vec3 uTint;
uniform vec3 uZenith;
uniform vec3 uDeep;
void main() {
  float e = normalize(vRay).y;
  // The horizon is the fog's colour, so the water melts into it; above it the tint takes over quickly and
  // leans toward the camera's background colour high up. Below it is the deep seen through the water.
  vec3 c = e >= 0.0 ? mix(mix(uHorizon, uTint, smoothstep(0.0, 0.22, e)), uZenith, smoothstep(0.22, 0.9, e))
                    : mix(uHorizon, uDeep, smoothstep(0.0, -0.25, e));
  fragColor = vec4(c, 1.0);
}
)";

constexpr const char* PARTICLE_VERTEX = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aCorner;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vCorner;
out vec4 vColor;
out vec3 vWorld;
void main() {
  vCorner = aCorner;
  vColor = aColor;
  vWorld = aPosition;
  gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

constexpr const char* PARTICLE_FRAGMENT = R"(
in vec2 vCorner;
in vec4 vColor;
in vec3 vWorld;
layout(location = 0) out vec4 fragColor;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform vec3 uFogParams;
uniform float uBrightness;
void main() {
  float r = length(vCorner);
  float a = vColor.a * (1.0 - smoothstep(0.45, 1.0, r));
  float fog = clamp((length(vWorld - uCameraPos) - uFogParams.x) * uFogParams.y, 0.0, 1.0) * uFogParams.z;
  vec3 c = mix(vColor.rgb * uBrightness, uFogColor, fog);
  // Premultiplied: an alpha of 0 in a colour would add light, which no effect uses yet.
  fragColor = vec4(c * a, a);
}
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

glm::vec3 Rgb(const Color& c) { return {c.r, c.g, c.b}; }

}  // namespace

// ---------------------------------------------------------------------------------------------------------

struct SceneRenderer::Impl {
  std::array<std::unique_ptr<Shader>, N_VARIANTS> partShaders;
  std::array<std::unique_ptr<Shader>, N_VARIANTS> waterShaders;
  std::unique_ptr<Shader> shadowShader;
  std::unique_ptr<Shader> skyShader;
  std::unique_ptr<Shader> particleShader;
  std::vector<std::unique_ptr<GpuMesh>> meshes;  // by Primitive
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

  // The multisampled target, made at the viewport's size and the quality level's samples.
  GLuint msaaFramebuffer = 0;
  GLuint msaaColor = 0;
  GLuint msaaDepth = 0;
  glm::ivec2 msaaSize{0};
  int msaaSamples = 0;
  int maxSamples = 0;
  bool defaultIsMultisampled = false;

  // Per-frame collections, kept to reuse their memory.
  std::array<std::vector<Instance>, N_PRIMITIVES> visible;
  std::array<std::vector<Instance>, N_PRIMITIVES> casters;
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
  std::vector<Particle> particleVertices;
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

  void DestroyShadowMap() {
    glDeleteFramebuffers(1, &shadowFramebuffer);
    glDeleteTextures(1, &shadowTexture);
    shadowFramebuffer = 0;
    shadowTexture = 0;
    shadowSize = 0;
  }

  void DestroyMsaa() {
    glDeleteFramebuffers(1, &msaaFramebuffer);
    glDeleteRenderbuffers(1, &msaaColor);
    glDeleteRenderbuffers(1, &msaaDepth);
    msaaFramebuffer = msaaColor = msaaDepth = 0;
    msaaSize = glm::ivec2(0);
    msaaSamples = 0;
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

  bool EnsureMsaa(glm::ivec2 size, int samples) {
    if (size == msaaSize && samples == msaaSamples && msaaFramebuffer != 0) return true;
    DestroyMsaa();
    glGenRenderbuffers(1, &msaaColor);
    glBindRenderbuffer(GL_RENDERBUFFER, msaaColor);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, size.x, size.y);
    glGenRenderbuffers(1, &msaaDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, msaaDepth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, size.x, size.y);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &msaaFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, msaaFramebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, msaaDepth);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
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
  }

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
    const glm::mat3 linear(toWorld);
    if (std::abs(glm::determinant(linear)) < 1e-12f) return;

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
    if (blobs.size() >= MAX_BLOBS || blob.opacity <= 0.0f || blob.size <= 0.0f) return;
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

    if (mesh.castShadows && InShadowArea(centre, radius)) {
      casters[index].push_back(instance);
      casterBounds.Encapsulate(Bounds::FromCenterSize(centre, glm::vec3(2.0f * radius)));
    }
    if (!view.Intersects(centre, radius)) return;

    if (const auto base = material.colors().find("_BaseColor"); base != material.colors().end()) {
      water.push_back({mesh.primitive, instance, base->second, material.GetColor("_SpecularColor", Color::Black())});
    } else if (color.a < 0.999f) {
      const float depth = -(viewMatrix * glm::vec4(centre, 1.0f)).z;
      seeThrough.push_back({mesh.primitive, instance, depth});
    } else {
      visible[index].push_back(instance);
    }
  }

  static bool InShadowArea(const glm::vec3& centre, float radius) {
    return radius < SHADOW_AREA_HALF_WIDTH && std::abs(centre.x) < SHADOW_AREA_HALF_WIDTH &&
           std::abs(centre.z) < SHADOW_AREA_HALF_WIDTH && centre.y > SHADOW_AREA_BOTTOM && centre.y < SHADOW_AREA_TOP;
  }

  // --- drawing ----------------------------------------------------------------------------------------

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
    if (bytes > instanceCapacity) {
      instanceCapacity = std::max(bytes, instanceCapacity * 2);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity), nullptr, GL_STREAM_DRAW);
    } else {
      // Orphan last frame's storage, so the driver need not wait for draws still reading it.
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity), nullptr, GL_STREAM_DRAW);
    }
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

  void DrawBatch(Primitive primitive, std::size_t offset, std::size_t count) {
    DrawBatch(*meshes[static_cast<std::size_t>(primitive)], offset, count);
  }

  void DrawBatch(const GpuMesh& mesh, std::size_t offset, std::size_t count) {
    if (count == 0) return;
    mesh.Bind();
    PointInstances(offset);
    mesh.DrawInstanced(static_cast<int>(count));
    ++stats.drawCalls;
  }

  /// The build of a lit shader for this frame's shadows, with its light and fog uniforms set, in use.
  Shader& UseLit(std::array<std::unique_ptr<Shader>, N_VARIANTS>& builds, const RenderSettings& settings,
                 const glm::vec3& cameraPos, const glm::mat4& viewProj, const glm::mat4& shadowMatrix,
                 bool shadowMapOn, float normalOffset, float tap) {
    const int nBlobs = shadowMapOn ? 0 : static_cast<int>(blobs.size());
    const Variant variant = shadowMapOn ? SHADOW_MAPPED : nBlobs == 0 ? PLAIN : nBlobs == 1 ? ONE_BLOB : FOUR_BLOBS;
    Shader& shader = *builds[variant];
    shader.Use();
    shader.Set("uViewProj", viewProj);
    shader.Set("uShadowMatrix", shadowMatrix);
    shader.Set("uShadowNormalOffset", shadowMapOn ? normalOffset : 0.0f);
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
    shader.Set("uShadowStrength", strength);
    shader.Set("uAmbient", Rgb(settings.ambientColor) * ambientScale);
    shader.Set("uCameraPos", cameraPos);
    SetFog(shader, settings);
    if (variant == SHADOW_MAPPED) {
      shader.Set("uShadowMap", 0);
      shader.Set("uShadowTap", glm::vec2(tap));
    }
    if (nBlobs > 0) {
      // Unused places keep opacity 0 and mark nothing.
      std::array<glm::vec4, MAX_BLOBS> centres{};
      std::array<glm::vec4, MAX_BLOBS> shapes{};
      for (std::size_t i = 0; i < MAX_BLOBS; ++i) {
        centres[i] = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
        shapes[i] = glm::vec4(0.0f, 1.0f, 0.0f, 0.0f);
      }
      for (std::size_t i = 0; i < static_cast<std::size_t>(nBlobs); ++i) {
        centres[i] = glm::vec4(blobs[i].centre, blobs[i].radius);
        shapes[i] = glm::vec4(blobs[i].opacity, blobs[i].maxDistance, 0.0f, 0.0f);
      }
      const int n = variant == ONE_BLOB ? 1 : MAX_BLOBS;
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

  void RenderShadowMap(const glm::mat4& lightViewProj) {
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
    glViewport(0, 0, shadowSize, shadowSize);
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
    for (int p = 0; p < N_PRIMITIVES; ++p) {
      const auto i = static_cast<std::size_t>(p);
      DrawBatch(static_cast<Primitive>(p), offsets[i], casters[i].size());
      stats.shadowCasters += static_cast<int>(casters[i].size());
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  }

  /// The sky's colours: the fog's at the horizon, the tint above, leaning toward the camera's background
  /// colour high up; below the horizon, the deep seen through the water.
  struct SkyColors {
    glm::vec3 horizon;
    glm::vec3 tint;
    glm::vec3 zenith;
    glm::vec3 deep;
  };
  static SkyColors SkyOf(const Camera& camera, const RenderSettings& settings) {
    const Color tint = settings.skyMaterial ? settings.skyMaterial->GetColor("_TintColor", settings.skyMaterial->color)
                                            : settings.fogColor;
    SkyColors sky;
    sky.tint = Rgb(tint);
    sky.horizon = settings.fogEnabled ? Rgb(settings.fogColor) : sky.tint;
    sky.zenith = glm::mix(sky.tint, Rgb(camera.backgroundColor), 0.5f);
    sky.deep = sky.horizon * 0.55f;
    return sky;
  }

  /// Drawn after everything solid and the water, behind them: only pixels nothing else has covered are
  /// shaded, which is about the top third of the screen in play.
  void DrawSky(const SkyColors& sky, const glm::mat4& projection, const glm::mat4& viewMatrix) {
    skyShader->Use();
    glm::mat4 rotationOnly = viewMatrix;
    rotationOnly[3] = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    skyShader->Set("uInvViewProjRotation", glm::inverse(projection * rotationOnly));
    skyShader->Set("uHorizon", sky.horizon);
    skyShader->Set("uTint", sky.tint);
    skyShader->Set("uZenith", sky.zenith);
    skyShader->Set("uDeep", sky.deep);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(emptyVertexArray);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
  }

  void DrawParticlesAndTrails(const RenderSettings& settings, const glm::mat4& viewProj, const glm::mat4& viewMatrix,
                              const glm::vec3& cameraPos) {
    particleVertices.clear();
    particleOrder.clear();
    const glm::mat3 cameraBasis = glm::transpose(glm::mat3(viewMatrix));
    const glm::vec3 right = cameraBasis[0];
    const glm::vec3 up = cameraBasis[1];

    // Each particle is a quad of 4 vertices; gather them, then draw far to near.
    std::vector<Particle> quads;
    const auto addQuad = [&](const glm::vec3& centre, const glm::vec3& axisX, const glm::vec3& axisY,
                             const glm::vec4& color) {
      const float depth = -(viewMatrix * glm::vec4(centre, 1.0f)).z;
      particleOrder.emplace_back(depth, quads.size());
      quads.push_back({centre - axisX - axisY, {-1.0f, -1.0f}, color});
      quads.push_back({centre + axisX - axisY, {1.0f, -1.0f}, color});
      quads.push_back({centre + axisX + axisY, {1.0f, 1.0f}, color});
      quads.push_back({centre - axisX + axisY, {-1.0f, 1.0f}, color});
    };
    for (ParticleSystem* system : particleSystems) {
      const glm::mat4 toWorld = system->ParticleToWorld();
      const glm::mat3 linear(toWorld);
      const float stretch = system->settings.velocityStretch;
      for (const ParticleSystem::Particle& p : system->particles()) {
        const glm::vec3 at = glm::vec3(toWorld * glm::vec4(p.position, 1.0f));
        const float half = 0.5f * p.size;
        const glm::vec4 color = p.color.ToVec4();
        if (stretch > 0.0f) {
          // A streak as long as the way the particle travels in `stretch` seconds, ending at the particle.
          const glm::vec3 travel = linear * p.velocity * stretch;
          const float length = glm::length(travel);
          const glm::vec3 toEye = cameraPos - at;
          glm::vec3 side = glm::cross(travel, toEye);
          if (length < 1e-5f || glm::length(side) < 1e-6f) {
            addQuad(at, right * half, up * half, color);
            continue;
          }
          side = glm::normalize(side) * half;
          addQuad(at - travel * 0.5f, side, travel * 0.5f + travel * (half / length), color);
        } else {
          addQuad(at, right * half, up * half, color);
        }
      }
    }
    stats.particles = static_cast<int>(particleOrder.size());
    std::sort(particleOrder.begin(), particleOrder.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [depth, first] : particleOrder) {
      (void)depth;
      for (std::size_t k = 0; k < 4; ++k) particleVertices.push_back(quads[first + k]);
    }

    // Trails after the particles: ribbons turned to face the camera along their length.
    for (TrailRenderer* trail : trails) {
      const auto& points = trail->points();
      const std::size_t n = points.size();
      for (std::size_t i = 0; i + 1 < n; ++i) {
        const TrailRenderer::Point& a = points[i];
        const TrailRenderer::Point& b = points[i + 1];
        const glm::vec3 along = b.position - a.position;
        if (glm::length(along) < 1e-5f) continue;
        const auto sideAt = [&](const TrailRenderer::Point& p) {
          glm::vec3 side = glm::cross(along, cameraPos - p.position);
          return glm::length(side) > 1e-6f ? glm::normalize(side) * (0.5f * trail->WidthAt(p)) : glm::vec3(0.0f);
        };
        const glm::vec3 sa = sideAt(a);
        const glm::vec3 sb = sideAt(b);
        const glm::vec4 ca = trail->ColorAt(a).ToVec4();
        const glm::vec4 cb = trail->ColorAt(b).ToVec4();
        particleVertices.push_back({a.position - sa, {0.0f, -1.0f}, ca});
        particleVertices.push_back({b.position - sb, {0.0f, -1.0f}, cb});
        particleVertices.push_back({b.position + sb, {0.0f, 1.0f}, cb});
        particleVertices.push_back({a.position + sa, {0.0f, 1.0f}, ca});
      }
      stats.trailPoints += static_cast<int>(n);
    }
    if (particleVertices.empty()) return;

    // Quads as two triangles each, expanded here: GLES 3 has no quads and the counts are small.
    std::vector<Particle> triangles;
    triangles.reserve(particleVertices.size() / 4 * 6);
    for (std::size_t q = 0; q + 3 < particleVertices.size(); q += 4) {
      for (std::size_t k : {0u, 1u, 2u, 0u, 2u, 3u}) triangles.push_back(particleVertices[q + k]);
    }

    glBindVertexArray(particleVertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, particleBuffer);
    const std::size_t bytes = triangles.size() * sizeof(Particle);
    if (bytes > particleCapacity) particleCapacity = std::max(bytes, particleCapacity * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particleCapacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), triangles.data());

    float brightness = 1.0f;
    if (light != nullptr) brightness = std::clamp(0.45f + 0.55f * light->intensity, 0.35f, 1.0f);
    particleShader->Use();
    particleShader->Set("uViewProj", viewProj);
    particleShader->Set("uCameraPos", cameraPos);
    particleShader->Set("uBrightness", brightness);
    SetFog(*particleShader, settings);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(triangles.size()));
    ++stats.drawCalls;
  }

  void Render(Scene& scene, const Camera& camera, glm::ivec2 viewport) {
    stats = FrameStats();
    if (viewport.x <= 0 || viewport.y <= 0) return;
    RenderSettings& settings = scene.runtime().Shared<RenderSettings>();
    const RenderSettings::Quality quality = settings.quality();

    const float aspect = static_cast<float>(viewport.x) / static_cast<float>(viewport.y);
    const glm::mat4 viewMatrix = camera.ViewMatrix();
    const glm::mat4 projection = camera.ProjectionMatrix(aspect);
    const glm::mat4 viewProj = projection * viewMatrix;
    const glm::vec3 cameraPos = camera.sceneObject().position();
    Collect(scene, Frustum(viewProj), viewMatrix);
    const char* skipEnv = std::getenv("ISLE_SKIP"); const std::string skip = skipEnv ? skipEnv : "";  // TEMP

    // Shadows: the map when the level has one and the light casts, blob spots otherwise.
    const bool wantShadowMap = skip.find('h') == std::string::npos && quality.shadows && quality.shadowMapSize > 0 && light != nullptr &&
                               light->shadows != LightShadows::NONE && light->shadowStrength > 0.0f &&
                               light->intensity > 0.0f;
    bool shadowMapOn = false;
    glm::mat4 shadowMatrix(1.0f);
    float texelWorld = 0.0f;
    if (wantShadowMap && !casterBounds.empty() && EnsureShadowMap(quality.shadowMapSize)) {
      const glm::mat4 lightViewProj = FitShadow(glm::normalize(light->direction()), texelWorld);
      RenderShadowMap(lightViewProj);
      const glm::mat4 toTexture = glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)) * glm::scale(glm::mat4(1.0f), glm::vec3(0.5f));
      shadowMatrix = toTexture * lightViewProj;
      shadowMapOn = skip.find('x') == std::string::npos;
    }
    stats.shadowMap = shadowMapOn;
    stats.blobShadows = shadowMapOn ? 0 : static_cast<int>(blobs.size());

    // The target: our own multisampled buffer when the level asks for samples and the window's has none.
    int samples = std::min(quality.msaaSamples, maxSamples);
    bool useMsaa = skip.find('m') == std::string::npos && samples > 1 && !defaultIsMultisampled && EnsureMsaa(viewport, samples);
    glBindFramebuffer(GL_FRAMEBUFFER, useMsaa ? msaaFramebuffer : 0);
    if (defaultIsMultisampled && epoxy_is_desktop_gl()) {
      if (quality.msaaSamples > 1) {
        glEnable(GL_MULTISAMPLE);
      } else {
        glDisable(GL_MULTISAMPLE);
      }
    }
    stats.msaaSamples = useMsaa ? samples : (defaultIsMultisampled && quality.msaaSamples > 1 ? quality.msaaSamples : 0);
    glViewport(0, 0, viewport.x, viewport.y);
    glDepthMask(GL_TRUE);
    // Cleared to what lies under the water, which shows through it; the sky fills the rest at the end.
    const SkyColors sky = SkyOf(camera, settings);
    glClearColor(sky.deep.r, sky.deep.g, sky.deep.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_BLEND);

    if (shadowMapOn) {
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, shadowTexture);
    }
    const float spread = light != nullptr && light->shadows == LightShadows::SOFT ? PCF_SPREAD_SOFT : PCF_SPREAD_HARD;
    const float tap = shadowMapOn ? spread / static_cast<float>(shadowSize) : 0.0f;
    const float normalOffset = texelWorld * 1.5f;

    // Opaque parts, one instanced draw per primitive, then the water and the other see-through parts.
    std::vector<const std::vector<Instance>*> lists;
    for (const auto& list : visible) lists.push_back(&list);
    std::vector<Instance> waterInstances;
    for (const Water& w : water) waterInstances.push_back(w.instance);
    std::sort(seeThrough.begin(), seeThrough.end(), [](const SeeThrough& a, const SeeThrough& b) { return a.depth > b.depth; });
    std::vector<Instance> seeThroughInstances;
    for (const SeeThrough& s : seeThrough) seeThroughInstances.push_back(s.instance);
    lists.push_back(&waterInstances);
    lists.push_back(&seeThroughInstances);
    const auto offsets = Upload(lists);

    UseLit(partShaders, settings, cameraPos, viewProj, shadowMatrix, shadowMapOn, normalOffset, tap);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // The camera's view mirrors z (its frame has x to the right of a +z view), which turns every triangle's
    // winding on screen: meshes are counter-clockwise from outside, so front faces arrive clockwise.
    glFrontFace(glm::determinant(glm::mat3(viewMatrix)) < 0.0f ? GL_CW : GL_CCW);
    for (int p = 0; p < N_PRIMITIVES; ++p) {
      const auto i = static_cast<std::size_t>(p);
      if (skip.find('o') == std::string::npos) DrawBatch(static_cast<Primitive>(p), offsets[i], visible[i].size());
      stats.parts += static_cast<int>(visible[i].size());
    }

    if (skip.find('w') != std::string::npos) water.clear();
    if (!water.empty()) {
      Shader& waterShader = UseLit(waterShaders, settings, cameraPos, viewProj, shadowMatrix, shadowMapOn, normalOffset, tap);
      waterShader.Set("uTime", scene.runtime().clock().realtimeSinceStartup());
      waterShader.Set("uLightIntensity", light != nullptr ? std::max(light->intensity, 0.0f) : 0.0f);
      glEnable(GL_BLEND);
      // The alpha channel stays opaque, so what is read back is what is seen.
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
      if (skip.find('n') != std::string::npos) glDisable(GL_BLEND);
      if (skip.find('d') != std::string::npos) glDisable(GL_DEPTH_TEST);
      // The water writes depth: rain and splashes under the surface stay hidden under it.
      for (std::size_t i = 0; i < water.size(); ++i) {
        waterShader.Set("uWaterColor", water[i].base.ToVec4());
        waterShader.Set("uSpecularColor", water[i].specular.ToVec4());
        // A box of water shows its top only (its sides lie in the fog), drawn with the finer grid.
        const GpuMesh& mesh = (std::getenv("ISLE_SKIP") == nullptr || std::string(std::getenv("ISLE_SKIP")).find('g') == std::string::npos) && water[i].primitive == Primitive::BOX ? *waterGrid
                                                                    : *meshes[static_cast<std::size_t>(water[i].primitive)];
        DrawBatch(mesh, offsets[N_PRIMITIVES] + i * sizeof(Instance), 1);
        ++stats.parts;
      }
    }
    if (skip.find('s') == std::string::npos) DrawSky(sky, projection, viewMatrix);

    if (!seeThrough.empty()) {
      UseLit(partShaders, settings, cameraPos, viewProj, shadowMatrix, shadowMapOn, normalOffset, tap);
      glEnable(GL_BLEND);
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
      glDepthMask(GL_FALSE);
      for (std::size_t i = 0; i < seeThrough.size(); ++i) {
        DrawBatch(seeThrough[i].primitive, offsets[N_PRIMITIVES + 1] + i * sizeof(Instance), 1);
        ++stats.parts;
      }
    }

    DrawParticlesAndTrails(settings, viewProj, viewMatrix, cameraPos);

    if (useMsaa) {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFramebuffer);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
      glBlitFramebuffer(0, 0, viewport.x, viewport.y, 0, 0, viewport.x, viewport.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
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
  const std::string vertexCommon = std::string(INSTANCE_INPUTS) + VERTEX_LIGHTING;
  for (int v = 0; v < N_VARIANTS; ++v) {
    const std::string defines = VARIANT_DEFINES[v];
    impl.partShaders[static_cast<std::size_t>(v)] =
        Shader::Create(std::string("part") + VARIANT_NAMES[v], defines + vertexCommon + PART_VERTEX_MAIN,
                       defines + FRAGMENT_SHADOWS + PART_FRAGMENT_MAIN, error);
    if (!impl.partShaders[static_cast<std::size_t>(v)]) return nullptr;
    impl.waterShaders[static_cast<std::size_t>(v)] =
        Shader::Create(std::string("water") + VARIANT_NAMES[v], defines + vertexCommon + WATER_VERTEX_MAIN,
                       defines + FRAGMENT_SHADOWS + WATER_FRAGMENT_MAIN, error);
    if (!impl.waterShaders[static_cast<std::size_t>(v)]) return nullptr;
  }
  impl.shadowShader = Shader::Create("shadow", SHADOW_VERTEX, SHADOW_FRAGMENT, error);
  if (!impl.shadowShader) return nullptr;
  impl.skyShader = Shader::Create("sky", SKY_VERTEX, SKY_FRAGMENT, error);
  if (!impl.skyShader) return nullptr;
  impl.particleShader = Shader::Create("particle", PARTICLE_VERTEX, PARTICLE_FRAGMENT, error);
  if (!impl.particleShader) return nullptr;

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
    impl.meshes.push_back(std::make_unique<GpuMesh>(PrimitiveMeshes::Build(static_cast<Primitive>(p))));
    enableInstances(*impl.meshes.back());
  }
  impl.waterGrid = std::make_unique<GpuMesh>(PrimitiveMeshes::SurfaceGrid());
  enableInstances(*impl.waterGrid);
  glGenVertexArrays(1, &impl.emptyVertexArray);
  glGenVertexArrays(1, &impl.particleVertexArray);
  glGenBuffers(1, &impl.particleBuffer);
  glBindVertexArray(impl.particleVertexArray);
  glBindBuffer(GL_ARRAY_BUFFER, impl.particleBuffer);
  constexpr auto stride = static_cast<GLsizei>(sizeof(Particle));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(Particle, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(Particle, corner)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(Particle, color)));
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
