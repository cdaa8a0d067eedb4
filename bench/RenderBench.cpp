// What the frame a player sees costs to draw: the game's real scene with a tower of 10, 30 or 60 objects on
// the island and the next object offered above it, and the HUD of the game screen over it, drawn offscreen
// at the phone's 540x960 with each quality level, with and without rain, waiting for the GPU after the
// scene and after the HUD. Prints the whole frame's fastest, median and slowest time, the scene's and the
// HUD's medians, and the CPU time all threads spent per frame (the game's step included). Each case runs in
// turns with the floor (the same window cleared with one textured quad over it, bench/Floor.h): five
// rounds of the floor's frames, then the case's, so that both see the same machine; the case's CPU time is
// also given as a ratio to the floor's.
//
//   RenderBench                 the figures (read them with LP_NUM_THREADS=2: two rasteriser threads)
//   RenderBench --frames N      frames measured per case (120)
//   RenderBench --png DIR       also saves one frame of each case as a PNG in DIR
//   RenderBench --case TEXT     only the cases whose name holds TEXT ("quality 1", "rain", "30 objects")
//
// Each case also prints lines "figure: frame, <case>: <median ms>", "figure: frame CPU, <case>: <ms>" and
// "figure: floor CPU, <case>: <ms>" for scripts/bench. Needs no display: SDL's
// offscreen driver is chosen unless SDL_VIDEODRIVER says otherwise. Read the times from the release preset.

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

#include <unistd.h>

#include "Floor.h"

#include "core/GameLogic.h"
#include "core/GameRenderer.h"
#include "core/ObjectController.h"
#include "harness/GameSession.h"
#include "platform/gl/GlContext.h"
#include "platform/gl/SceneRenderer.h"
#include "platform/gl/Screenshot.h"
#include "platform/gl/UiRenderer.h"
#include "platform/render/Camera.h"
#include "platform/render/Utilities.h"
#include "platform/scene/RigidBody.h"
#include "platform/scene/Runtime.h"
#include "presentation/BaseController.h"
#include "presentation/Environment.h"
#include "scene/GameSprites.h"
#include "services/QualityManager.h"
#include "services/Singleton.h"

namespace {

using namespace isle;

constexpr glm::ivec2 VIEWPORT{540, 960};
constexpr int WARM_UP_FRAMES = 10;
/// Turns of the floor and the case within one case's measurement.
constexpr int ROUNDS = 5;

struct Case {
  bool highQuality;
  bool rain;
};

using bench::ProcessCpuMillis;

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const auto rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(values.size())));
  return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

/// Copies of the templates, every kind in turn, frozen in a tower on the base; the game counts them as
/// its dropped objects, so the next offer and the camera go above the tower.
void BuildTower(GameSession& game, int objects) {
  GameLogic& logic = game.logic();
  GameRenderer& renderer = game.renderer();
  BaseController* baseController = game.scene().base.Get();
  if (baseController == nullptr) return;
  SceneObject& base = baseController->sceneObject();
  Scene& scene = game.runtime().scene();
  float y = 1.0f;  // the island's top
  for (int i = 0; i < objects; ++i) {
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
  int frames = 120;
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
      std::fprintf(stderr, "usage: %s [--frames N] [--png DIR] [--case TEXT]\n", argv[0]);
      return 2;
    }
  }
#ifndef NDEBUG
  std::fprintf(stderr, "RenderBench: a debug build; read the times from the release preset\n");
#endif
  setenv("SDL_VIDEODRIVER", "offscreen", 0);

  auto madeContext = GlContext::CreateHidden(VIEWPORT);
  if (!madeContext) {
    std::fprintf(stderr, "RenderBench: no GL context: %s\n", madeContext.error().c_str());
    return 1;
  }
  auto& context = *madeContext;
  auto madeRenderer = SceneRenderer::Create();
  if (!madeRenderer) {
    std::fprintf(stderr, "RenderBench: %s\n", madeRenderer.error().c_str());
    return 1;
  }
  auto& sceneRenderer = *madeRenderer;
  UiRenderer uiRenderer;
  if (const auto loaded = uiRenderer.Load(GameSprites::All()); !loaded) {
    std::fprintf(stderr, "RenderBench: %s\n", loaded.error().c_str());
    return 1;
  }
  bench::FloorFrame floor;
  if (std::string error; !floor.Create(error)) {
    std::fprintf(stderr, "RenderBench: %s\n", error.c_str());
    return 1;
  }
  const char* threads = std::getenv("LP_NUM_THREADS");
  std::printf("%s, LP_NUM_THREADS=%s, %dx%d, %d frames per case, load %s\n", context->Describe().c_str(),
              threads != nullptr ? threads : "(unset)", VIEWPORT.x, VIEWPORT.y, frames, bench::LoadAverage().c_str());
  std::printf("%s\n", sceneRenderer->DescribeQuality().c_str());
  std::printf("%-30s %8s %8s %8s | %8s %8s | %8s %8s %6s\n", "case (ms per frame)", "min", "median", "max", "scene",
              "HUD", "cpu", "floor", "ratio");

  const std::filesystem::path dataDir =
      std::filesystem::temp_directory_path() / ("islestack-renderbench-" + std::to_string(::getpid()));
  for (const int tower : {10, 30, 60}) {
    std::filesystem::remove_all(dataDir);
    std::filesystem::create_directories(dataDir);
    GameSession game(GameSession::Options::In(dataDir));
    game.Frames(5);
    game.PressWhenShown("PlayButton");
    game.RunFor(1.5f);
    BuildTower(game, tower);
    game.RunFor(1.0f);
    Camera* camera = Camera::FindMain(game.runtime().scene());
    game.runtime().input().SetScreenSize(glm::vec2(VIEWPORT));

    for (const Case c : {Case{true, false}, Case{true, true}, Case{false, false}, Case{false, true}}) {
      const std::string name = std::string(c.highQuality ? "quality 1" : "quality 0") + (c.rain ? ", rain" : "") +
                               ", " + std::to_string(tower) + " objects";
      if (!only.empty() && name.find(only) == std::string::npos) continue;
      Singleton::Get<QualityManager>()->SetHighQuality(c.highQuality);
      game.logic().GetComponent<Environment>()->SetRainEnabled(c.rain);
      game.RunFor(c.rain ? 2.0f : 0.5f);  // the game follows the setting with its shadows; the rain fills the sky
      const auto draw = [&](std::vector<double>* scene, std::vector<double>* hud) {
        game.Step();
        const auto start = std::chrono::steady_clock::now();
        if (const auto drawn = sceneRenderer->Render(game.runtime().scene(), *camera, VIEWPORT); !drawn) {
          std::fprintf(stderr, "RenderBench: the scene is drawn in part: %s\n", drawn.error().c_str());
        }
        context->Finish();
        const auto between = std::chrono::steady_clock::now();
        uiRenderer.Render(game.runtime().scene(), VIEWPORT);
        context->Finish();
        const auto end = std::chrono::steady_clock::now();
        if (scene != nullptr) scene->push_back(std::chrono::duration<double, std::milli>(between - start).count());
        if (hud != nullptr) hud->push_back(std::chrono::duration<double, std::milli>(end - between).count());
      };
      // The first frames of a case build the shaders it needs; they are not measured.
      for (int frame = 0; frame < WARM_UP_FRAMES; ++frame) draw(nullptr, nullptr);
      std::vector<double> scene;
      std::vector<double> hud;
      std::vector<double> whole;
      double cpuCase = 0.0;
      double cpuFloor = 0.0;
      const int perRound = std::max(1, frames / ROUNDS);
      for (int round = 0; round < ROUNDS; ++round) {
        const double floorStart = ProcessCpuMillis();
        for (int frame = 0; frame < perRound; ++frame) {
          floor.Draw(VIEWPORT);
          context->Finish();
        }
        const double caseStart = ProcessCpuMillis();
        cpuFloor += caseStart - floorStart;
        for (int frame = 0; frame < perRound; ++frame) {
          draw(&scene, &hud);
          whole.push_back(scene.back() + hud.back());
        }
        cpuCase += ProcessCpuMillis() - caseStart;
      }
      const double cpu = cpuCase / (perRound * ROUNDS);
      const double floorCpu = cpuFloor / (perRound * ROUNDS);
      const SceneRenderer::FrameStats stats = sceneRenderer->lastFrame();
      std::printf(
          "%-30s %8.2f %8.2f %8.2f | %8.2f %8.2f | %8.2f %8.2f %6.1f   (%d parts, %d particles, %d + %zu UI "
          "draws%s%s%s)\n",
          name.c_str(), Percentile(whole, 0.0), Percentile(whole, 0.5), Percentile(whole, 1.0), Percentile(scene, 0.5),
          Percentile(hud, 0.5), cpu, floorCpu, floorCpu > 0.0 ? cpu / floorCpu : 0.0, stats.parts, stats.particles,
          stats.drawCalls, uiRenderer.nDraws(), stats.shadowMap ? ", shadow map" : "",
          stats.msaaSamples > 0 ? (", " + std::to_string(stats.msaaSamples) + "x MSAA").c_str() : "",
          stats.edgeFilter ? ", edge filter" : "");
      std::printf("figure: frame, %s: %.2f\n", name.c_str(), Percentile(whole, 0.5));
      std::printf("figure: frame CPU, %s: %.2f\n", name.c_str(), cpu);
      std::printf("figure: floor CPU, %s: %.2f\n", name.c_str(), floorCpu);
      std::fflush(stdout);
      if (!pngDir.empty()) {
        std::filesystem::create_directories(pngDir);
        std::string file = name;
        std::replace_if(
            file.begin(), file.end(), [](char ch) { return ch == ' ' || ch == ','; }, '_');
        if (const auto saved = Screenshot::Save(VIEWPORT, pngDir / ("renderbench_" + file + ".png")); !saved) {
          std::fprintf(stderr, "RenderBench: %s\n", saved.error().c_str());
        }
      }
      context->Present();
    }
  }
  std::printf("load at the end %s\n", bench::LoadAverage().c_str());
  std::error_code ignored;
  std::filesystem::remove_all(dataDir, ignored);
  return 0;
}
