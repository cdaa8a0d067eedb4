/*
 * Exercises the log through its outputs: the in-memory history, the sinks, stderr and the file
 * islestack.log. The first three get a line during Write, while the file sits behind a buffer that
 * is written out by a warning, a flush, a due interval, a full buffer, the log's destruction or a
 * crash hook. Tests therefore flush or destroy the log before reading the file, unless the waiting
 * itself is being tested.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ScratchMount.h"
#include "TestRuntime.h"
#include "platform/os/Log.h"
#include "platform/os/LogCapture.h"

namespace isle {
namespace {

// A missing file and an empty one both give an empty string, so an expectation of "" does not
// prove that the file exists. Binary mode keeps the line endings as written.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Texts that a prefix, a trim or a format string would change.
const std::vector<std::string> EXACT_LINES = {"Current progress: 0.5", "", "  two leading spaces and a trailing one ",
                                              "100% {} %s \\n", "Näïve ünïcode ✓"};

TEST(LogTest, LinesReachEveryOutputUnchanged) {
  test::TempDir dir;
  Log log(dir.path());
  log.SetStderrEnabled(false);
  std::vector<std::string> sunk;
  log.AddSink([&](std::string_view line) { sunk.emplace_back(line); });

  for (const auto& line : EXACT_LINES) log.Write(line);
  log.Flush();

  EXPECT_EQ(log.lines(), EXACT_LINES);
  EXPECT_EQ(sunk, EXACT_LINES);
  EXPECT_EQ(log.filePath(), dir.path() / "islestack.log");
  std::string expectedFile;
  // The file gets one newline per line, so the empty text shows up as a bare newline.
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
    // There is no flush here: leaving the block destroys the log, which writes out what is still
    // buffered before the second log opens the same file.
    Log first(dataDir);
    first.SetStderrEnabled(false);
    first.Write("first run");
  }
  Log second(dataDir);
  second.SetStderrEnabled(false);
  second.Write("second run");
  second.Flush();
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
  // A regular file cannot contain the log file, so opening fails whatever permissions the user
  // has.
  std::ofstream(dir.path() / "file") << "a file where the data directory should be";
  // Capturing starts before the log is built because the constructor itself reports the failed
  // open.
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

TEST(LogTest, AnUnopenableFileKeepsStderrOnEvenWhenSilenced) {
  // The headless game silences stderr; with no file either, its lines would reach no one.
  test::TempDir dir;
  std::ofstream(dir.path() / "file") << "a file where the data directory should be";
  testing::internal::CaptureStderr();
  Log log(dir.path() / "file");
  // The request to silence has no effect without a file, which the getter confirms at the end.
  log.SetStderrEnabled(false);
  log.Write("still heard");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("logging to stderr only\n"), std::string::npos) << err;
  EXPECT_NE(err.find("still heard\n"), std::string::npos) << err;
  EXPECT_TRUE(log.stderrEnabled());
}

TEST(LogTest, OrdinaryLinesWaitForAWarningAFlushOrTheEnd) {
  test::TempDir dir;
  const auto file = dir.path() / "islestack.log";
  {
    Log log(dir.path());
    log.SetStderrEnabled(false);
    log.Write("progress");
    EXPECT_EQ(ReadFile(file), "");
    // A warning takes the lines buffered before it along, so the file keeps the order of the
    // calls.
    log.Warn("damaged");
    EXPECT_EQ(ReadFile(file), "progress\ndamaged\n");
    log.Write("more progress");
    log.Flush();
    EXPECT_EQ(ReadFile(file), "progress\ndamaged\nmore progress\n");
    // Neither a warning nor a flush follows, so this line reaches the file through the destructor.
    log.Write("last words");
    EXPECT_EQ(log.lines().back(), "last words");  // memory and sinks never wait
  }
  EXPECT_EQ(ReadFile(file), "progress\ndamaged\nmore progress\nlast words\n");
}

TEST(LogTest, ALineWaitsAtMostTheFlushIntervalWhileTheGameRuns) {
  test::TempDir dir;
  Log log(dir.path());
  log.SetStderrEnabled(false);
  log.Write("a quiet moment follows");
  log.FlushIfDue();
  EXPECT_EQ(ReadFile(log.filePath()), "");
  // The extra 50 ms put the next call clearly past the interval; the call before the sleep came
  // too early to write anything.
  std::this_thread::sleep_for(Log::FLUSH_INTERVAL + std::chrono::milliseconds(50));
  log.FlushIfDue();  // the runtime's frame
  EXPECT_EQ(ReadFile(log.filePath()), "a quiet moment follows\n");
}

TEST(LogTest, AFullBufferIsWrittenWithoutLosingOrSplittingLines) {
  test::TempDir dir;
  Log log(dir.path());
  log.SetStderrEnabled(false);
  const std::string line(100, 'y');
  // With its newline a line takes 101 bytes, so n lines come to roughly three buffers' worth,
  // enough to force writes without a flush.
  const std::size_t n = 3 * Log::BUFFER_BYTES / line.size();
  for (std::size_t i = 0; i < n; ++i) log.Write(line);
  const std::string early = ReadFile(log.filePath());
  EXPECT_GT(early.size(), Log::BUFFER_BYTES);  // written while the lines kept coming
  // A remainder would mean that a write ended in the middle of a line.
  EXPECT_EQ(early.size() % (line.size() + 1), 0u);
  const std::string huge(Log::BUFFER_BYTES * 2, 'z');  // longer than the buffer itself
  log.Write(huge);
  log.Flush();
  EXPECT_EQ(ReadFile(log.filePath()).size(), n * (line.size() + 1) + huge.size() + 1);
}

TEST(LogTest, AFilePastItsLimitIsRotatedKeepingOnePreviousFile) {
  test::TempDir dir;
  // The lines below take 47 to 49 bytes with their newline, so a file holds about 20 of them and
  // the 200 lines would fill it roughly ten times.
  const std::uintmax_t limit = 1000;
  std::vector<std::string> written;
  {
    Log log(dir.path(), limit);
    log.SetStderrEnabled(false);
    for (int i = 0; i < 200; ++i) {
      written.push_back("line " + std::to_string(i) + std::string(40, '.'));
      log.Write(written.back());
      if (i % 7 == 0) log.Flush();
    }
  }
  const auto current = dir.path() / "islestack.log";
  const auto previous = dir.path() / "islestack.log.1";
  EXPECT_LE(std::filesystem::file_size(current), limit);
  // This overload of file_size throws if the file is missing, so the check also shows that a
  // rotation happened.
  EXPECT_LE(std::filesystem::file_size(previous), limit);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "islestack.log.2"));
  // The two files hold the newest lines, in order, ending with the last one written.
  std::istringstream both(ReadFile(previous) + ReadFile(current));
  std::vector<std::string> kept;
  for (std::string line; std::getline(both, line);) kept.push_back(line);
  ASSERT_FALSE(kept.empty());
  ASSERT_LE(kept.size(), written.size());
  // Comparing with the tail of what was written catches a gap or a swap where one file ends and
  // the next begins; how many lines survive is left open.
  EXPECT_EQ(kept, std::vector<std::string>(written.end() - static_cast<std::ptrdiff_t>(kept.size()), written.end()));

  // A later run appends to the current file and keeps rotating from there.
  Log again(dir.path(), limit);
  again.SetStderrEnabled(false);
  // The line takes 601 bytes with its newline, so a current file already above 399 bytes has to be
  // rotated first. Warn writes at once, so no flush is needed.
  again.Warn(std::string(600, 'n'));
  EXPECT_LE(std::filesystem::file_size(current), limit);
}

// The statement runs in a child process, and abort runs no destructors, so the buffered line
// depends on what FlushOnCrash set up. The DeathTest suffix makes GoogleTest run this suite ahead
// of the ordinary ones.
TEST(LogDeathTest, ACrashWritesTheBufferedLinesFirst) {
  test::TempDir dir;
  EXPECT_DEATH(
      {
        Log log(dir.path());
        log.SetStderrEnabled(false);
        Log::FlushOnCrash();
        log.Write("the last words before the crash");
        std::abort();
      },
      "");
  EXPECT_EQ(ReadFile(dir.path() / "islestack.log"), "the last words before the crash\n");
}

// On a full disk the file takes nothing, and the lines wait for the room to come back instead of being
// dropped: the line that says a save failed reaches the file once it can. A link under the log's name is
// never followed.
TEST(LogTest, LinesTheDiskCannotTakeGoInOnceThereIsRoom) {
  if (const std::string why = test::ScratchMount::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  test::TempDir dir;
  test::ScratchMount mount(dir.path() / "mnt", 256 * 1024);
  if (!mount.mounted()) GTEST_SKIP() << "no scratch tmpfs could be mounted: " << mount.error();
  Log log(mount.path());
  log.SetStderrEnabled(false);
  log.Write("before");
  log.Flush();
  mount.Fill();
  // A warning normally goes to the file at once; with no room left it stays buffered, and the
  // failed flush after it must not drop it.
  log.Warn("Progress could not be saved: the device is full");
  log.Flush();
  EXPECT_EQ(ReadFile(mount.path() / "islestack.log"), "before\n");
  // Removing the filler gives the room back, and the next flush must write the waiting warning
  // ahead of the new line.
  std::filesystem::remove(mount.path() / "filler");
  log.Write("after");
  log.Flush();
  EXPECT_EQ(ReadFile(mount.path() / "islestack.log"),
            "before\nProgress could not be saved: the device is full\nafter\n");
}

TEST(LogTest, ALinkUnderTheLogsNameIsNotFollowed) {
  test::TempDir dir;
  std::ofstream(dir.path() / "precious") << "precious\n";
  // The link is in place before the log is built, so it is the opening that must refuse it.
  std::filesystem::create_symlink(dir.path() / "precious", dir.path() / "islestack.log");
  Log log(dir.path());
  log.SetStderrEnabled(false);
  log.Write("a line");
  log.Flush();
  EXPECT_EQ(ReadFile(dir.path() / "precious"), "precious\n");
  EXPECT_TRUE(log.filePath().empty());
  EXPECT_EQ(log.lines().front(), "Log file not opened: " + (dir.path() / "islestack.log").string() +
                                     " is a symbolic link, which the game does not follow; logging to stderr only");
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
  // Ids that are no longer or never were registered must be ignored without disturbing the
  // remaining sink.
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
  // The five oldest lines, "0" to "4", fall out, so the history starts at "5".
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
  // Joining first means that no thread is still writing when the counter and the history are read
  // below.
  for (auto& thread : threads) thread.join();
  log.Flush();

  EXPECT_EQ(nSunk, static_cast<std::size_t>(nThreads * nLinesEach));
  // This holds only while HISTORY_LINES is at least 2000, the 4 times 500 lines written here.
  EXPECT_EQ(log.lines().size(), static_cast<std::size_t>(nThreads * nLinesEach));
  std::istringstream file(ReadFile(log.filePath()));
  std::vector<int> perThread(nThreads, 0);
  std::string line;
  while (std::getline(file, line)) {
    // The prefix has 9 characters and the padding 200, so a torn or merged line would show up as a
    // length other than 209.
    ASSERT_EQ(line.size(), std::string("thread 0 ").size() + padding.size()) << line;
    ASSERT_EQ(line.substr(0, 7), "thread ");
    // The thread number is read as a single digit, which limits nThreads to 10.
    ++perThread[line[7] - '0'];
  }
  EXPECT_EQ(perThread, std::vector<int>(nThreads, nLinesEach));
}

TEST(LogCaptureTest, SeesOnlyTheLinesOfItsLifetime) {
  Log log;
  log.SetStderrEnabled(false);
  log.Write("before");
  {
    // The inner block ends the capture before the log whose lines it listens to.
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
