// What a headless run costs: the bot plays --stages stages of the real game with real physics and no
// renderer, the way tests, the difficulty report and the monkey run it. Prints game seconds per wall
// second and per CPU second of the process, and how that CPU time splits between Bullet's own steps (timed
// inside every physics world on the same drops) and the game's side (everything else: the components, the
// scheduler, the animations, the bot). The stages are played twice: untimed for the speed, then with
// Bullet's steps timed for the split (the clock reads cost CPU of their own, which the game never pays).
//
// Both of the bot's models play. The person model looks at the stack and taps, so its run costs what the
// game itself costs; the expert tries every spot in a copy of the physics before each tap, and those
// trials are Bullet steps too, so its run measures the bot's planning as much as the game.
//
//   HeadlessBench [--stages N] [--seed S] [--model person|expert]      (30 stages, seed 1, both models)
//
// Prints "figure: headless ..." lines for scripts/bench. Read the times from the release preset.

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
#include "harness/AutoPlayer.h"
#include "harness/GameSession.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Runtime.h"

int main(int argc, char** argv) {
  int stages = 30;
  int seed = 1;
  std::vector<isle::AutoPlayer::Model> models = {isle::AutoPlayer::Model::PERSON, isle::AutoPlayer::Model::EXPERT};
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--stages") == 0 && i + 1 < argc) {
      stages = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
      seed = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--model") == 0 && i + 1 < argc) {
      const std::string name = argv[++i];
      if (name != "person" && name != "expert") {
        std::fprintf(stderr, "HeadlessBench: --model is person or expert, not %s\n", name.c_str());
        return 2;
      }
      models = {name == "person" ? isle::AutoPlayer::Model::PERSON : isle::AutoPlayer::Model::EXPERT};
    } else {
      std::fprintf(stderr, "usage: %s [--stages N] [--seed S] [--model person|expert]\n", argv[0]);
      return 2;
    }
  }
#ifndef NDEBUG
  std::fprintf(stderr, "HeadlessBench: a debug build; read the times from the release preset\n");
#endif
  namespace fs = std::filesystem;
  const fs::path dataDir = fs::temp_directory_path() / ("islestack-headlessbench-" + std::to_string(::getpid()));
  fs::remove_all(dataDir);
  std::printf("headless, %d stages, seed %d, load %s\n", stages, seed, isle::bench::LoadAverage().c_str());
  // Twice over the same stages: untimed for the speed, then with Bullet's steps timed for the split,
  // since reading the CPU clock around every step costs CPU of its own.
  struct Run {
    double gameSeconds = 0.0, wall = 0.0, cpu = 0.0, bullet = 0.0;
    std::size_t played = 0;
  };
  const auto play = [&](isle::AutoPlayer::Model model, bool timed) {
    Run run;
    fs::remove_all(dataDir);
    isle::PhysicsWorld::TimeBulletSteps(timed);
    {
      isle::GameSession game(isle::GameSession::Options::In(dataDir));
      isle::AutoPlayer bot(game, seed, 0.5f, model);
      const double cpuStart = isle::bench::ProcessCpuMillis();
      const double bulletStart = isle::PhysicsWorld::BulletCpuSeconds();
      const auto wallStart = std::chrono::steady_clock::now();
      for (int stage = 0; stage < stages; ++stage) {
        const std::size_t before = bot.results().size();
        bot.Play(1, 600.0f);
        if (bot.results().size() == before) break;
      }
      run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
      run.cpu = (isle::bench::ProcessCpuMillis() - cpuStart) / 1000.0;
      run.bullet = isle::PhysicsWorld::BulletCpuSeconds() - bulletStart;
      run.gameSeconds = static_cast<double>(game.runtime().clock().time());
      run.played = bot.results().size();
    }
    isle::PhysicsWorld::TimeBulletSteps(false);
    std::error_code ignored;
    fs::remove_all(dataDir, ignored);
    return run;
  };
  bool allPlayed = true;
  for (const isle::AutoPlayer::Model model : models) {
    const Run plain = play(model, false);
    const Run timed = play(model, true);
    const double gameSeconds = plain.gameSeconds, wall = plain.wall, cpu = plain.cpu;
    const std::size_t played = plain.played;
    allPlayed = allPlayed && played == static_cast<std::size_t>(stages);
    const char* name = isle::AutoPlayer::ModelName(model);
    // The person's run is the game's own cost, and its figures keep their plain names; the expert's carry
    // the model's name, since its planning is in them.
    const std::string tag = model == isle::AutoPlayer::Model::PERSON ? "" : std::string(" with the ") + name + " bot";
    if (timed.played != plain.played || std::abs(timed.gameSeconds - plain.gameSeconds) > 1e-3 * plain.gameSeconds) {
      std::printf("%s: the timed run played differently (%zu stages, %.1f s of game time): its split is only a guide\n",
                  name, timed.played, timed.gameSeconds);
    }
    // The split of the timed run, applied to the untimed run's CPU: Bullet's steps cost the same either way.
    const double bullet = timed.bullet;
    const double perCpu = cpu > 0.0 ? gameSeconds / cpu : 0.0;
    const double gameShare = cpu > 0.0 ? std::max(cpu - bullet, 0.0) / cpu : 0.0;
    std::printf(
        "%s model, %zu stages: %.1f s of game time in %.2f s wall, %.2f s CPU: %.1fx per wall second, %.1fx per "
        "CPU second\n",
        name, played, gameSeconds, wall, cpu, wall > 0.0 ? gameSeconds / wall : 0.0, perCpu);
    std::printf(
        "  of the CPU time: Bullet's own steps %.2f s (%.0f %%), the game's side %.2f s (%.0f %%); Bullet alone "
        "would run %.1fx per CPU second\n",
        bullet, 100.0 * (1.0 - gameShare), cpu - bullet, 100.0 * gameShare, bullet > 0.0 ? gameSeconds / bullet : 0.0);
    std::printf("figure: headless%s per CPU second, %d stages: %.1f x\n", tag.c_str(), stages, perCpu);
    std::printf("figure: headless%s per wall second, %d stages: %.1f x\n", tag.c_str(), stages,
                wall > 0.0 ? gameSeconds / wall : 0.0);
    std::printf("figure: headless%s, Bullet alone per CPU second, %d stages: %.1f x\n", tag.c_str(), stages,
                bullet > 0.0 ? gameSeconds / bullet : 0.0);
    std::printf("figure: headless%s, the game's share of CPU, %d stages: %.0f %%\n", tag.c_str(), stages,
                100.0 * gameShare);
  }
  return allPlayed ? 0 : 1;
}
