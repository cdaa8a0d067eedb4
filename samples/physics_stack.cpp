// A physics stack: eight crates dropped one by one onto a static ground, each from just above the last, on
// the game's own rigid bodies and fixed step. Prints the tower after each drop once it has come to rest.
// Run: sample_physics_stack [CRATES]

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "platform/foundation/Handle.h"
#include "platform/scene/RigidBody.h"
#include "platform/scene/Runtime.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

using namespace isle;

namespace {

constexpr float FRAME_SECONDS = 1.0f / 60.0f;
constexpr float REST_SPEED = 0.05f;     ///< units/s: below this every crate counts as at rest
constexpr int MAX_SETTLE_FRAMES = 600;  ///< ten seconds of game time per drop at most

/// A box-shaped body of `size` at `position`; mass 0 makes it static.
RigidBody& AddBox(Scene& scene, const std::string& name, glm::vec3 position, glm::vec3 size, float mass) {
  SceneObject& object = scene.CreateObject(name);
  object.localPosition = position;
  auto& body = object.AddComponent<RigidBody>();
  body.def.parts = {{.shape = ColliderShape::BOX, .halfExtents = size * 0.5f}};
  body.def.mass = mass;
  return body;
}

}  // namespace

int main(int argc, char** argv) {
  // Initialise: a headless runtime and the ground, a static slab whose top is at y = 0.
  const std::filesystem::path dataDir = std::filesystem::temp_directory_path() / "islestack-sample-physics";
  Runtime runtime(RuntimeConfig{.dataDir = dataDir, .logToStderr = false});
  Scene& scene = runtime.scene();
  AddBox(scene, "Ground", {0.0f, -0.5f, 0.0f}, {20.0f, 1.0f, 20.0f}, 0.0f);
  const int nCrates = argc > 1 ? std::atoi(argv[1]) : 8;

  std::vector<Handle<RigidBody>> crates;
  bool allSettled = true;
  for (int i = 0; i < nCrates; ++i) {
    // Each crate falls from half a unit above where the last one stands, a little off its centre.
    const float dropHeight = static_cast<float>(i) + 1.0f;
    const float offset = (i % 2 == 0 ? 0.08f : -0.08f);
    crates.push_back(AddBox(scene, "Crate" + std::to_string(i), {offset, dropHeight, 0.0f}, glm::vec3(1.0f), 1.0f)
                         .handle<RigidBody>());

    // Update: frames until every crate is slower than REST_SPEED.
    int frames = 0;
    bool settled = false;
    while (!settled && frames < MAX_SETTLE_FRAMES) {
      runtime.Step(FRAME_SECONDS);
      ++frames;
      settled = frames > 5;  // let the new crate leave its drop point first
      for (const Handle<RigidBody>& crate : crates) {
        if (RigidBody* body = crate.Get(); body != nullptr && glm::length(body->velocity()) > REST_SPEED) {
          settled = false;
        }
      }
    }
    allSettled = allSettled && settled;

    // Draw: the height of each crate's centre, bottom first.
    std::printf("drop %d: %s after %.2f s;", i + 1, settled ? "at rest" : "still moving",
                static_cast<double>(static_cast<float>(frames) * FRAME_SECONDS));
    for (const Handle<RigidBody>& crate : crates) {
      if (RigidBody* body = crate.Get()) std::printf(" %.2f", static_cast<double>(body->sceneObject().position().y));
    }
    std::printf("\n");
  }
  const float top = crates.empty() ? 0.0f : crates.back()->sceneObject().position().y + 0.5f;
  std::printf("-- %d crates stand %.2f units tall\n", nCrates, static_cast<double>(top));

  // Release: the runtime ends the scene; the bodies leave the physics world with their objects.
  return allSettled ? 0 : 1;
}
