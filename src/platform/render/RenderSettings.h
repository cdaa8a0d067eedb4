#pragma once

#include <algorithm>
#include <cassert>
#include <limits>
#include <memory>

#include "platform/foundation/Color.h"
#include "platform/render/Bounds.h"
#include "platform/render/Material.h"

namespace isle {

class Runtime;

/// The look of the whole scene that belongs to no object: fog, sky, ambient light and the quality level.
/// Reach it through runtime().Shared<RenderSettings>(); the one instance lives as long as the runtime, so
/// what a theme writes stays until something writes it again.
class RenderSettings {
 public:
  static constexpr int LOW_QUALITY = 0;
  static constexpr int HIGH_QUALITY = 1;

  /// What a quality level switches.
  struct Quality {
    bool shadows = false;     ///< the light's shadow map is drawn at all
    int shadowMapSize = 0;    ///< texels along one side of the shadow map; 0 when there is none
    int msaaSamples = 0;      ///< multisampling of the window's framebuffer; 0 is off
    bool edgeFilter = false;  ///< edges smoothed by a pass over the finished picture instead
  };
  /// How the renderer smooths edges at quality 1, which decides what the level costs.
  enum class Rasteriser {
    GPU,       ///< hardware that multisamples cheaply: multisampling and the full shadow map
    SOFTWARE,  ///< a CPU rasteriser, which pays for every sample: the edge filter and a smaller map
  };

  explicit RenderSettings(Runtime&) {}

  bool fogEnabled = true;
  Color fogColor{0.72f, 0.86f, 0.96f, 1.0f};      ///< what distant things fade into, the horizon's colour
  float fogStart = 25.0f;                         ///< distance from the camera where fog begins, world units
  float fogEnd = 120.0f;                          ///< distance where everything is fog colour, world units
  Color ambientColor{0.42f, 0.45f, 0.52f, 1.0f};  ///< light that reaches every surface, shadowed or not
  /// The gradient sky; its "_TintColor" is the colour the sky shows. Shared, so a theme may swap it.
  std::shared_ptr<Material> skyMaterial = DefaultSky();
  /// What the light's shadow map may cover, world units: parts whose centre lies outside, or too big to fit
  /// inside, cast no shadow into it (their blob shadows, if any, still show). The scene sets its play area,
  /// so that the map's texels go where shadows are seen; without it the map fits every caster.
  Bounds shadowArea{glm::vec3(-std::numeric_limits<float>::max()), glm::vec3(std::numeric_limits<float>::max())};

  /// 0 (low) or 1 (high).
  int qualityLevel() const { return _qualityLevel; }
  /// Takes effect from the next frame drawn, expensive parts (shadow map, multisampling) included.
  void SetQualityLevel(int level) {
    assert((level == LOW_QUALITY || level == HIGH_QUALITY) && "quality levels are 0 and 1");
    _qualityLevel = std::clamp(level, LOW_QUALITY, HIGH_QUALITY);
  }
  /// The settings of the current level on a GPU.
  Quality quality() const { return QualityOf(_qualityLevel); }
  /// Level 0: no shadow map, no smoothing. Level 1 on a GPU: a 2048 shadow map and 4x multisampling; on a
  /// software rasteriser a 1024 map and the edge filter (what 4x costs there, a 30-object frame's whole
  /// budget, buys a look the filter comes close to; the map's texels still cover the play area finely).
  static Quality QualityOf(int level, Rasteriser rasteriser = Rasteriser::GPU) {
    if (level < HIGH_QUALITY) return {false, 0, 0, false};
    if (rasteriser == Rasteriser::SOFTWARE) return {true, 1024, 0, true};
    return {true, 2048, 4, false};
  }

  /// The fraction of the window's resolution along each side that the 3D scene is drawn at (the screens
  /// are always drawn at the full resolution). The window's loop lowers it when frames run long.
  float renderScale = 1.0f;

 private:
  static std::shared_ptr<Material> DefaultSky() {
    auto sky = std::make_shared<Material>(Color::White(), "Sky");
    sky->SetColor("_TintColor", Color{0.47f, 0.71f, 0.96f, 1.0f});
    return sky;
  }

  int _qualityLevel = HIGH_QUALITY;
};

}  // namespace isle
