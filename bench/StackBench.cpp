// Cost of one 60 Hz frame of the game with a settled stack of N crates (physics, the stack scene and every
// other per-frame step), and how many frames a drop takes to settle. Prints figures; fails on nothing.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "content/Constants.h"
#include "core/GameLogic.h"
#include "core/GameRenderer.h"
#include "core/ObjectController.h"
#include "harness/GameSession.h"
#include "platform/os/Log.h"

using namespace isle;

namespace {

struct Figures {
  double medianMicros;
  double p99Micros;
  double meanSettleFrames;
  int standing;
};

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

Figures Measure(int nObjects) {
  const auto dir = std::filesystem::temp_directory_path() / ("islestack-stackbench-" + std::to_string(nObjects));
  std::filesystem::remove_all(dir);
  Figures figures{};
  {
    GameSession game(GameSession::Options::In(dir));
    game.Frames(2);
    GameRenderer& renderer = game.renderer();
    ObjectController* crate = game.logic().GetObjectTemplate(Constants::ObjectType::CRATE);
    double settleFrames = 0.0;
    for (int i = 0; i < nObjects; ++i) {
      renderer.PickObject(*crate, true);
      game.RunUntil([&] { return renderer.canDropObject; }, 2.0f);
      // Drop over the middle of the stack, as a careful player would.
      SceneObject& offered = renderer.currentObject->sceneObject();
      offered.SetPosition({0.0f, offered.position().y, 0.0f});
      renderer.DropObject();
      int frames = 0;
      game.Step();
      while (!renderer.isStable() && frames < 60 * 10) {
        game.Step();
        ++frames;
      }
      settleFrames += frames;
    }
    figures.meanSettleFrames = settleFrames / nObjects;
    std::vector<double> micros;
    for (int i = 0; i < 600; ++i) {
      const auto start = std::chrono::steady_clock::now();
      game.Step();
      micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    figures.medianMicros = Percentile(micros, 0.5);
    figures.p99Micros = Percentile(micros, 0.99);
    figures.standing = static_cast<int>(renderer.spawnedObjects.size());
    for (const auto& o : renderer.spawnedObjects) {
      if (o && o->sceneObject().position().y < 0.0f) --figures.standing;
    }
  }
  std::filesystem::remove_all(dir);
  return figures;
}

}  // namespace

int main() {
  std::printf("%8s %14s %14s %18s %10s\n", "objects", "median (us)", "p99 (us)", "frames to settle", "standing");
  for (int n : {5, 10, 20, 30, 40}) {
    const Figures f = Measure(n);
    std::printf("%8d %14.1f %14.1f %18.1f %7d/%d\n", n, f.medianMicros, f.p99Micros, f.meanSettleFrames, f.standing, n);
    std::fflush(stdout);
  }
  return 0;
}
