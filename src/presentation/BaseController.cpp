/*
 * Paints the island base and animates it through the runtime's tweener. OnStart settles which
 * material SetColor and the win flash write to. `color` holds the resting colour while the flash
 * touches only the material, so the way back is always known. The flash is two tweens joined by a
 * timeout; the slide is one tween driving the object's local x.
 */
#include "presentation/BaseController.h"

#include <fmt/format.h>

#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Runtime.h"
#include "platform/ui/AnimationController.h"

namespace isle {

namespace {
constexpr Color GOLD{1.0f, 0.8222373f, 0.2117647f, 1.0f};
}

void BaseController::OnStart() {
  // The scene may name the material of a child part; otherwise it is the base's own mesh.
  if (!material) {
    if (auto* mesh = GetComponent<MeshRenderer>()) material = mesh->material;
  }
  animator = GetComponent<AnimationController>();
}

void BaseController::SetColor(const Color& value) {
  color = value;
  if (material) material->color = value;
}

Color BaseController::FlashColorFor(const Color& base) {
  const float grey = 0.299f * base.r + 0.587f * base.g + 0.114f * base.b;
  // A near-white colour has hardly any saturation, so turning its hue would not show; white has
  // grey 1.0 and gets gold.
  if (grey >= 0.9f) return GOLD;
  float h = 0.0f, s = 0.0f, v = 0.0f;
  base.ToHsv(h, s, v);
  // Hue stays within 0 to 1 without a modulo: 0.2 becomes 0.7 and 0.7 becomes 0.2.
  return Color::FromHsv(h < 0.5f ? h + 0.5f : h - 0.5f, s, v, 1.0f);
}

void BaseController::PlayWinAnimation() {
  const Color flash = FlashColorFor(color);
  std::weak_ptr<Material> target = material;
  auto paint = [target](const Color& c) {
    if (auto m = target.lock()) m->color = c;
  };
  Tweener& tweener = runtime().tweener();
  tweener.Animate(
      sceneObject(), color, flash, 0.3f, Ease::SINE_IN, paint,
      [this, flash, paint] {
        SetTimeout(
            [this, flash, paint] {
              // `color` is read after the hold, so a SetColor made before then decides where the
              // flash fades to.
              runtime().tweener().Animate(sceneObject(), flash, color, 1.2f, Ease::SINE_OUT, paint, {},
                                          TweenKey::Of(this));
            },
            0.1f);
      },
      TweenKey::Of(this));
}

void BaseController::TransitionToNextLevel() {
  SceneObject& base = sceneObject();
  const float y = base.localPosition.y;
  const float z = base.localPosition.z;
  Log("TRANSITIONING TO NEXT LEVEL");
  runtime().tweener().Animate(
      base, 0.0f, 32.0f, 1.0f, Ease::QUAD_IN_OUT,
      [this, &base, y, z](const float& v) {
        // v = 8 gives x = -8; at v = 16 x jumps from almost -16 to +16, and v = 24 gives 8.
        const float x = v < 16.0f ? -v : 32.0f - v;
        // One line for the slide's end, not one per frame: the frames of every transition were most of
        // a run's log.
        if (v >= 32.0f) Log(fmt::format("{} -> {}", v, x));
        base.localPosition = {x, y, z};
      },
      {}, "pos");
}

}  // namespace isle
