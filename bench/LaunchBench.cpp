// What the game costs as a process, measured by launching the real binary:
//
// - Start-up: from the launch to the first drawn menu frame, "cold" (a new data directory and an empty
//   driver shader cache, as on the first run after installing), "warm" (both kept from a run before), and
//   with the game's own program cache kept but the driver's emptied.
//   Prints the time until the game's "First frame drawn" line reached this process, and the figure the game
//   logs itself (from its own process start, to 10 ms).
// - Memory while playing: the bot plays in the window for a while at each quality level; prints the peak
//   resident size, the peak of its anonymous part (the game's heap and the driver's buffers, not the code
//   of the libraries), and how much the anonymous part grew over the second half of the run (flat: ~0).
//
//   LaunchBench [--binary PATH] [--runs N] [--seconds S] [--only startup|memory]
//
// The binary defaults to the islestack beside this program. Runs under SDL's offscreen driver (its swap
// never waits, so the window loop paces itself) unless SDL_VIDEODRIVER says otherwise. Each figure also
// goes out as a line "figure: <name>: <value>" for scripts/bench.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/os/Log.h"
#include "platform/store/PrefStore.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const auto rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(values.size())));
  return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

/// The game started with `args`, its stderr read through a pipe.
struct Child {
  pid_t pid = -1;
  int output = -1;
  Clock::time_point launched;
};

Child Launch(const fs::path& binary, const std::vector<std::string>& args, const fs::path& shaderCache) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return {};
  Child child;
  child.launched = Clock::now();
  child.pid = fork();
  if (child.pid == 0) {
    dup2(pipeEnds[1], STDERR_FILENO);
    dup2(pipeEnds[1], STDOUT_FILENO);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    setenv("MESA_SHADER_CACHE_DIR", shaderCache.c_str(), 1);
    std::vector<char*> argv;
    std::string program = binary.string();
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(pipeEnds[1]);
  child.output = pipeEnds[0];
  return child;
}

/// Reads the child's output until a line holds `marker` (returned, with when it came) or the child ends.
std::optional<std::pair<std::string, Clock::time_point>> WaitForLine(Child& child, const std::string& marker,
                                                                     double timeoutSeconds) {
  std::string pending;
  const Clock::time_point deadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeoutSeconds));
  while (Clock::now() < deadline) {
    pollfd fd{child.output, POLLIN, 0};
    if (poll(&fd, 1, 50) <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(child.output, buffer, sizeof buffer);
    if (n <= 0) return std::nullopt;
    const Clock::time_point at = Clock::now();
    pending.append(buffer, static_cast<std::size_t>(n));
    for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
      std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      if (line.find(marker) != std::string::npos) return std::make_pair(line, at);
    }
  }
  return std::nullopt;
}

/// Drains and closes the output, and waits for the child (ending it first when `stop`).
void Finish(Child& child, bool stop) {
  if (stop) kill(child.pid, SIGTERM);
  char buffer[4096];
  while (read(child.output, buffer, sizeof buffer) > 0) {
  }
  close(child.output);
  int status = 0;
  waitpid(child.pid, &status, 0);
}

/// A field of /proc/<pid>/status in kB, or -1.
long StatusKb(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
  }
  return -1;
}

void Figure(const std::string& name, double value, const char* unit) {
  std::printf("figure: %s: %.1f %s\n", name.c_str(), value, unit);
}

void StartUp(const fs::path& binary, const fs::path& work, int runs) {
  std::printf("%-54s %8s %8s %8s   (ms)\n", "start-up to the first menu frame", "min", "median", "max");
  // Cold: nothing kept. Warm: the game's data directory (its program cache included) and the driver's
  // shader cache kept from the run before. In between: the game's programs kept, the driver's cache empty.
  enum class Start { COLD, DRIVER_CACHE_EMPTY, WARM };
  for (const Start start : {Start::COLD, Start::DRIVER_CACHE_EMPTY, Start::WARM}) {
    const bool warm = start == Start::WARM;
    std::vector<double> seen;
    std::vector<double> logged;
    const std::string mode = start == Start::COLD ? "cold" : start == Start::WARM ? "warm" : "driver-cold";
    const fs::path dataDir = work / (mode + "-data");
    const fs::path cache = work / (mode + "-cache");
    for (int run = start == Start::COLD ? 0 : -1; run < runs; ++run) {
      if (start == Start::COLD) fs::remove_all(dataDir);
      if (!warm) fs::remove_all(cache);
      fs::create_directories(cache);
      Child child = Launch(binary, {"--data-dir", dataDir.string(), "--frames", "1"}, cache);
      if (child.pid < 0) return;
      const auto line = WaitForLine(child, "First frame drawn", 30.0);
      Finish(child, false);
      if (!line || run < 0) continue;  // the warm runs' first run fills the caches
      seen.push_back(Millis(line->second - child.launched));
      const std::size_t at = line->first.find("First frame drawn ");
      logged.push_back(std::atof(line->first.c_str() + at + std::strlen("First frame drawn ")));
    }
    const std::string name = start == Start::COLD   ? "cold (empty caches)"
                             : start == Start::WARM ? "warm"
                                                    : "driver's shader cache empty";
    std::printf("%-54s %8.0f %8.0f %8.0f\n", (name + ", launch to its log line").c_str(), Percentile(seen, 0.0),
                Percentile(seen, 0.5), Percentile(seen, 1.0));
    std::printf("%-54s %8.0f %8.0f %8.0f\n", (name + ", the game's own figure").c_str(), Percentile(logged, 0.0),
                Percentile(logged, 0.5), Percentile(logged, 1.0));
    Figure("start-up, " + mode, Percentile(seen, 0.5), "ms");
  }
}

void Memory(const fs::path& binary, const fs::path& work, double seconds) {
  std::printf("%-40s %10s %14s %14s   (MB)\n", "memory while the bot plays", "peak RSS", "peak anonymous",
              "anon. growth");
  for (const int quality : {1, 0}) {
    const fs::path dataDir = work / ("memory-" + std::to_string(quality));
    fs::remove_all(dataDir);
    fs::create_directories(dataDir);
    {
      isle::Log quiet;
      isle::PrefStore prefs(dataDir / "prefs.sqlite", quiet);
      prefs.SetInt("highQuality", quality);
    }
    Child child = Launch(binary, {"--data-dir", dataDir.string(), "--autoplay", "--stages", "1000"}, work / "cache");
    if (child.pid < 0) return;
    // Keep the pipe drained so the game never blocks on its log.
    std::thread drain([fd = child.output] {
      char buffer[4096];
      while (read(fd, buffer, sizeof buffer) > 0) {
      }
    });
    long peakAnon = 0;
    long anonAtHalf = -1;
    long anonAtEnd = 0;
    const Clock::time_point start = Clock::now();
    while (Clock::now() - start < std::chrono::duration<double>(seconds)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      const long anon = StatusKb(child.pid, "RssAnon");
      if (anon < 0) break;
      peakAnon = std::max(peakAnon, anon);
      if (anonAtHalf < 0 && Clock::now() - start >= std::chrono::duration<double>(seconds / 2)) anonAtHalf = anon;
      anonAtEnd = anon;
    }
    const long peakRss = StatusKb(child.pid, "VmHWM");
    kill(child.pid, SIGTERM);
    drain.join();
    close(child.output);
    int status = 0;
    waitpid(child.pid, &status, 0);
    const std::string name = "quality " + std::to_string(quality);
    const double growth = anonAtHalf >= 0 ? static_cast<double>(anonAtEnd - anonAtHalf) / 1024.0 : 0.0;
    const std::string label = name + ", " + std::to_string(static_cast<int>(seconds)) + " s";
    std::printf("%-40s %10.1f %14.1f %14.1f\n", label.c_str(), static_cast<double>(peakRss) / 1024.0,
                static_cast<double>(peakAnon) / 1024.0, growth);
    Figure("memory, " + name + ", peak RSS", static_cast<double>(peakRss) / 1024.0, "MB");
    Figure("memory, " + name + ", peak anonymous", static_cast<double>(peakAnon) / 1024.0, "MB");
  }
}

}  // namespace

int main(int argc, char** argv) {
  fs::path binary = fs::path(argv[0]).parent_path() / "islestack";
  int runs = 5;
  double seconds = 20.0;
  std::string only;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--binary") == 0 && i + 1 < argc) {
      binary = argv[++i];
    } else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
      seconds = std::max(2.0, std::atof(argv[++i]));
    } else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
      only = argv[++i];
    } else {
      std::fprintf(stderr, "usage: %s [--binary PATH] [--runs N] [--seconds S] [--only startup|memory]\n", argv[0]);
      return 2;
    }
  }
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  const fs::path work = fs::temp_directory_path() / ("islestack-launchbench-" + std::to_string(::getpid()));
  fs::create_directories(work);
  std::printf("%s, LP_NUM_THREADS=%s\n", binary.c_str(),
              std::getenv("LP_NUM_THREADS") != nullptr ? std::getenv("LP_NUM_THREADS") : "(unset)");
  if (only.empty() || only == "startup") StartUp(binary, work, runs);
  if (only.empty() || only == "memory") Memory(binary, work, seconds);
  std::error_code ignored;
  fs::remove_all(work, ignored);
  return 0;
}
