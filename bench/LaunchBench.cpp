// What the game costs as a process, measured by launching the real binary:
//
// - Start-up: from the launch to the first drawn menu frame, "cold" (a new data directory and an empty
//   driver shader cache, as on the first run after installing), "warm" (both kept from a run before), and
//   with the game's own program cache kept but the driver's emptied.
//   Prints the time until the game's "First frame drawn" line reached this process, the figure the game
//   logs itself (from its own process start, to 10 ms), and the CPU time the game's process had spent by
//   then over all its threads. Each run is taken in turns with the floor: this program started again as a
//   bare window that draws one frame of a clear and one quad (--floor), whose start costs the same for
//   loading SDL, GL and the driver.
// - Memory while playing: the bot plays in the window for a while at each quality level; prints the peak
//   resident size, the peak of its anonymous part (the game's heap and the driver's buffers, not the code
//   of the libraries), and how much the anonymous part grew over the second half of the run (flat: ~0).
//   The floor drawing its frame for as long gives the driver's own share; the game's is the difference.
// - Frame trace (--only trace): the bot plays in the window for --seconds with ISLE_FRAME_TRACE on; prints
//   the frame times' spread, wall and CPU, the worst frames and whether they built a program, and how many
//   frames in play took over 50 ms while building one.
//
//   LaunchBench [--binary PATH] [--runs N] [--seconds S] [--only startup|memory|trace]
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
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Floor.h"
#include "platform/gl/GlContext.h"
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

Child Launch(const fs::path& binary, const std::vector<std::string>& args, const fs::path& shaderCache,
             const std::string& tracePath = "") {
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
    if (!tracePath.empty()) setenv("ISLE_FRAME_TRACE", tracePath.c_str(), 1);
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

/// Reads the child's output until a line holds `marker` (returned, with when it came) or the child ends;
/// the lines before it go to `before` when given.
std::optional<std::pair<std::string, Clock::time_point>> WaitForLine(Child& child, const std::string& marker,
                                                                     double timeoutSeconds,
                                                                     std::vector<std::string>* before = nullptr) {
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
      if (before != nullptr) before->push_back(line);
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

/// The start's phases in the order the game names them, each with its CPU time in every run.
using Phases = std::vector<std::pair<std::string, std::vector<double>>>;

/// Adds the figures of one "Start-up CPU by phase: NAME N ms, NAME N ms, ..., programs built K (N ms of it)"
/// line to `phases`.
void AddPhases(const std::string& line, Phases& phases) {
  std::string rest = line.substr(line.find(':') + 1);
  std::istringstream parts(rest);
  for (std::string part; std::getline(parts, part, ',');) {
    std::string name;
    double ms = 0.0;
    if (part.rfind(" programs built ", 0) == 0) {
      // "programs built 6 (81 ms of it)": the CPU the first frame's programs took, within the phases above.
      name = "building programs (within the above)";
      const std::size_t open = part.find('(');
      if (open == std::string::npos) continue;
      ms = std::atof(part.c_str() + open + 1);
    } else {
      const std::size_t unit = part.rfind(" ms");
      const std::size_t space = unit == std::string::npos ? std::string::npos : part.rfind(' ', unit - 1);
      if (space == std::string::npos || space == 0) continue;
      name = part.substr(1, space - 1);
      ms = std::atof(part.c_str() + space + 1);
    }
    auto found = std::find_if(phases.begin(), phases.end(), [&](const auto& p) { return p.first == name; });
    if (found == phases.end()) found = phases.insert(phases.end(), {name, {}});
    found->second.push_back(ms);
  }
}

void StartUp(const fs::path& binary, const fs::path& work, int runs) {
  std::printf("%-54s %8s %8s %8s   (ms)\n", "start-up to the first menu frame", "min", "median", "max");
  const fs::path self = fs::read_symlink("/proc/self/exe");
  // Cold: nothing kept. Warm: the game's data directory (its program cache included) and the driver's
  // shader cache kept from the run before. In between: the game's programs kept, the driver's cache empty.
  enum class Start { COLD, DRIVER_CACHE_EMPTY, WARM };
  for (const Start start : {Start::COLD, Start::DRIVER_CACHE_EMPTY, Start::WARM}) {
    const bool warm = start == Start::WARM;
    std::vector<double> seen;
    std::vector<double> logged;
    std::vector<double> cpu;
    std::vector<double> floorSeen;
    std::vector<double> floorCpu;
    Phases phases;
    const std::string mode = start == Start::COLD ? "cold" : start == Start::WARM ? "warm" : "driver-cold";
    const fs::path dataDir = work / (mode + "-data");
    const fs::path cache = work / (mode + "-cache");
    for (int run = start == Start::COLD ? 0 : -1; run < runs; ++run) {
      if (start == Start::COLD) fs::remove_all(dataDir);
      if (!warm) fs::remove_all(cache);
      fs::create_directories(cache);
      Child child = Launch(binary, {"--data-dir", dataDir.string(), "--frames", "1"}, cache);
      if (child.pid < 0) return;
      std::vector<std::string> earlier;
      const auto line = WaitForLine(child, "First frame drawn", 30.0, &earlier);
      Finish(child, false);
      if (!line || run < 0) continue;  // the warm runs' first run fills the caches
      for (const std::string& e : earlier) {
        if (e.find("Start-up CPU by phase:") != std::string::npos) AddPhases(e, phases);
      }
      seen.push_back(Millis(line->second - child.launched));
      const std::size_t at = line->first.find("First frame drawn ");
      logged.push_back(std::atof(line->first.c_str() + at + std::strlen("First frame drawn ")));
      const std::size_t comma = line->first.find(", ", at);
      if (comma != std::string::npos) cpu.push_back(std::atof(line->first.c_str() + comma + 2));
      // In turns: the floor's start right after the game's, with the driver's cache as the game had it.
      Child floor = Launch(self, {"--floor", "0"}, cache);
      if (floor.pid < 0) continue;
      const auto floorLine = WaitForLine(floor, "First frame drawn", 30.0);
      Finish(floor, false);
      if (!floorLine) continue;
      floorSeen.push_back(Millis(floorLine->second - floor.launched));
      const std::size_t floorComma = floorLine->first.find(", ");
      if (floorComma != std::string::npos) floorCpu.push_back(std::atof(floorLine->first.c_str() + floorComma + 2));
    }
    const std::string name = start == Start::COLD   ? "cold (empty caches)"
                             : start == Start::WARM ? "warm"
                                                    : "driver's shader cache empty";
    if (seen.empty()) {
      // A start that never printed its line is no figure at all, never a zero that passes for fast.
      std::printf("%s: no launch printed its \"First frame drawn\" line, so there is no figure\n", name.c_str());
      continue;
    }
    std::printf("%-54s %8.0f %8.0f %8.0f\n", (name + ", launch to its log line").c_str(), Percentile(seen, 0.0),
                Percentile(seen, 0.5), Percentile(seen, 1.0));
    std::printf("%-54s %8.0f %8.0f %8.0f\n", (name + ", the game's own figure").c_str(), Percentile(logged, 0.0),
                Percentile(logged, 0.5), Percentile(logged, 1.0));
    std::printf("%-54s %8.0f %8.0f %8.0f\n", (name + ", CPU time, all threads").c_str(), Percentile(cpu, 0.0),
                Percentile(cpu, 0.5), Percentile(cpu, 1.0));
    std::printf("%-54s %8.0f %8.0f %8.0f\n", "  the floor in turns, launch to its line", Percentile(floorSeen, 0.0),
                Percentile(floorSeen, 0.5), Percentile(floorSeen, 1.0));
    std::printf("%-54s %8.0f %8.0f %8.0f\n", "  the floor in turns, CPU time", Percentile(floorCpu, 0.0),
                Percentile(floorCpu, 0.5), Percentile(floorCpu, 1.0));
    for (const auto& [phase, values] : phases) {
      std::printf("%-54s %8.0f %8.0f %8.0f\n", ("  CPU in phase: " + phase).c_str(), Percentile(values, 0.0),
                  Percentile(values, 0.5), Percentile(values, 1.0));
    }
    Figure("start-up, " + mode, Percentile(seen, 0.5), "ms");
    Figure("start-up CPU, " + mode, Percentile(cpu, 0.5), "ms");
    Figure("start-up floor CPU, " + mode, Percentile(floorCpu, 0.5), "ms");
  }
}

void Memory(const fs::path& binary, const fs::path& work, double seconds) {
  std::printf("%-40s %10s %14s %14s   (MB)\n", "memory while the bot plays", "peak RSS", "peak anonymous",
              "anon. growth");
  const fs::path self = fs::read_symlink("/proc/self/exe");
  for (const int quality : {1, 0, -1}) {  // -1: the floor
    const fs::path dataDir = work / ("memory-" + std::to_string(quality));
    fs::remove_all(dataDir);
    fs::create_directories(dataDir);
    if (quality >= 0) {
      isle::Log quiet;
      isle::PrefStore prefs(dataDir / "prefs.sqlite", quiet);
      prefs.SetInt("highQuality", quality);
    }
    Child child = quality >= 0 ? Launch(binary, {"--data-dir", dataDir.string(), "--autoplay", "--stages", "1000"},
                                        work / "cache")
                               : Launch(self, {"--floor", std::to_string(seconds + 5.0)}, work / "cache");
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
    const std::string name = quality >= 0 ? "quality " + std::to_string(quality) : "the floor";
    const double growth = anonAtHalf >= 0 ? static_cast<double>(anonAtEnd - anonAtHalf) / 1024.0 : 0.0;
    const std::string label = name + ", " + std::to_string(static_cast<int>(seconds)) + " s";
    std::printf("%-40s %10.1f %14.1f %14.1f\n", label.c_str(), static_cast<double>(peakRss) / 1024.0,
                static_cast<double>(peakAnon) / 1024.0, growth);
    Figure("memory, " + name + ", peak RSS", static_cast<double>(peakRss) / 1024.0, "MB");
    Figure("memory, " + name + ", peak anonymous", static_cast<double>(peakAnon) / 1024.0, "MB");
  }
}

/// The floor's process: a bare window drawing a clear and one quad, for `seconds` (its first frame only
/// when 0), saying when its first frame was drawn and the CPU time spent by then.
int FloorChild(double seconds) {
  auto made = isle::GlContext::CreateHidden({540, 960});
  if (!made) {
    std::fprintf(stderr, "LaunchBench --floor: %s\n", made.error().c_str());
    return 1;
  }
  auto& context = *made;
  isle::bench::FloorFrame floor;
  if (std::string error; !floor.Create(error)) {
    std::fprintf(stderr, "LaunchBench --floor: %s\n", error.c_str());
    return 1;
  }
  const Clock::time_point start = Clock::now();
  floor.Draw(context->size());
  context->Present();
  context->Finish();
  std::printf("First frame drawn, %.0f ms of CPU\n", isle::bench::ProcessCpuMillis());
  std::fflush(stdout);
  while (Clock::now() - start < std::chrono::duration<double>(seconds)) {
    floor.Draw(context->size());
    context->Present();
    context->Finish();
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
  }
  return 0;
}

/// One line of the game's frame trace.
struct TracedFrame {
  int index = 0;
  double ms = 0.0;
  double cpuMs = 0.0;
  int built = 0;
  float scale = 1.0f;
  int state = 0;
};

void Trace(const fs::path& binary, const fs::path& work, double seconds) {
  const fs::path dataDir = work / "trace-data";
  const fs::path tracePath = work / "trace.txt";
  fs::remove_all(dataDir);
  Child child =
      Launch(binary, {"--data-dir", dataDir.string(), "--autoplay", "--stages", "1000"}, work / "cache", tracePath);
  if (child.pid < 0) return;
  std::thread drain([fd = child.output] {
    char buffer[4096];
    while (read(fd, buffer, sizeof buffer) > 0) {
    }
  });
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  kill(child.pid, SIGTERM);
  drain.join();
  close(child.output);
  int status = 0;
  waitpid(child.pid, &status, 0);

  std::vector<TracedFrame> frames;
  std::ifstream file(tracePath);
  for (std::string line; std::getline(file, line);) {
    TracedFrame f;
    if (std::sscanf(line.c_str(), "frame %d: %lf ms, %lf ms CPU, %d programs built, scale %f, state %d", &f.index,
                    &f.ms, &f.cpuMs, &f.built, &f.scale, &f.state) == 6) {
      frames.push_back(f);
    }
  }
  if (frames.size() < 2) {
    std::printf("frame trace: no frames traced\n");
    return;
  }
  // The first frame's line holds the whole start; it is the start-up figure, not a frame.
  frames.erase(frames.begin());
  std::vector<double> wall;
  std::vector<double> cpu;
  int longBuilding = 0;
  int longInPlay = 0;
  int builtInPlay = 0;
  for (const TracedFrame& f : frames) {
    wall.push_back(f.ms);
    cpu.push_back(f.cpuMs);
    // A stage being played: an object offered, falling, settling, or a miss (GameLogic's states 2 to 5).
    const bool inPlay = f.state >= 2 && f.state <= 5;
    if (inPlay && f.built > 0) ++builtInPlay;
    if (inPlay && f.ms > 50.0) ++longInPlay;
    if (inPlay && f.ms > 50.0 && f.built > 0) ++longBuilding;
  }
  std::printf(
      "frame trace: %zu frames in %.0f s of play with the bot; wall ms median %.1f, p99 %.1f, max %.1f; "
      "CPU ms median %.1f, p99 %.1f, max %.1f\n",
      frames.size(), seconds, Percentile(wall, 0.5), Percentile(wall, 0.99), Percentile(wall, 1.0),
      Percentile(cpu, 0.5), Percentile(cpu, 0.99), Percentile(cpu, 1.0));
  std::vector<TracedFrame> worst = frames;
  std::sort(worst.begin(), worst.end(), [](const TracedFrame& a, const TracedFrame& b) { return a.ms > b.ms; });
  worst.resize(std::min<std::size_t>(worst.size(), 10));
  std::printf("the worst frames:\n");
  for (const TracedFrame& f : worst) {
    std::printf("  frame %6d: %7.1f ms, %6.1f ms CPU, state %d, scale %.2f%s\n", f.index, f.ms, f.cpuMs, f.state,
                static_cast<double>(f.scale), f.built > 0 ? ", built a program" : "");
  }
  std::printf("frames in play that built a program: %d; over 50 ms: %d, of them building a program: %d\n", builtInPlay,
              longInPlay, longBuilding);
  Figure("frames in play over 50 ms building a program", longBuilding, "frames");
  Figure("frames in play building a program", builtInPlay, "frames");
  Figure("frame trace, wall p99", Percentile(wall, 0.99), "ms");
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
    } else if (std::strcmp(argv[i], "--floor") == 0 && i + 1 < argc) {
      setenv("SDL_VIDEODRIVER", "offscreen", 0);
      return FloorChild(std::atof(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: %s [--binary PATH] [--runs N] [--seconds S] [--only startup|memory|trace]\n",
                   argv[0]);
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
  if (only == "trace") Trace(binary, work, seconds);
  std::error_code ignored;
  fs::remove_all(work, ignored);
  return 0;
}
