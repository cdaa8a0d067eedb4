#include "platform/gl/SceneRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <epoxy/gl.h>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat4x4.hpp>

#include "platform/gl/GpuMesh.h"
#include "platform/gl/MsaaLayer.h"
#include "platform/gl/SceneTarget.h"
#include "platform/gl/Shader.h"
#include "platform/gl/ShadowMap.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/PrimitiveMeshes.h"
#include "platform/render/RenderQueue.h"
#include "platform/render/RenderSettings.h"
#include "platform/scene/Runtime.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/web/BrowserPage.h"

namespace isle {

namespace {

using Instance = RenderQueue::Instance;
using EffectVertex = RenderQueue::EffectVertex;
constexpr std::size_t N_BATCHES = RenderQueue::N_BATCHES;
constexpr std::size_t MAX_BLOBS = RenderQueue::MAX_BLOBS;

/// The lit shaders come in one build per way of shadowing, each made the first time a frame needs it.
/// The shadow map comes with at most the offered object's spot, which marks where it would land.
enum class Variant : std::size_t { PLAIN, SHADOW_MAPPED, ONE_BLOB, MANY_BLOBS, SHADOW_MAPPED_BLOB };
constexpr std::size_t N_VARIANTS = 5;
static_assert(MAX_BLOBS == 6, "the many-spot build names its count");
constexpr const char* VARIANT_DEFINES[N_VARIANTS] = {"#define N_BLOBS 0\n", "#define N_BLOBS 0\n#define SHADOW_MAP\n",
                                                     "#define N_BLOBS 1\n", "#define N_BLOBS 6\n",
                                                     "#define N_BLOBS 1\n#define SHADOW_MAP\n"};
constexpr const char* VARIANT_NAMES[N_VARIANTS] = {"", " (shadow map)", " (1 blob)", " (6 blobs)",
                                                   " (shadow map, 1 blob)"};
/// Parts may lie under the water and are tinted there; the water itself never is. The water, where most
/// pixels are, takes two shadow-map taps.
constexpr const char* PART_DEFINES = "#define UNDERWATER\n#define SHADOW_TAPS 4\n";
constexpr const char* WATER_DEFINES = "#define SHADOW_TAPS 2\n";

// Lighting calibration: the sun at intensity 1 lifts a face turned to it to about its full colour over the
// ambient light, and faces turned away keep the ambient light's shape (brighter toward the sky).
constexpr float DIFFUSE_GAIN = 0.85f;
/// Ambient light dims with the main light, as a night sky gives less light than a day sky.
constexpr float AMBIENT_AT_DARK = 0.6f;
/// In dim light the parts are lifted by up to this much more than at full light (at intensity 0), so that a
/// night keeps its dark water and sky while every piece on it still reads.
constexpr float DIM_LIGHT_LIFT = 0.75f;
/// The light edge on faces seen side-on: its strength at full light, and how much it grows in the dark.
constexpr float RIM_AT_FULL_LIGHT = 0.16f;
constexpr float RIM_IN_THE_DARK = 0.24f;
/// What shows under the water's surface where nothing is: the water's own colour this much darker.
constexpr float DEEP_WATER = 0.6f;
/// PCF taps spread, in texels: HARD lights get a soft edge all the same, SOFT ones a wider one.
constexpr float PCF_SPREAD_HARD = 1.25f;
constexpr float PCF_SPREAD_SOFT = 2.5f;

// Instance attributes follow the mesh's own three.
constexpr GLuint MODEL_LOCATION = 3;   // 4 columns
constexpr GLuint NORMAL_LOCATION = 7;  // 3 columns
constexpr GLuint COLOR_LOCATION = 10;
constexpr GLuint PARAMS_LOCATION = 11;

/// Below this the picture turns to mush faster than the frame gets cheaper.
constexpr float MIN_RENDER_SCALE = 0.25f;

// The sky's grid (see sky.vert.glsl).
constexpr int SKY_COLUMNS = 4;
constexpr int SKY_ROWS = 24;

const void* Offset(std::size_t bytes) { return reinterpret_cast<const void*>(bytes); }

glm::vec3 Rgb(const Color& c) { return {c.r, c.g, c.b}; }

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
  std::string error;                                ///< the first shader that failed to build while drawing
  std::set<const std::unique_ptr<Shader>*> failed;  ///< the slots whose shader did not build

  std::vector<std::unique_ptr<GpuMesh>> meshes;  // by batch
  std::unique_ptr<GpuMesh> waterGrid;            // the top face of a box of water, finely divided
  GLuint instanceBuffer = 0;
  std::size_t instanceCapacity = 0;
  GLuint emptyVertexArray = 0;
  GLuint effectVertexArray = 0;
  GLuint effectBuffer = 0;
  std::size_t effectCapacity = 0;

  ShadowMap shadowMap;
  MsaaLayer msaa;
  SceneTarget target;
  // Preparing the programs ahead of the frames that need them: a small target drawn into with one lit
  // build forced, so that the driver makes its draw-time code for the build too, not only the program.
  SceneTarget warmTarget;
  std::optional<Variant> forcedVariant;
  bool cheapUntilPrepared = false;  ///< the look of quality 0 until the level's own programs are built
  bool essentialsReady = false;
  RenderSettings::Rasteriser rasteriser = RenderSettings::Rasteriser::GPU;
  std::string rasteriserReason;
  int maxSamples = 0;
  bool defaultIsMultisampled = false;

  RenderQueue queue;
  std::vector<RenderQueue::Blob> waterBlobs;
  std::vector<Instance> uploadScratch;
  FrameStats stats;

  ~Impl() {
    glDeleteBuffers(1, &instanceBuffer);
    glDeleteBuffers(1, &effectBuffer);
    glDeleteVertexArrays(1, &emptyVertexArray);
    glDeleteVertexArrays(1, &effectVertexArray);
  }

  /// Keeps why a program did not build, unless one failed before: the first is the one worth reading.
  void Keep(const std::string& why) {
    if (error.empty()) error = why;
  }
  /// Whether what a Result says can be used, keeping the reason when it failed.
  bool Usable(const Result<bool>& made) {
    if (!made) Keep(made.error());
    return made && *made;
  }
  /// Whether a step of preparing tried a program, one that did not build included.
  bool Prepared(const Result<bool>& step) {
    if (!step) Keep(step.error());
    return !step || *step;
  }

  /// The shader in `slot`, built on first use; nullptr (and the error kept) when it does not build.
  Shader* Build(std::unique_ptr<Shader>& slot, std::string_view name, std::string_view vertexFile,
                std::string_view fragmentFile, const std::string& defines) {
    if (slot || failed.contains(&slot)) return slot.get();
    auto built = Shader::FromFiles(name, vertexFile, fragmentFile, defines);
    if (built) {
      slot = std::move(*built);
    } else {
      // Tried once: its pass is left out, the others still draw.
      failed.insert(&slot);
      Keep(built.error());
    }
    return slot.get();
  }

  Shader* Lit(bool isWater, Variant variant) {
    const auto v = static_cast<std::size_t>(variant);
    if (isWater) {
      return Build(waterShaders[v], std::string("water") + VARIANT_NAMES[v], "water.vert.glsl", "lit.frag.glsl",
                   std::string(WATER_DEFINES) + VARIANT_DEFINES[v]);
    }
    return Build(partShaders[v], std::string("part") + VARIANT_NAMES[v], "part.vert.glsl", "lit.frag.glsl",
                 std::string(PART_DEFINES) + VARIANT_DEFINES[v]);
  }

  // --- instances --------------------------------------------------------------------------------------

  /// Uploads instance lists back to back; returns each list's first byte in the instance buffer.
  template <typename Lists>
  std::vector<std::size_t> Upload(const Lists& lists) {
    uploadScratch.clear();
    std::vector<std::size_t> offsets;
    offsets.reserve(lists.size());
    for (const std::vector<Instance>* list : lists) {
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
    constexpr auto STRIDE = static_cast<GLsizei>(sizeof(Instance));
    for (GLuint i = 0; i < 4; ++i) {
      glVertexAttribPointer(MODEL_LOCATION + i, 4, GL_FLOAT, GL_FALSE, STRIDE,
                            Offset(offset + offsetof(Instance, model) + i * sizeof(glm::vec4)));
    }
    for (GLuint i = 0; i < 3; ++i) {
      glVertexAttribPointer(NORMAL_LOCATION + i, 3, GL_FLOAT, GL_FALSE, STRIDE,
                            Offset(offset + offsetof(Instance, normal) + i * sizeof(glm::vec3)));
    }
    glVertexAttribPointer(COLOR_LOCATION, 4, GL_FLOAT, GL_FALSE, STRIDE, Offset(offset + offsetof(Instance, color)));
    glVertexAttribPointer(PARAMS_LOCATION, 4, GL_FLOAT, GL_FALSE, STRIDE, Offset(offset + offsetof(Instance, params)));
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

  // --- lit passes -------------------------------------------------------------------------------------

  /// The build of a lit shader for this frame's shadows, in use, with its light, fog and water uniforms set;
  /// nullptr when it does not build.
  /// The spots it marks are `blobs`.
  Shader* UseLit(bool isWater, const Frame& frame, const std::vector<RenderQueue::Blob>& blobs) {
    const std::size_t nBlobs = frame.shadowMapOn ? std::min<std::size_t>(blobs.size(), 1) : blobs.size();
    const Variant variant = forcedVariant       ? *forcedVariant
                            : frame.shadowMapOn ? (nBlobs > 0 ? Variant::SHADOW_MAPPED_BLOB : Variant::SHADOW_MAPPED)
                            : nBlobs == 0       ? Variant::PLAIN
                            : nBlobs == 1       ? Variant::ONE_BLOB
                                                : Variant::MANY_BLOBS;
    Shader* built = Lit(isWater, variant);
    if (built == nullptr) return nullptr;
    Shader& shader = *built;
    shader.Use();
    shader.Set("uViewProj", frame.viewProj);
    glm::vec3 toLight(0.0f, 1.0f, 0.0f);
    glm::vec3 lightColor(0.0f);
    float strength = 0.0f;
    float intensity = 0.0f;
    if (const Light* light = queue.light) {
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
    const float dim = 1.0f - std::min(intensity, 1.0f);
    shader.Set("uExposure", 1.0f + DIM_LIGHT_LIFT * dim * dim);
    shader.Set("uRimColor", glm::vec3(1.0f, 0.97f, 0.92f) * (RIM_AT_FULL_LIGHT + RIM_IN_THE_DARK * dim));
    shader.Set("uCameraPos", frame.cameraPos);
    SetFog(shader, *frame.settings);
    shader.Set("uWaterLevel", frame.waterLevel);
    shader.Set("uWaterAlpha", frame.waterAlpha);
    shader.Set("uThroughWater", frame.throughWater);
    if (variant == Variant::SHADOW_MAPPED || variant == Variant::SHADOW_MAPPED_BLOB) {
      // Bound here, at each use: making the other targets binds textures too.
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, shadowMap.texture());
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
        const RenderQueue::Blob& blob = blobs[i];
        centres[i] = glm::vec4(blob.centre, blob.radius);
        shapes[i] = glm::vec4(blob.opacity, blob.maxDistance, 0.0f, 0.0f);
      }
      const int n = variant == Variant::MANY_BLOBS ? static_cast<int>(MAX_BLOBS) : 1;
      shader.SetArray("uBlobs", centres.data(), n);
      shader.SetArray("uBlobShape", shapes.data(), n);
    }
    return &shader;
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

  /// Opaque parts, one instanced draw per batch.
  void DrawParts(const Frame& frame, const std::vector<std::size_t>& offsets) {
    if (UseLit(false, frame, queue.blobs) == nullptr) return;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    SetFrontFaces(frame);
    for (std::size_t i = 0; i < N_BATCHES; ++i) {
      DrawBatch(*meshes[i], offsets[i], queue.visible[i].size());
      stats.parts += static_cast<int>(queue.visible[i].size());
    }
  }

  /// See-through parts far to near, blended so that a multisampled layer keeps a premultiplied alpha for
  /// laying it over the background.
  void DrawSeeThrough(const Frame& frame, const std::vector<std::size_t>& offsets) {
    if (queue.seeThrough.empty() || UseLit(false, frame, queue.blobs) == nullptr) return;
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glEnable(GL_CULL_FACE);
    SetFrontFaces(frame);
    for (std::size_t i = 0; i < queue.seeThrough.size(); ++i) {
      DrawBatch(HighDetail(queue.seeThrough[i].primitive), offsets[N_BATCHES + 1] + i * sizeof(Instance), 1);
      ++stats.parts;
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }

  /// The blob spots that can darken some water, in order: a spot reaches down from its centre by its
  /// maxDistance only, and a box of water is seen by its top. The water is most of the picture's pixels, and
  /// without spots to test its pixels have next to nothing to do.
  /// With the shadow map only the first spot shows, on the water as on the parts.
  const std::vector<RenderQueue::Blob>& BlobsOnWater(bool firstOnly) {
    waterBlobs.clear();
    const std::size_t n = firstOnly ? std::min<std::size_t>(queue.blobs.size(), 1) : queue.blobs.size();
    for (std::size_t i = 0; i < n; ++i) {
      const RenderQueue::Blob& blob = queue.blobs[i];
      for (const RenderQueue::Water& water : queue.water) {
        if (water.primitive != Primitive::BOX) {  // no flat top to go by
          waterBlobs.push_back(blob);
          break;
        }
        const float flags = water.instance.params.w;
        if ((static_cast<int>(flags + 0.25f) & 2) == 0) continue;  // takes no spots (as ReceivesBlob says)
        float top = -std::numeric_limits<float>::max();
        for (int corner = 0; corner < 8; ++corner) {
          const glm::vec4 local((corner & 1) != 0 ? 0.5f : -0.5f, (corner & 2) != 0 ? 0.5f : -0.5f,
                                (corner & 4) != 0 ? 0.5f : -0.5f, 1.0f);
          top = std::max(top, (water.instance.model * local).y);
        }
        if (blob.centre.y - blob.maxDistance <= top) {
          waterBlobs.push_back(blob);
          break;
        }
      }
    }
    return waterBlobs;
  }

  /// The water, then the sky, each only where nothing nearer was drawn.
  void DrawBackground(const Frame& frame, const std::vector<std::size_t>& offsets) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    if (!queue.water.empty()) {
      const std::vector<RenderQueue::Blob>& blobs = BlobsOnWater(frame.shadowMapOn);
      stats.waterBlobs = static_cast<int>(blobs.size());
      if (Shader* shader = UseLit(true, frame, blobs)) {
        shader->Set("uTime", frame.time);
        shader->Set("uDeep", frame.deep);
        glEnable(GL_CULL_FACE);
        SetFrontFaces(frame);
        for (std::size_t i = 0; i < queue.water.size(); ++i) {
          const RenderQueue::Water& water = queue.water[i];
          shader->Set("uWaterColor", water.base.ToVec4());
          shader->Set("uSpecularColor", water.specular.ToVec4());
          // A box of water shows its top only (its sides lie in the fog), drawn with the finer grid.
          const GpuMesh& mesh = water.primitive == Primitive::BOX ? *waterGrid : HighDetail(water.primitive);
          DrawBatch(mesh, offsets[N_BATCHES] + i * sizeof(Instance), 1);
          ++stats.parts;
        }
      }
    }
    const std::string grid =
        "#define SKY_COLUMNS " + std::to_string(SKY_COLUMNS) + "\n#define SKY_ROWS " + std::to_string(SKY_ROWS) + "\n";
    Shader* sky = Build(skyShader, "sky", "sky.vert.glsl", "sky.frag.glsl", grid);
    if (sky == nullptr) return;
    sky->Use();
    glm::mat4 rotationOnly = frame.view;
    rotationOnly[3] = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    sky->Set("uInvViewProjRotation", glm::inverse(frame.projection * rotationOnly));
    sky->Set("uHorizon", frame.horizon);
    sky->Set("uTint", frame.tint);
    sky->Set("uZenith", frame.zenith);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(emptyVertexArray);
    glDrawArrays(GL_TRIANGLES, 0, SKY_COLUMNS * SKY_ROWS * 6);
    ++stats.drawCalls;
    glDepthMask(GL_TRUE);
  }

  // --- shadows ----------------------------------------------------------------------------------------

  /// Draws the casters into the shadow map where something moved.
  void RenderShadowMap(const glm::mat4& lightViewProj) {
    glm::ivec4 dirty;
    if (!shadowMap.Begin(lightViewProj, queue.casters, dirty)) return;
    if (Shader* shader = Build(shadowShader, "shadow", "shadow.vert.glsl", "shadow.frag.glsl", "")) {
      shader->Use();
      shader->Set("uLightViewProj", lightViewProj);
      std::array<const std::vector<Instance>*, N_BATCHES> lists{};
      for (std::size_t i = 0; i < N_BATCHES; ++i) lists[i] = &queue.casters[i];
      const auto offsets = Upload(lists);
      for (std::size_t i = 0; i < N_BATCHES; ++i) {
        DrawBatch(*meshes[i], offsets[i], queue.casters[i].size());
        stats.shadowCasters += static_cast<int>(queue.casters[i].size());
      }
      stats.shadowTexels = (dirty.z - dirty.x) * (dirty.w - dirty.y);
    }
    shadowMap.End();
  }

  // --- effects ----------------------------------------------------------------------------------------

  void DrawEffects(const Frame& frame) {
    const std::vector<EffectVertex>& triangles = queue.effects;
    if (triangles.empty()) return;
    Shader* shader = Build(particleShader, "particle", "particle.vert.glsl", "particle.frag.glsl", "");
    if (shader == nullptr) return;

    glBindVertexArray(effectVertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, effectBuffer);
    const std::size_t bytes = triangles.size() * sizeof(EffectVertex);
    effectCapacity = std::max(bytes, effectCapacity);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(effectCapacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), triangles.data());

    float brightness = 1.0f;
    if (queue.light != nullptr) brightness = std::clamp(0.45f + 0.55f * queue.light->intensity, 0.35f, 1.0f);
    shader->Use();
    shader->Set("uViewProj", frame.viewProj);
    shader->Set("uCameraPos", frame.cameraPos);
    shader->Set("uBrightness", brightness);
    shader->Set("uWaterLevel", frame.waterLevel);
    SetFog(*shader, *frame.settings);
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

  /// The pixels the parts can reach, with a margin, within `viewport`; from >= to when none.
  std::pair<glm::ivec2, glm::ivec2> PartsReach(glm::ivec2 viewport) const {
    const RenderQueue::ScreenRect& reach = queue.partsRect;
    // Clamped as floats: an empty reach spans the whole float range, which no int holds.
    const glm::vec2 limit(viewport);
    const glm::ivec2 from(glm::clamp(glm::floor(reach.min) - 2.0f, glm::vec2(0.0f), limit));
    const glm::ivec2 to(glm::clamp(glm::ceil(reach.max) + 2.0f, glm::vec2(0.0f), limit));
    return {from, to};
  }

  // --- ahead of time ---------------------------------------------------------------------------------

  /// Draws the scene once, small and out of sight, with `variant` forced: the program and the driver's
  /// draw-time code for it are made. False when both builds of it (parts, water) exist already.
  bool Warm(Scene& scene, const Camera& camera, glm::ivec2 viewport, Variant variant) {
    const auto v = static_cast<std::size_t>(variant);
    for (auto* slot : {&partShaders[v], &waterShaders[v]}) {
      if (*slot || failed.contains(slot)) continue;
      const FrameStats kept = stats;
      forcedVariant = variant;
      Render(scene, camera, glm::max(viewport / 8, glm::ivec2(8)));
      forcedVariant.reset();
      stats = kept;
      // Drawn, or tried and failed: either way it is off the list.
      if (!*slot) failed.insert(slot);
      return true;
    }
    return false;
  }

  /// Builds one program that a later frame at the current quality level may need and has not yet; false
  /// when there is none left. What the level's look needs first, then what play adds to it.
  bool PrepareNext(Scene& scene, const Camera& camera, glm::ivec2 viewport) {
    const RenderSettings& settings = scene.runtime().Shared<RenderSettings>();
    const RenderSettings::Quality quality = RenderSettings::QualityOf(settings.qualityLevel(), rasteriser);
    const Variant essential = quality.shadows ? Variant::SHADOW_MAPPED : Variant::PLAIN;
    if (Warm(scene, camera, viewport, essential)) return true;
    if (quality.shadows && !shadowShader && !failed.contains(&shadowShader)) {
      Build(shadowShader, "shadow", "shadow.vert.glsl", "shadow.frag.glsl", "");
      return true;
    }
    if (quality.edgeFilter && Prepared(target.PrepareNext(true))) return true;
    essentialsReady = true;
    // The render scale may drop on any renderer.
    if (Prepared(target.PrepareNext(quality.edgeFilter))) return true;
    // The builds play reaches: with the shadow map, the offered object's spot on top of it; without it,
    // the offered object's spot, or several (the gift and its neighbours).
    const std::vector<Variant> later = quality.shadows ? std::vector<Variant>{Variant::SHADOW_MAPPED_BLOB}
                                                       : std::vector<Variant>{Variant::ONE_BLOB, Variant::MANY_BLOBS};
    for (const Variant variant : later) {
      if (Warm(scene, camera, viewport, variant)) return true;
    }
    if (!particleShader && !failed.contains(&particleShader)) {
      Build(particleShader, "particle", "particle.vert.glsl", "particle.frag.glsl", "");
      return true;
    }
    return false;
  }

  // --- the frame --------------------------------------------------------------------------------------

  void Render(Scene& scene, const Camera& camera, glm::ivec2 viewport, std::optional<Color> veil = {}) {
    stats = FrameStats();
    if (viewport.x <= 0 || viewport.y <= 0) return;
    const RenderSettings& settings = scene.runtime().Shared<RenderSettings>();
    const bool cheap = cheapUntilPrepared && !essentialsReady && !forcedVariant;
    const RenderSettings::Quality quality =
        RenderSettings::QualityOf(cheap ? RenderSettings::LOW_QUALITY : settings.qualityLevel(), rasteriser);
    // The scene's own resolution: the window's, or a fraction of it drawn into the target and scaled up.
    const float scale = std::clamp(settings.renderScale, MIN_RENDER_SCALE, 1.0f);
    const glm::ivec2 drawn =
        scale < 1.0f ? glm::max(glm::ivec2(glm::round(glm::vec2(viewport) * scale)), glm::ivec2(1)) : viewport;
    SceneTarget& into = forcedVariant ? warmTarget : target;
    const bool offscreen = (forcedVariant || quality.edgeFilter || drawn != viewport) &&
                           Usable(into.Ensure(drawn, forcedVariant ? glm::ivec2(0) : viewport, quality.edgeFilter));
    const glm::ivec2 pixels = offscreen ? drawn : viewport;
    // Scaled up, the picture is soft enough without the filter, which would cost more than the scale saves.
    stats.edgeFilter = offscreen && quality.edgeFilter && drawn == viewport && !forcedVariant;
    stats.drawnSize = pixels;

    Frame frame;
    frame.settings = &settings;
    frame.view = camera.ViewMatrix();
    frame.projection = camera.ProjectionMatrix(static_cast<float>(viewport.x) / static_cast<float>(viewport.y));
    frame.viewProj = frame.projection * frame.view;
    // Where the eye is, shake included, as the view matrix has it.
    frame.cameraPos = camera.sceneObject().position() + camera.viewOffset;
    frame.time = scene.runtime().clock().realtimeSinceStartup();
    queue.Build(scene, {.view = frame.view,
                        .viewProj = frame.viewProj,
                        .cameraPos = frame.cameraPos,
                        .viewport = glm::vec2(pixels),
                        // From the projection itself: on a screen narrower than the framed one it widens the view.
                        .pixelsPerUnitAtOne = static_cast<float>(pixels.y) * 0.5f * frame.projection[1][1],
                        .shadowArea = settings.shadowArea});
    stats.particles = queue.particles;
    stats.trailPoints = queue.trailPoints;

    // Shadows: the map when the level has one and the light casts, blob spots otherwise (and the offered
    // object's spot, its drop guide, on top of the map).
    const Light* light = queue.light;
    const bool wantShadowMap = quality.shadows && quality.shadowMapSize > 0 && light != nullptr &&
                               light->shadows != LightShadows::NONE && light->shadowStrength > 0.0f &&
                               light->intensity > 0.0f;
    if (wantShadowMap && !queue.casterBounds.empty() && shadowMap.Ensure(quality.shadowMapSize)) {
      float texelWorld = 0.0f;
      const glm::mat4 lightViewProj =
          shadowMap.Fit(glm::normalize(light->direction()), queue.casterBounds, settings.shadowArea, texelWorld);
      RenderShadowMap(lightViewProj);
      const glm::mat4 toTexture =
          glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)) * glm::scale(glm::mat4(1.0f), glm::vec3(0.5f));
      frame.shadowMatrix = toTexture * lightViewProj;
      frame.shadowMapOn = true;
      frame.shadowNormalOffset = texelWorld * 1.5f;
      const float spread = light->shadows == LightShadows::SOFT ? PCF_SPREAD_SOFT : PCF_SPREAD_HARD;
      frame.shadowTap = spread / static_cast<float>(shadowMap.size());
    } else {
      shadowMap.Invalidate();
    }
    stats.shadowMap = frame.shadowMapOn;
    stats.blobShadows =
        frame.shadowMapOn ? std::min(static_cast<int>(queue.blobs.size()), 1) : static_cast<int>(queue.blobs.size());

    const Color tint = settings.skyMaterial ? settings.skyMaterial->GetColor("_TintColor", settings.skyMaterial->color)
                                            : settings.fogColor;
    frame.tint = Rgb(tint);
    frame.horizon = settings.fogEnabled ? Rgb(settings.fogColor) : frame.tint;
    frame.zenith = glm::mix(frame.tint, Rgb(camera.backgroundColor), 0.5f);
    if (!queue.water.empty()) {
      const RenderQueue::Water& surface = queue.water.front();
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
    std::vector<Instance> waterInstances;
    for (const RenderQueue::Water& w : queue.water) waterInstances.push_back(w.instance);
    std::vector<Instance> seeThroughInstances;
    for (const RenderQueue::SeeThrough& s : queue.seeThrough) seeThroughInstances.push_back(s.instance);
    std::array<const std::vector<Instance>*, N_BATCHES + 2> lists{};
    for (std::size_t i = 0; i < N_BATCHES; ++i) lists[i] = &queue.visible[i];
    lists[N_BATCHES] = &waterInstances;
    lists[N_BATCHES + 1] = &seeThroughInstances;
    const auto offsets = Upload(lists);

    const int samples = offscreen ? 0 : std::min(quality.msaaSamples, maxSamples);
    bool layered = false;
    if (samples > 1 && !defaultIsMultisampled) {
      const auto layer = msaa.Ensure(viewport, samples);
      layered = Usable(layer);
    }
    if (defaultIsMultisampled && epoxy_is_desktop_gl()) {
      // A window that multisamples already: the level only says whether to use it.
      if (quality.msaaSamples > 1 && !offscreen) {
        glEnable(GL_MULTISAMPLE);
      } else {
        glDisable(GL_MULTISAMPLE);
      }
    }
    stats.msaaSamples =
        layered ? samples : (defaultIsMultisampled && !offscreen && quality.msaaSamples > 1 ? quality.msaaSamples : 0);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    if (offscreen) {
      into.Bind();
    } else {
      glViewport(0, 0, viewport.x, viewport.y);
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    glClear(GL_DEPTH_BUFFER_BIT);

    if (layered) {
      // The background straight into the window, single-sampled; then the layer, resolved and laid over,
      // all of it only within the rectangle that the parts can reach; then the effects single-sampled (soft
      // sprites gain nothing from the samples, and rain would stretch the layer over the whole screen).
      DrawBackground(frame, offsets);
      const auto [from, to] = PartsReach(viewport);
      const glm::ivec2 size = to - from;
      stats.layerPixels = std::max(size.x, 0) * std::max(size.y, 0);
      if (size.x > 0 && size.y > 0) {
        msaa.Begin(from, to);
        DrawParts(frame, offsets);
        DrawSeeThrough(frame, offsets);
        msaa.Composite(!queue.effects.empty());
        ++stats.drawCalls;
      }
      DrawEffects(frame);
    } else {
      // Everything straight into the window: the parts first, so the background is shaded only where it
      // shows. Water and sky together cover every pixel the parts leave, so no colour clear is needed.
      DrawParts(frame, offsets);
      DrawBackground(frame, offsets);
      DrawSeeThrough(frame, offsets);
      DrawEffects(frame);
      if (offscreen && !forcedVariant) {
        const auto [from, to] = PartsReach(pixels);
        const glm::vec4 over = veil ? glm::vec4(veil->r, veil->g, veil->b, veil->a) : glm::vec4(0.0f);
        stats.drawCalls += target.Present(viewport, from, to, over);
        stats.veilLaid = veil.has_value();
      }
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

SceneRenderer::SceneRenderer() : _impl(std::make_unique<Impl>()) {}

SceneRenderer::~SceneRenderer() = default;

Result<std::unique_ptr<SceneRenderer>> SceneRenderer::Create() {
  std::unique_ptr<SceneRenderer> renderer(new SceneRenderer());
  Impl& impl = *renderer->_impl;
  glGenBuffers(1, &impl.instanceBuffer);
  const auto enableInstances = [&impl](const GpuMesh& mesh) {
    mesh.Bind();
    glBindBuffer(GL_ARRAY_BUFFER, impl.instanceBuffer);
    for (GLuint location = MODEL_LOCATION; location <= PARAMS_LOCATION; ++location) {
      glEnableVertexAttribArray(location);
      glVertexAttribDivisor(location, 1);
    }
  };
  for (int p = 0; p < RenderQueue::N_PRIMITIVES; ++p) {
    for (const auto detail : {PrimitiveMeshes::Detail::HIGH, PrimitiveMeshes::Detail::LOW}) {
      impl.meshes.push_back(std::make_unique<GpuMesh>(PrimitiveMeshes::Build(static_cast<Primitive>(p), detail)));
      enableInstances(*impl.meshes.back());
    }
  }
  impl.waterGrid = std::make_unique<GpuMesh>(PrimitiveMeshes::SurfaceGrid());
  enableInstances(*impl.waterGrid);

  glGenVertexArrays(1, &impl.emptyVertexArray);
  glGenVertexArrays(1, &impl.effectVertexArray);
  glGenBuffers(1, &impl.effectBuffer);
  glBindVertexArray(impl.effectVertexArray);
  glBindBuffer(GL_ARRAY_BUFFER, impl.effectBuffer);
  constexpr auto STRIDE = static_cast<GLsizei>(sizeof(EffectVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, STRIDE, Offset(offsetof(EffectVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, STRIDE, Offset(offsetof(EffectVertex, corner)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, STRIDE, Offset(offsetof(EffectVertex, color)));
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);

  glGetIntegerv(GL_MAX_SAMPLES, &impl.maxSamples);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  GLint sampleBuffers = 0;
  glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
  impl.defaultIsMultisampled = sampleBuffers > 0;

  // A browser names every renderer "WebKit WebGL" here; the page can still tell SwiftShader from a GPU.
  std::string name = BrowserPage::RendererName();
  if (const auto* driver = reinterpret_cast<const char*>(glGetString(GL_RENDERER)); name.empty() && driver) {
    name = driver;
  }
  impl.rasteriser = RasteriserOf(name, impl.rasteriserReason);
  if (const char* forced = std::getenv("ISLE_RASTERISER")) {
    // For comparing the two looks and costs on one machine.
    const std::string choice(forced);
    if (choice == "gpu" || choice == "software") {
      impl.rasteriser = choice == "gpu" ? RenderSettings::Rasteriser::GPU : RenderSettings::Rasteriser::SOFTWARE;
      impl.rasteriserReason = "ISLE_RASTERISER=" + choice;
    }
  }

  if (const GLenum status = glGetError(); status != GL_NO_ERROR) {
    return Fail("GL error " + std::to_string(status) + " while setting up the scene renderer");
  }
  return renderer;
}

RenderSettings::Rasteriser SceneRenderer::RasteriserOf(std::string_view rendererName, std::string& reason) {
  // Mesa's llvmpipe and softpipe, Chromium's SwiftShader (the browser's fallback without a GPU), and the
  // generic names a software path reports.
  constexpr std::string_view SOFTWARE[] = {"llvmpipe", "softpipe", "SwiftShader", "Software Rasterizer",
                                           "Microsoft Basic Render"};
  for (const std::string_view marker : SOFTWARE) {
    if (rendererName.find(marker) != std::string_view::npos) {
      reason = "software rasteriser: " + std::string(rendererName);
      return RenderSettings::Rasteriser::SOFTWARE;
    }
  }
  reason = "GPU: " + std::string(rendererName.empty() ? "unnamed" : rendererName);
  return RenderSettings::Rasteriser::GPU;
}

void SceneRenderer::UseRasteriser(RenderSettings::Rasteriser rasteriser) {
  _impl->rasteriser = rasteriser;
  _impl->rasteriserReason = "chosen by the caller";
}

RenderSettings::Rasteriser SceneRenderer::rasteriser() const { return _impl->rasteriser; }

std::string SceneRenderer::DescribeQuality() const {
  const bool software = _impl->rasteriser == RenderSettings::Rasteriser::SOFTWARE;
  const RenderSettings::Quality high = RenderSettings::QualityOf(RenderSettings::HIGH_QUALITY, _impl->rasteriser);
  return std::string("Quality 1 smooths edges with ") +
         (software ? "the edge filter" : std::to_string(high.msaaSamples) + "x multisampling") + " and a " +
         std::to_string(high.shadowMapSize) + " shadow map (" + _impl->rasteriserReason + ")";
}

Result<void> SceneRenderer::Render(Scene& scene, const Camera& camera, glm::ivec2 viewportPixels,
                                   std::optional<Color> veil) {
  _impl->Render(scene, camera, viewportPixels, veil);
  if (!_impl->error.empty()) return Fail(_impl->error);
  return {};
}

void SceneRenderer::DrawCheaplyUntilPrepared() { _impl->cheapUntilPrepared = true; }

bool SceneRenderer::PrepareNext(Scene& scene, const Camera& camera, glm::ivec2 viewportPixels) {
  return _impl->PrepareNext(scene, camera, viewportPixels);
}

const SceneRenderer::FrameStats& SceneRenderer::lastFrame() const { return _impl->stats; }

}  // namespace isle
