// A picture of a stack: five crates dropped on a slab with the game's physics, then drawn once by the
// game's scene renderer into a hidden window and saved as a PNG, the way the screens tool shoots the game.
// No window is shown: SDL's offscreen driver gives the GL context. Prints the file it wrote.
// Run: sample_stack_picture [FILE.png]

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <glm/gtc/quaternion.hpp>
#include <glm/trigonometric.hpp>

#include "platform/gl/GlContext.h"
#include "platform/gl/SceneRenderer.h"
#include "platform/gl/Screenshot.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/RigidBody.h"
#include "platform/scene/Runtime.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

using namespace isle;

namespace {

constexpr glm::ivec2 SIZE{360, 640};  ///< a phone's shape
constexpr float FRAME_SECONDS = 1.0f / 60.0f;
constexpr int SETTLE_FRAMES = 240;  ///< four seconds of game time: every crate is at rest by then

/// A box of `size` at `position`, seen and solid; mass 0 makes it static. The body has the box's extents
/// and the mesh (a unit cube) is scaled on a child, so the collider is not scaled twice.
SceneObject& AddBox(Scene& scene, const std::string& name, glm::vec3 position, glm::vec3 size, float mass,
                    Color color) {
  SceneObject& object = scene.CreateObject(name);
  object.localPosition = position;
  auto& body = object.AddComponent<RigidBody>();
  body.def.parts = {{.shape = ColliderShape::BOX, .halfExtents = size * 0.5f}};
  body.def.mass = mass;
  SceneObject& look = scene.CreateObject(name + "Mesh", &object);
  look.localScale = size;
  look.AddComponent<MeshRenderer>(Primitive::ROUNDED_BOX, std::make_shared<Material>(color));
  return object;
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path file =
      argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::temp_directory_path() / "islestack-stack.png";

  // The picture needs GL: a hidden window's context, made before the renderer.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  auto context = GlContext::CreateHidden(SIZE);
  if (!context) {
    std::fprintf(stderr, "no GL context here: %s\n", context.error().c_str());
    return 1;
  }
  auto made = SceneRenderer::Create();
  if (!made) {
    std::fprintf(stderr, "cannot draw: %s\n", made.error().c_str());
    return 1;
  }
  SceneRenderer& renderer = **made;

  // The scene: a slab, five crates dropped one on another, a camera a little above them and the sun.
  const std::filesystem::path dataDir = std::filesystem::temp_directory_path() / "islestack-sample-picture";
  Runtime runtime(RuntimeConfig{.dataDir = dataDir, .logToStderr = false});
  Scene& scene = runtime.scene();
  AddBox(scene, "Ground", {0.0f, -0.5f, 0.0f}, {8.0f, 1.0f, 3.0f}, 0.0f, Color{0.45f, 0.70f, 0.35f, 1.0f});
  for (int i = 0; i < 5; ++i) {
    const float offset = (i % 2 == 0 ? 0.12f : -0.12f);
    const Color wood{0.85f, 0.58f - 0.05f * static_cast<float>(i), 0.30f, 1.0f};
    AddBox(scene, "Crate" + std::to_string(i), {offset, 0.6f + 1.1f * static_cast<float>(i), 0.0f}, glm::vec3(1.0f),
           1.0f, wood);
  }
  SceneObject& eye = scene.CreateObject("Camera");
  eye.SetTag("MainCamera");
  eye.localPosition = {0.0f, 4.0f, -10.0f};
  eye.localRotation = glm::angleAxis(glm::radians(12.0f), glm::vec3(1.0f, 0.0f, 0.0f));
  auto& camera = eye.AddComponent<Camera>();
  camera.aspect = static_cast<float>(SIZE.x) / static_cast<float>(SIZE.y);
  SceneObject& sun = scene.CreateObject("Sun");
  sun.localRotation = glm::angleAxis(glm::radians(-30.0f), glm::vec3(0.0f, 1.0f, 0.0f)) *
                      glm::angleAxis(glm::radians(50.0f), glm::vec3(1.0f, 0.0f, 0.0f));
  sun.AddComponent<Light>().shadows = LightShadows::SOFT;
  scene.FlushCreated();
  for (int frame = 0; frame < SETTLE_FRAMES; ++frame) runtime.Step(FRAME_SECONDS);

  // One frame drawn and read back before it is presented.
  if (const auto drawn = renderer.Render(scene, camera, SIZE); !drawn) {
    std::fprintf(stderr, "%s\n", drawn.error().c_str());
    return 1;
  }
  const Screenshot::Image image = Screenshot::Read(SIZE);
  if (const auto written = Screenshot::WritePng(image, file); !written) {
    std::fprintf(stderr, "%s\n", written.error().c_str());
    return 1;
  }
  // The middle of the picture is the stack, not the sky: a crate's warm wood, more red than blue.
  const Color middle = image.At(SIZE.x / 2, SIZE.y / 2);
  std::printf("%s: %dx%d, the middle pixel %.2f %.2f %.2f\n", file.c_str(), image.width, image.height,
              static_cast<double>(middle.r), static_cast<double>(middle.g), static_cast<double>(middle.b));
  return middle.r > middle.b + 0.1f ? 0 : 1;
}
