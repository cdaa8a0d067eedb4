#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <SDL.h>
#include <fmt/format.h>

#include "app/CommandLine.h"
#include "app/ScratchDataDir.h"
#include "app/WindowApp.h"
#include "content/ContentValidator.h"
#include "harness/AutoPlayer.h"
#include "harness/GameSession.h"
#include "harness/Monkey.h"
#include "platform/os/DataDirLock.h"
#include "platform/os/Log.h"
#include "platform/os/QuitSignal.h"
#include "platform/scene/Runtime.h"
#include "platform/store/PrefStore.h"

namespace {

int ValidateContent(isle::Runtime& runtime) {
  const auto result = isle::ContentValidator::Validate(runtime);
  for (const auto& line : result.checked) std::printf("ok  %s\n", line.c_str());
  if (result.fault) {
    std::fprintf(stderr, "islestack: %s\n", result.fault->c_str());
    return 1;
  }
  std::printf("content is valid: %zu items checked\n", result.checked.size());
  return 0;
}

/// Makes the data directory when missing; the reason when it cannot be used at all. A directory that
/// exists but is read-only is usable: the store is read and changes stay in memory.
std::optional<std::string> PrepareDataDir(const std::filesystem::path& dir) {
  if (dir.empty()) return "no directory could be made for this run";
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error) return error.message();
  if (!std::filesystem::is_directory(dir, error)) return "it is not a directory";
  return std::nullopt;
}

/// A quit asked by a signal ends the headless loops as the close of the window ends its loop; the game
/// then closes as usual, so the store commits what is pending and the log is written out.
void NoteQuit(isle::GameSession& game) {
  if (const int signal = isle::QuitSignal::Received()) {
    game.runtime().log().Write(fmt::format("Quitting on {}", isle::QuitSignal::Name(signal)));
  }
}

int RunMonkey(const isle::CommandLine& line, const std::filesystem::path& dataDir) {
  isle::GameSession game(isle::GameSession::Options::In(dataDir));
  isle::Monkey monkey(game, line.seed.value_or(1));
  const auto wallStart = std::chrono::steady_clock::now();
  const auto& s = monkey.Run(static_cast<float>(line.seconds));
  NoteQuit(game);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  if (s.broken) {
    std::printf("monkey: invariant broken: %s (seed %d, game time %.2f s)\n", s.broken->c_str(), s.seed,
                static_cast<double>(s.brokenAt));
    return 1;
  }
  std::printf(
      "monkey: seed %d, %.1f s of game time (%lld frames, %.1f s wall), %d presses (%d double taps), "
      "%d random taps, %d back presses, %d ads (%d closed early), %d ad service failures, %d stages "
      "completed, %lld invariant checks, none broken\n",
      s.seed, static_cast<double>(s.gameSeconds), static_cast<long long>(s.frames), wall, s.presses, s.doubleTaps,
      s.taps, s.backs, s.adsShown, s.adsClosedEarly, s.adFailureSwitches, s.stagesCompleted,
      static_cast<long long>(s.checks));
  return 0;
}

int PlayHeadless(const isle::CommandLine& line, isle::GameSession& game);

/// A run that played on while its saves failed must not end as if all went well: the player's shell or
/// the tool that started it learns that the progress shown was not kept.
int SavedOrFailed(isle::GameSession& game, int status) {
  isle::PrefStore& prefs = game.runtime().prefs();
  prefs.Flush();
  if (!prefs.HasUnsavedChanges()) return status;
  std::fprintf(stderr, "islestack: progress of this run could not be saved to %s (%llu failed commits)\n",
               prefs.path().c_str(), static_cast<unsigned long long>(prefs.nFailedCommits()));
  return status == 0 ? 1 : status;
}

int RunHeadless(const isle::CommandLine& line, const std::filesystem::path& dataDir) {
  if (line.monkey) return RunMonkey(line, dataDir);
  isle::GameSession game(isle::GameSession::Options::In(dataDir));
  return SavedOrFailed(game, PlayHeadless(line, game));
}

int PlayHeadless(const isle::CommandLine& line, isle::GameSession& game) {
  if (!line.autoplay) {
    const int frames = line.frames > 0 ? line.frames : 600;
    int ran = 0;
    for (; ran < frames && isle::QuitSignal::Received() == 0; ++ran) game.Step();
    NoteQuit(game);
    std::printf("ran %d frames headless (%.2f s of game time)\n", ran,
                static_cast<double>(game.runtime().clock().time()));
    return 0;
  }
  isle::AutoPlayer bot(game, line.seed.value_or(1));
  const auto wallStart = std::chrono::steady_clock::now();
  // Every stage is well within ten minutes of game time, even with restarts.
  constexpr float SECONDS_PER_STAGE = 600.0f;
  std::size_t printed = 0;
  int firstTries = 0, drops = 0, restarts = 0, skips = 0;
  while (bot.results().size() < static_cast<std::size_t>(line.stages)) {
    const std::size_t before = bot.results().size();
    bot.Play(1, SECONDS_PER_STAGE);
    if (isle::QuitSignal::Received() != 0) break;
    if (bot.results().size() == before) {
      std::printf("the bot could not finish a stage within %.0f s of game time\n",
                  static_cast<double>(SECONDS_PER_STAGE));
      break;
    }
    for (; printed < bot.results().size(); ++printed) {
      const auto& r = bot.results()[printed];
      firstTries += r.firstTry ? 1 : 0;
      drops += r.nDrops;
      restarts += r.nRestarts;
      skips += r.skipped ? 1 : 0;
      std::printf("area %d stage %d: %d objects, %d drops, %d restarts, %.1f s%s\n", r.area, r.stage, r.nObjects,
                  r.nDrops, r.nRestarts, static_cast<double>(r.gameSeconds),
                  r.firstTry ? ", first try" : (r.skipped ? ", skipped" : ""));
      std::fflush(stdout);
    }
  }
  NoteQuit(game);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  const double gameSeconds = static_cast<double>(game.runtime().clock().time());
  std::printf(
      "summary: %zu stages, %d first tries, %d skipped, %d drops, %d restarts, %.1f s of game time in %.1f s "
      "(%.1fx)\n",
      bot.results().size(), firstTries, skips, drops, restarts, gameSeconds, wall, wall > 0 ? gameSeconds / wall : 0.0);
  return bot.results().size() == static_cast<std::size_t>(line.stages) ? 0 : 1;
}

int Run(const isle::CommandLine& line, const std::filesystem::path& dataDir) {
  if (line.validateContent) {
    isle::Runtime runtime(isle::RuntimeConfig{.dataDir = dataDir, .logToStderr = true});
    return ValidateContent(runtime);
  }
  if (line.headless) return RunHeadless(line, dataDir);
  return isle::WindowApp::Run(line, dataDir);
}

}  // namespace

int main(int argc, char** argv) {
  const auto line = isle::CommandLine::Parse(std::vector<std::string>(argv + 1, argv + argc));
  if (line.error) {
    std::fprintf(stderr, "islestack: %s\n\n%s", line.error->c_str(), isle::CommandLine::Usage());
    return 2;
  }
  if (line.help) {
    std::fputs(isle::CommandLine::Usage(), stdout);
    return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 ? 0 : 1;
  }
  isle::Log::FlushOnCrash();
  isle::QuitSignal::Install();
  // Only the window plays on the player's own save by default.
  const bool ownStore = !line.validateContent && !line.headless;
  std::optional<isle::ScratchDataDir> scratch;
  std::filesystem::path dataDir = line.dataDir;
  if (dataDir.empty()) {
    if (ownStore) {
      std::string why;
      dataDir = isle::Runtime::DefaultDataDir(&why);
      if (dataDir.empty()) {
        // Never some other directory in its place: the player would find their progress gone next time.
        const std::string message = "islestack: the per-user preference directory could not be made (" + why +
                                    "); use --data-dir DIR to keep progress elsewhere";
        std::fprintf(stderr, "%s\n", message.c_str());
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Islestack", message.c_str(), nullptr);
        return 1;
      }
    } else {
      dataDir = scratch.emplace().path();
    }
  }
  if (auto reason = PrepareDataDir(dataDir)) {
    std::fprintf(stderr, "islestack: cannot use the data directory %s: %s\n", dataDir.c_str(), reason->c_str());
    return 1;
  }
  try {
    int status = Run(line, dataDir);
    // Lines that did not reach stdout (a full disk, a closed pipe) are a failed run, not a quiet one.
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
      std::fprintf(stderr, "islestack: the output could not be written: %s\n", std::strerror(errno));
      if (status == 0) status = 1;
    }
    // The shell's way of saying that a signal cut the run short, once everything is written out.
    if (const int signal = isle::QuitSignal::Received()) return 128 + signal;
    return status;
  } catch (const isle::DataDirLock::Refused& error) {
    // A second copy on the same directory would write over the first one's progress; so would any copy
    // on a directory that cannot be locked.
    const std::string message = std::string("islestack: ") + error.what();
    std::fprintf(stderr, "%s\n", message.c_str());
    if (ownStore) SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Islestack", message.c_str(), nullptr);
    return 3;
  }
}
