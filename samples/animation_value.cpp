// A value animation: a crate rises 3 units over a second along a sine in-out curve; later a second rise is
// cut short by a drop with the same key, which stops it where it stands. Prints the crate's height every
// tenth of a second. Run: sample_animation_value [MAX_FRAMES]

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/scene/Runtime.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Tweener.h"

using namespace isle;

int main(int argc, char** argv) {
  // Initialise: a headless runtime (its log and preferences go to a temporary directory) and one object.
  const std::filesystem::path dataDir = std::filesystem::temp_directory_path() / "islestack-sample-animation";
  Runtime runtime(RuntimeConfig{.dataDir = dataDir, .logToStderr = false});
  SceneObject& crate = runtime.scene().CreateObject("Crate");
  const int maxFrames = argc > 1 ? std::atoi(argv[1]) : 200;
  constexpr float FRAME_SECONDS = 1.0f / 60.0f;

  // The rise. The progress step gets the eased value every frame; the last one is exactly 3.
  Handle<SceneObject> target = crate.handle();
  auto rise = [target](float y) {
    if (SceneObject* o = target.Get()) o->localPosition.y = y;
  };
  bool risen = false;
  runtime.tweener().Animate(
      crate, 0.0f, 3.0f, 1.0f, Ease::SINE_IN_OUT, rise, [&risen] { risen = true; }, "lift");

  bool dropped = false;
  for (int frame = 1; frame <= maxFrames && !dropped; ++frame) {
    // Update: one frame of game time; the tweener steps inside it.
    runtime.Step(FRAME_SECONDS);
    // A second rise, and half way through it a drop with the same key that takes over from where it is.
    if (frame == 70) runtime.tweener().Animate(crate, 3.0f, 6.0f, 1.0f, Ease::LINEAR, rise, {}, "lift");
    if (frame == 90) {
      std::printf("-- a new animation with the key \"lift\": the rise stops at %.2f\n",
                  static_cast<double>(crate.localPosition.y));
      runtime.tweener().Animate(
          crate, crate.localPosition.y, 0.0f, 0.5f, Ease::QUAD_IN_OUT, rise, [&dropped] { dropped = true; }, "lift");
    }

    // Draw: a bar as tall as the crate stands, every sixth frame.
    if (frame % 6 == 0 || risen) {
      const float y = crate.localPosition.y;
      std::printf("t=%.2f s  y=%5.2f  %s\n", static_cast<double>(static_cast<float>(frame) * FRAME_SECONDS),
                  static_cast<double>(y), std::string(static_cast<std::size_t>(y * 8.0f + 0.5f), '#').c_str());
      if (risen) {
        std::printf("-- the rise completed at exactly %.2f\n", static_cast<double>(y));
        risen = false;
      }
    }
  }
  std::printf("-- the drop %s; the crate stands at %.2f\n", dropped ? "completed" : "did not complete",
              static_cast<double>(crate.localPosition.y));

  // Release: the runtime ends the scene, and the animations with it.
  return dropped ? 0 : 1;
}
