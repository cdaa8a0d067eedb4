// What a headless run costs: the bot plays --stages stages of the real game with real physics and no
// renderer, the way tests, the difficulty report and the monkey run it. Prints game seconds per wall
// second and per CPU second of the process, and how that CPU time splits between Bullet's own steps (timed
// inside every physics world on the same drops, the bot's planning included) and the game's side
// (everything else: the components, the scheduler, the animations, the bot). The stages are played twice:
// untimed for the speed, then with Bullet's steps timed for the split (the clock reads cost CPU of their
// own, which the game never pays).
//
//   HeadlessBench [--stages N] [--seed S]      (30 stages, seed 1)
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

#include <unistd.h>

#include "Floor.h"
#include "harness/AutoPlayer.h"
#include "harness/GameSession.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Runtime.h"

int main(int argc, char** argv) {
  int stages = 30;
  int seed = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--stages") == 0 && i + 1 < argc) {
      stages = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
      seed = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: %s [--stages N] [--seed S]\n", argv[0]);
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
  const auto play = [&](bool timed) {
    Run run;
    fs::remove_all(dataDir);
    isle::PhysicsWorld::TimeBulletSteps(timed);
    {
      isle::GameSession game(isle::GameSession::Options::In(dataDir));
      isle::AutoPlayer bot(game, seed);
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
  const Run plain = play(false);
  const Run timed = play(true);
  const double gameSeconds = plain.gameSeconds, wall = plain.wall, cpu = plain.cpu;
  const std::size_t played = plain.played;
  if (timed.played != plain.played || std::abs(timed.gameSeconds - plain.gameSeconds) > 1e-3 * plain.gameSeconds) {
    std::printf("the timed run played differently (%zu stages, %.1f s of game time): its split is only a guide\n",
                timed.played, timed.gameSeconds);
  }
  // The split of the timed run, applied to the untimed run's CPU: Bullet's steps cost the same either way.
  const double bullet = timed.bullet;
  const double perCpu = cpu > 0.0 ? gameSeconds / cpu : 0.0;
  const double gameShare = cpu > 0.0 ? std::max(cpu - bullet, 0.0) / cpu : 0.0;
  std::printf(
      "%zu stages: %.1f s of game time in %.2f s wall, %.2f s CPU: %.1fx per wall second, %.1fx per CPU "
      "second\n",
      played, gameSeconds, wall, cpu, wall > 0.0 ? gameSeconds / wall : 0.0, perCpu);
  std::printf(
      "of the CPU time: Bullet's own steps %.2f s (%.0f %%), the game's side %.2f s (%.0f %%); Bullet alone "
      "would run %.1fx per CPU second\n",
      bullet, 100.0 * (1.0 - gameShare), cpu - bullet, 100.0 * gameShare, bullet > 0.0 ? gameSeconds / bullet : 0.0);
  std::printf("figure: headless per CPU second, %d stages: %.1f x\n", stages, perCpu);
  std::printf("figure: headless per wall second, %d stages: %.1f x\n", stages, wall > 0.0 ? gameSeconds / wall : 0.0);
  std::printf("figure: headless, Bullet alone per CPU second, %d stages: %.1f x\n", stages,
              bullet > 0.0 ? gameSeconds / bullet : 0.0);
  std::printf("figure: headless, the game's share of CPU, %d stages: %.0f %%\n", stages, 100.0 * gameShare);
  return played == static_cast<std::size_t>(stages) ? 0 : 1;
}
