#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TestRuntime.h"
#include "platform/Log.h"
#include "platform/LogCapture.h"

namespace isle {
namespace {

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Texts that a prefix, a trim or a format string would change.
const std::vector<std::string> EXACT_LINES = {
    "Current progress: 0.5", "", "  two leading spaces and a trailing one ", "100% {} %s \\n", "Näïve ünïcode ✓"};

TEST(LogTest, LinesReachEveryOutputUnchanged) {
  test::TempDir dir;
  Log log(dir.path());
  log.SetStderrEnabled(false);
  std::vector<std::string> sunk;
  log.AddSink([&](std::string_view line) { sunk.emplace_back(line); });

  for (const auto& line : EXACT_LINES) log.Write(line);

  EXPECT_EQ(log.lines(), EXACT_LINES);
  EXPECT_EQ(sunk, EXACT_LINES);
  EXPECT_EQ(log.filePath(), dir.path() / "islestack.log");
  std::string expectedFile;
  for (const auto& line : EXACT_LINES) expectedFile += line + "\n";
  EXPECT_EQ(ReadFile(log.filePath()), expectedFile);
}

TEST(LogTest, StderrGetsTheLineUnlessSilenced) {
  Log log;
  testing::internal::CaptureStderr();
  log.Write("heard");
  log.SetStderrEnabled(false);
  log.Write("silent");
  log.SetStderrEnabled(true);
  log.Write("heard again");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "heard\nheard again\n");
  // Silencing stderr must not lose the line for tests and the file.
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"heard", "silent", "heard again"}));
}

TEST(LogTest, FileIsAppendedAcrossRunsAndMadeInAMissingDirectory) {
  test::TempDir dir;
  const auto dataDir = dir.path() / "not" / "yet";
  {
    Log first(dataDir);
    first.SetStderrEnabled(false);
    first.Write("first run");
  }
  Log second(dataDir);
  second.SetStderrEnabled(false);
  second.Write("second run");
  EXPECT_EQ(ReadFile(dataDir / "islestack.log"), "first run\nsecond run\n");
}

TEST(LogTest, WithoutADirectoryThereIsNoFile) {
  Log log;
  log.SetStderrEnabled(false);
  log.Write("only in memory");
  EXPECT_TRUE(log.filePath().empty());
  EXPECT_EQ(log.lines(), std::vector<std::string>{"only in memory"});
}

TEST(LogTest, AnUnopenableFileIsReportedOnceAndTheLogCarriesOn) {
  test::TempDir dir;
  std::ofstream(dir.path() / "file") << "a file where the data directory should be";
  testing::internal::CaptureStderr();
  Log log(dir.path() / "file");
  log.Write("still logging");
  const std::string err = testing::internal::GetCapturedStderr();

  EXPECT_TRUE(log.filePath().empty());
  const auto lines = log.lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Log file " + (dir.path() / "file" / "islestack.log").string() +
                          " could not be opened; logging to stderr only");
  EXPECT_EQ(lines[1], "still logging");
  EXPECT_EQ(err, lines[0] + "\n" + lines[1] + "\n");
}

TEST(LogTest, RemovedSinkHearsNothingMoreAndOthersStay) {
  Log log;
  log.SetStderrEnabled(false);
  std::vector<std::string> first;
  std::vector<std::string> second;
  const Log::SinkId firstId = log.AddSink([&](std::string_view line) { first.emplace_back(line); });
  const Log::SinkId secondId = log.AddSink([&](std::string_view line) { second.emplace_back(line); });
  EXPECT_NE(firstId, 0u);
  EXPECT_NE(firstId, secondId);

  log.Write("both");
  log.RemoveSink(firstId);
  log.RemoveSink(firstId);         // twice
  log.RemoveSink(secondId + 100);  // never given
  log.Write("second only");

  EXPECT_EQ(first, std::vector<std::string>{"both"});
  EXPECT_EQ(second, (std::vector<std::string>{"both", "second only"}));
}

TEST(LogTest, HistoryKeepsTheNewestLines) {
  Log log;
  log.SetStderrEnabled(false);
  const std::size_t nExtra = 5;
  for (std::size_t i = 0; i < Log::HISTORY_LINES + nExtra; ++i) log.Write(std::to_string(i));

  const auto lines = log.lines();
  ASSERT_EQ(lines.size(), Log::HISTORY_LINES);
  EXPECT_EQ(lines.front(), std::to_string(nExtra));
  EXPECT_EQ(lines.back(), std::to_string(Log::HISTORY_LINES + nExtra - 1));

  log.ClearLines();
  log.Write("after clear");
  EXPECT_EQ(log.lines(), std::vector<std::string>{"after clear"});
}

TEST(LogTest, LinesFromManyThreadsStayWhole) {
  test::TempDir dir;
  Log log(dir.path());
  log.SetStderrEnabled(false);
  std::size_t nSunk = 0;  // only touched under the log's lock
  log.AddSink([&](std::string_view) { ++nSunk; });

  const int nThreads = 4;
  const int nLinesEach = 500;
  const std::string padding(200, 'x');  // long lines make torn writes likely if the lock were missing
  std::vector<std::thread> threads;
  for (int t = 0; t < nThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < nLinesEach; ++i) log.Write("thread " + std::to_string(t) + " " + padding);
    });
  }
  for (auto& thread : threads) thread.join();

  EXPECT_EQ(nSunk, static_cast<std::size_t>(nThreads * nLinesEach));
  EXPECT_EQ(log.lines().size(), static_cast<std::size_t>(nThreads * nLinesEach));
  std::istringstream file(ReadFile(log.filePath()));
  std::vector<int> perThread(nThreads, 0);
  std::string line;
  while (std::getline(file, line)) {
    ASSERT_EQ(line.size(), std::string("thread 0 ").size() + padding.size()) << line;
    ASSERT_EQ(line.substr(0, 7), "thread ");
    ++perThread[line[7] - '0'];
  }
  EXPECT_EQ(perThread, std::vector<int>(nThreads, nLinesEach));
}

TEST(LogCaptureTest, SeesOnlyTheLinesOfItsLifetime) {
  Log log;
  log.SetStderrEnabled(false);
  log.Write("before");
  {
    LogCapture capture(log);
    log.Write("during");
    log.Write("also during");
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"during", "also during"}));
    capture.Clear();
    log.Write("after clear");
    EXPECT_EQ(capture.lines(), std::vector<std::string>{"after clear"});
  }
  // The capture's sink is gone with it: writing now must not touch the destroyed object.
  log.Write("after");
  EXPECT_EQ(log.lines().back(), "after");
}

}  // namespace
}  // namespace isle
