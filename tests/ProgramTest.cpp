#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <chrono>
#include <csignal>
#include <thread>
#include <utility>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ChildProcess.h"
#include "TestRuntime.h"

// The `islestack` program's own diagnostics, run as a player's shell runs it.
namespace isle {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

class ProgramTest : public testing::Test {
 protected:
  /// The program with a home of its own (so no test can reach a real player's save), drawing offscreen.
  test::ChildProcess::Options Run(std::vector<std::string> args) {
    test::ChildProcess::Options options;
    options.args = std::move(args);
    options.outputDir = dir.path() / ("run" + std::to_string(nRuns++));
    options.env = {{"HOME", home().string()},        {"XDG_DATA_HOME", (home() / "share").string()},
                   {"TMPDIR", scratch().string()},   {"ISLE_ASSETS", ""},
                   {"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "dummy"},
                   {"LP_NUM_THREADS", "2"}};
    fs::create_directories(home() / "share");
    fs::create_directories(scratch());
    return options;
  }
  fs::path home() const { return dir.path() / "home"; }
  fs::path scratch() const { return dir.path() / "tmp"; }
  /// Every file under `root` with its contents, to see that nothing there changed.
  static std::map<std::string, std::string> Snapshot(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      files[fs::relative(entry.path(), root).string()] =
          entry.is_regular_file() ? test::ChildProcess::Read(entry.path()) : "<dir>";
    }
    return files;
  }

  test::TempDir dir;
  int nRuns = 0;
};

TEST_F(ProgramTest, AnUncreatableDataDirectoryStopsEveryModeWithAMessage) {
  std::ofstream(dir.path() / "file") << "a file where a directory should be";
  const std::string dataDir = (dir.path() / "file" / "data").string();
  const std::vector<std::vector<std::string>> modes = {{"--headless", "--frames", "5"},
                                                       {"--headless", "--autoplay", "--stages", "1"},
                                                       {"--validate-content"},
                                                       {"--frames", "1"}};
  for (auto args : modes) {
    SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : ""));
    args.insert(args.end(), {"--data-dir", dataDir});
    test::ChildProcess game(Run(args));
    EXPECT_EQ(game.ExitCode(), 1) << game.Stderr();
    EXPECT_THAT(game.Stderr(), HasSubstr("islestack: cannot use the data directory " + dataDir + ": "));
  }
}

TEST_F(ProgramTest, AScreenshotThatCannotBeSavedIsAFailure) {
  const fs::path good = dir.path() / "menu.png";
  test::ChildProcess saved(
      Run({"--frames", "2", "--screenshot", good.string(), "--data-dir", (dir.path() / "d").string()}));
  const int savedExit = saved.ExitCode();
  if (savedExit != 0 && saved.Stderr().find("cannot open the window") != std::string::npos) {
    GTEST_SKIP() << "no offscreen window here: " << saved.Stderr();
  }
  EXPECT_EQ(savedExit, 0) << saved.Stderr();
  EXPECT_TRUE(fs::is_regular_file(good));

  const fs::path bad = dir.path() / "missing" / "menu.png";
  test::ChildProcess failed(
      Run({"--frames", "2", "--screenshot", bad.string(), "--data-dir", (dir.path() / "d").string()}));
  EXPECT_EQ(failed.ExitCode(), 1);
  EXPECT_THAT(failed.Stderr(), HasSubstr("Screenshot not saved: "));
  EXPECT_THAT(failed.Stderr(), HasSubstr("islestack: the screenshot " + bad.string() + " was not saved"));

  // Without a window there is nothing to take a picture of.
  test::ChildProcess headless(Run({"--headless", "--screenshot", good.string()}));
  EXPECT_EQ(headless.ExitCode(), 2);
  EXPECT_THAT(headless.Stderr(), HasSubstr("--screenshot needs the window"));
}

// An option the chosen mode would ignore is said, with the usage, rather than run as if it were not there.
TEST_F(ProgramTest, CombinationsTheGameWouldIgnoreAreUsageErrors) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--screenshot", ""}, "--screenshot needs a file name"},
      {{"--headless", "--stages", "3"}, "--stages counts the bot's stages; use it with --autoplay"},
      {{"--headless", "--frames", "0"}, "--frames needs a number of frames above 0"},
      {{"--frames", "0"}, "--frames needs a number of frames above 0"},
      {{"--headless", "--seconds", "5"}, "--seconds is the monkey's play time; use it with --monkey"},
      {{"--headless", "--seed", "5"}, "--seed varies the bot or the monkey"},
      {{"--headless", "--fullscreen"}, "--fullscreen needs the window"},
      {{"--headless", "--autoplay", "--frames", "9"}, "--frames does not end a headless run of the bot"},
      {{"--headless", "--autoplay", "--stages", "0"}, "--stages needs a number above 0 without a window"},
      {{"--headless", "--monkey", "--autoplay"}, "--monkey brings its own bot"},
      {{"--validate-content", "--headless"}, "--validate-content only checks the content"},
      {{"--data-dir", ""}, "--data-dir needs a directory"},
  };
  for (const auto& [args, message] : cases) {
    SCOPED_TRACE(testing::PrintToString(args));
    test::ChildProcess game(Run(args));
    EXPECT_EQ(game.ExitCode(), 2) << game.Stdout() << game.Stderr();
    EXPECT_THAT(game.Stderr(), HasSubstr("islestack: " + message));
    EXPECT_THAT(game.Stderr(), HasSubstr("Usage: islestack"));
  }
}

// Lines that never reached stdout (a full disk, here /dev/full) are a failed run, not a quiet success.
TEST_F(ProgramTest, OutputThatCannotBeWrittenFailsTheRun) {
  for (const std::string args : {"--help", "--headless --frames 3", "--headless --autoplay --stages 1"}) {
    SCOPED_TRACE(args);
    auto options = Run({"-c", "exec \"$0\" " + args + " > /dev/full", ISLE_GAME_BINARY});
    options.program = "/bin/sh";
    test::ChildProcess game(options);
    EXPECT_EQ(game.ExitCode(), 1) << game.Stderr();
    if (args != "--help") {
      EXPECT_THAT(game.Stderr(), HasSubstr("islestack: the output could not be written: "));
    }
  }
}

// The picture asked for is written however the window's run ends: here a quit signal, with no --frames.
TEST_F(ProgramTest, TheScreenshotIsWrittenWhenTheRunEndsOnASignal) {
  const fs::path picture = dir.path() / "quit.png";
  const fs::path data = dir.path() / "d";
  test::ChildProcess game(Run({"--screenshot", picture.string(), "--data-dir", data.string()}));
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (test::ChildProcess::Read(data / "islestack.log").find("First frame drawn") == std::string::npos &&
         game.Running() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (!game.Running() && game.Stderr().find("cannot open the window") != std::string::npos) {
    GTEST_SKIP() << "no offscreen window here: " << game.Stderr();
  }
  game.Signal(SIGTERM);
  EXPECT_EQ(game.ExitCode(), 128 + SIGTERM) << game.Stderr();
  EXPECT_TRUE(fs::is_regular_file(picture)) << game.Stderr();
}

// The window keeps the save in the per-user preference directory; when that cannot be made the player is
// told, and no other directory quietly takes its place.
TEST_F(ProgramTest, APreferenceDirectoryThatCannotBeMadeIsReported) {
  std::ofstream(dir.path() / "file") << "a file where a directory should be";
  auto options = Run({"--frames", "1"});
  for (auto& [name, value] : options.env) {
    if (name == "XDG_DATA_HOME") value = (dir.path() / "file" / "share").string();
  }
  const bool hadData = fs::exists(fs::current_path() / "data");
  test::ChildProcess game(options);
  EXPECT_EQ(game.ExitCode(), 1) << game.Stderr();
  EXPECT_THAT(game.Stderr(), HasSubstr("islestack: the per-user preference directory could not be made ("));
  EXPECT_EQ(fs::exists(fs::current_path() / "data"), hadData);
}

TEST_F(ProgramTest, HeadlessRunsAndTheContentCheckNeverTouchThePlayersOwnStore) {
  // The player's data directory, as the window finds it, with a save in it and a file that looks damaged.
  const fs::path own = home() / "share" / "Islestack" / "Islestack";
  fs::create_directories(own);
  std::ofstream(own / "prefs.sqlite") << "not a store: the content check must not move it aside";
  std::ofstream(own / "islestack.log") << "the player's log\n";
  const auto before = Snapshot(home());

  // The README's examples, as printed.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--headless", "--autoplay", "--stages", "1"}, {"--headless", "--frames", "60"}, {"--validate-content"}}) {
    SCOPED_TRACE(args.back());
    test::ChildProcess game(Run(args));
    EXPECT_EQ(game.ExitCode(), 0) << game.Stderr();
    EXPECT_EQ(Snapshot(home()), before);
    // The fresh store of the run is gone with it.
    EXPECT_TRUE(fs::is_empty(scratch())) << fs::directory_iterator(scratch())->path();
  }
}

TEST_F(ProgramTest, HeadlessWithAnUnopenableLogFileWritesItsLinesToStderr) {
  const fs::path data = dir.path() / "data";
  fs::create_directories(data / "islestack.log");  // a directory where the log file belongs
  test::ChildProcess game(Run({"--headless", "--frames", "30", "--data-dir", data.string()}));
  EXPECT_EQ(game.ExitCode(), 0);
  const std::string err = game.Stderr();
  EXPECT_THAT(err, HasSubstr("Log file " + (data / "islestack.log").string() +
                             " could not be opened; logging to stderr only\n"));
  EXPECT_THAT(err, HasSubstr("Setting progress to 0 / 0\n"));  // and the lines after it
}

TEST_F(ProgramTest, TheContentCheckReadsTheTreeTheGameRunsFrom) {
  // An installed game: the binary with its assets beside it, one area file missing.
  const fs::path bin = dir.path() / "install" / "bin";
  fs::create_directories(bin);
  std::error_code linkError;
  fs::create_hard_link(ISLE_GAME_BINARY, bin / "islestack", linkError);
  if (linkError) fs::copy_file(ISLE_GAME_BINARY, bin / "islestack");
  fs::copy(ISLE_SOURCE_ASSETS, bin / "assets", fs::copy_options::recursive);
  const fs::path area = bin / "assets" / "Areas" / "Area7.json";
  ASSERT_TRUE(fs::is_regular_file(area));
  fs::rename(area, dir.path() / "Area7.json");

  auto options = Run({"--validate-content"});
  options.program = bin / "islestack";
  test::ChildProcess incomplete(options);
  EXPECT_EQ(incomplete.ExitCode(), 1);
  EXPECT_THAT(incomplete.Stderr(), HasSubstr("Areas/Area7 could not be loaded"));

  fs::rename(dir.path() / "Area7.json", area);
  options.outputDir = dir.path() / "complete";
  test::ChildProcess complete(options);
  EXPECT_EQ(complete.ExitCode(), 0) << complete.Stderr();
  EXPECT_THAT(complete.Stdout(), HasSubstr("content is valid"));
}

}  // namespace
}  // namespace isle
