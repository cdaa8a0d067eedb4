// What a frame of the 3D scene costs to draw: the game's real scene with a tower of 30 objects on the
// island and the next object offered above it, drawn offscreen at the phone's 540x960 with each quality
// level, waiting for the GPU after every frame. Prints the median, the 99th percentile and the fastest
// frame (the steadiest figure on a busy machine), and the CPU time all threads spent per frame.
//
//   RenderBench                 the figures (read them with LP_NUM_THREADS=2: two rasteriser threads)
//   RenderBench --frames N      frames measured per case (200)
//   RenderBench --png DIR       also saves one frame of each case as a PNG in DIR
//   RenderBench --case NAME     only the case NAME ("quality 1", "quality 0", "quality 1, rain")
//
// Needs no display: SDL's offscreen driver is chosen unless SDL_VIDEODRIVER says otherwise. Read the times
// from the release preset.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "core/GameLogic.h"
#include "core/GameRenderer.h"
#include "core/ObjectController.h"
#include "harness/GameSession.h"
#include "platform/RigidBody.h"
#include "platform/Runtime.h"
#include "platform/Utilities.h"
#include "platform/gl/GlContext.h"
#include "platform/gl/SceneRenderer.h"
#include "platform/gl/Screenshot.h"
#include "platform/render/Camera.h"
#include "presentation/BaseController.h"
#include "presentation/Environment.h"
#include "services/QualityManager.h"
#include "services/Singleton.h"

namespace {

using namespace isle;

constexpr glm::ivec2 VIEWPORT{540, 960};
constexpr int TOWER = 30;
constexpr int WARM_UP_FRAMES = 10;

struct Case {
  const char* name;
  bool highQuality;
  bool rain;
};

/// CPU time of the whole process, every thread, in milliseconds: with a software rasteriser this is the
/// work a frame takes, and it moves less than the wall clock when the machine is busy.
double ProcessCpuMillis() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto millis = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) * 1e-3;
  };
  return millis(usage.ru_utime) + millis(usage.ru_stime);
}

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const auto rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(values.size())));
  return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

/// Copies of the templates, every kind in turn, frozen in a tower on the base; the game counts them as
/// its dropped objects, so the next offer and the camera go above the tower.
void BuildTower(GameSession& game) {
  GameLogic& logic = game.logic();
  GameRenderer& renderer = game.renderer();
  BaseController* baseController = game.scene().base.Get();
  if (baseController == nullptr) return;
  SceneObject& base = baseController->sceneObject();
  Scene& scene = game.runtime().scene();
  float y = 1.0f;  // the island's top
  for (int i = 0; i < TOWER; ++i) {
    ObjectController* templ = logic.objectTemplates[static_cast<std::size_t>(i) % logic.objectTemplates.size()].Get();
    if (templ == nullptr) continue;
    const float height = Utilities::GetObjectHeight(templ->sceneObject());
    SceneObject& copy = scene.Instantiate(templ->sceneObject(), {0.0f, y + height * 0.5f, 0.0f},
                                          glm::quat(1.0f, 0.0f, 0.0f, 0.0f), &base);
    if (auto* body = copy.GetComponent<RigidBody>()) body->SetKinematic(true);
    y += height;
    auto* controller = copy.GetComponent<ObjectController>();
    if (controller == nullptr) continue;
    controller->dropped = true;
    controller->firstCollision = false;  // landed: the game measures the stack's height from these
    renderer.spawnedObjects.push_back(controller->handle<ObjectController>());
  }
  if (ObjectController* next = logic.objectTemplates.front().Get()) renderer.PickObject(*next, false);
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 200;
  std::filesystem::path pngDir;
  std::string only;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
      frames = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc) {
      pngDir = argv[++i];
    } else if (std::strcmp(argv[i], "--case") == 0 && i + 1 < argc) {
      only = argv[++i];
    } else {
      std::fprintf(stderr, "usage: %s [--frames N] [--png DIR] [--case NAME]\n", argv[0]);
      return 2;
    }
  }
#ifndef NDEBUG
  std::fprintf(stderr, "RenderBench: a debug build; read the times from the release preset\n");
#endif
  setenv("SDL_VIDEODRIVER", "offscreen", 0);

  std::string error;
  auto context = GlContext::CreateHidden(VIEWPORT, error);
  if (!context) {
    std::fprintf(stderr, "RenderBench: no GL context: %s\n", error.c_str());
    return 1;
  }
  auto sceneRenderer = SceneRenderer::Create(error);
  if (!sceneRenderer) {
    std::fprintf(stderr, "RenderBench: %s\n", error.c_str());
    return 1;
  }
  const char* threads = std::getenv("LP_NUM_THREADS");
  std::printf("%s, LP_NUM_THREADS=%s, %dx%d, %d frames per case\n", context->Describe().c_str(),
              threads != nullptr ? threads : "(unset)", VIEWPORT.x, VIEWPORT.y, frames);

  const std::filesystem::path dataDir =
      std::filesystem::temp_directory_path() / ("islestack-renderbench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dataDir);
  {
    GameSession game(GameSession::Options::In(dataDir));
    game.Frames(5);
    game.Press("PlayButton");
    game.RunFor(1.5f);
    BuildTower(game);
    game.RunFor(1.0f);
    Camera* camera = Camera::FindMain(game.runtime().scene());

    const Case cases[] = {{"quality 1", true, false}, {"quality 0", false, false}, {"quality 1, rain", true, true}};
    for (const Case& c : cases) {
      if (!only.empty() && only != c.name) continue;
      Singleton::Require<QualityManager>().SetHighQuality(c.highQuality);
      game.logic().GetComponent<Environment>()->SetRainEnabled(c.rain);
      game.RunFor(0.5f);  // the game follows the setting with its shadows; the rain fills the sky
      // The first frames of a case compile the shader builds it needs; they are not measured.
      for (int frame = 0; frame < WARM_UP_FRAMES; ++frame) {
        game.Step();
        sceneRenderer->Render(game.runtime().scene(), *camera, VIEWPORT);
        context->Finish();
      }
      std::vector<double> millis;
      millis.reserve(static_cast<std::size_t>(frames));
      double cpu = 0.0;
      SceneRenderer::FrameStats stats;
      for (int frame = 0; frame < frames; ++frame) {
        game.Step();
        const double cpuStart = ProcessCpuMillis();
        const auto start = std::chrono::steady_clock::now();
        sceneRenderer->Render(game.runtime().scene(), *camera, VIEWPORT);
        context->Finish();
        const auto end = std::chrono::steady_clock::now();
        cpu += ProcessCpuMillis() - cpuStart;
        millis.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        stats = sceneRenderer->lastFrame();
      }
      std::printf(
          "%-16s median %6.2f ms  p99 %6.2f ms  best %6.2f ms  cpu %6.2f ms/frame  (%d parts, %d triangles, %d "
          "vertices, %d particles, %d draws%s%s)\n",
          c.name, Percentile(millis, 0.5), Percentile(millis, 0.99), Percentile(millis, 0.0), cpu / frames, stats.parts,
          stats.triangles, stats.vertices, stats.particles, stats.drawCalls, stats.shadowMap ? ", shadow map" : "",
          stats.msaaSamples > 0 ? (", " + std::to_string(stats.msaaSamples) + "x MSAA").c_str() : "");
      if (!pngDir.empty()) {
        std::filesystem::create_directories(pngDir);
        std::string name = c.name;
        std::replace_if(
            name.begin(), name.end(), [](char ch) { return ch == ' ' || ch == ','; }, '_');
        if (!Screenshot::Save(VIEWPORT, pngDir / ("renderbench_" + name + ".png"), error)) {
          std::fprintf(stderr, "RenderBench: %s\n", error.c_str());
        }
      }
      context->Present();
    }
  }
  std::error_code ignored;
  std::filesystem::remove_all(dataDir, ignored);
  return 0;
}
