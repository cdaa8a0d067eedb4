// The real players' curve from analytics files as the game writes them: a first completion counts per player,
// and a torn line, a wrong type or a foreign event is skipped with its file and line, never counted.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "TestRuntime.h"
#include "harness/PlayerEvents.h"

namespace isle::test {
namespace {

// Gives one analytics line without its newline, so callers add "\n" themselves. Only the area and
// stage vary; the Level parameter stays 0 in every line built here.
std::string Start(int area, int stage) {
  return R"({"time":1.5,"name":"Start Level","params":[{"name":"Level","type":"int","value":0},)"
         R"({"name":"Area","type":"int","value":)" +
         std::to_string(area) + R"(},{"name":"Stage","type":"int","value":)" + std::to_string(stage) + "}]}";
}

// The arguments take drops before restarts, while the JSON lists nRestarts before nDrops. Both are
// ints, so a swap compiles silently: Complete(0, 1, 2, 1, false) means 2 drops and 1 restart.
std::string Complete(int area, int stage, int drops, int restarts, bool skipped) {
  return R"({"time":9.25,"name":"Complete Level","params":[{"name":"Area","type":"int","value":)" +
         std::to_string(area) + R"(},{"name":"Stage","type":"int","value":)" + std::to_string(stage) +
         R"(},{"name":"nRestarts","type":"int","value":)" + std::to_string(restarts) +
         R"(},{"name":"nDrops","type":"int","value":)" + std::to_string(drops) +
         R"(},{"name":"Skipped Level","type":"bool","value":)" + (skipped ? "true" : "false") + "}]}";
}

// The temporary stream is destroyed at the end of the statement, which flushes and closes the file
// before a test reads it back.
void Write(const std::filesystem::path& file, const std::string& text) { std::ofstream(file) << text; }

TEST(PlayerEventsTest, CountsEachPlayersFirstCompletionPerStageAndWholeAreas) {
  TempDir dir;
  // Player one clears area 0 at the first try; player two loses an object in stage 1 and skips stage 2.
  Write(dir.path() / "one.jsonl", Start(0, 0) + "\n" + Complete(0, 0, 0, 0, false) + "\n" + Start(0, 1) + "\n" +
                                      Complete(0, 1, 0, 0, false) + "\n" + Start(0, 2) + "\n" +
                                      Complete(0, 2, 0, 0, false) + "\n" + R"({"time":3,"activateApp":true})" + "\n" +
                                      Start(1, 0) + "\n");
  Write(dir.path() / "two.jsonl", Start(0, 0) + "\n" + Complete(0, 0, 0, 0, false) + "\n" + Start(0, 1) + "\n" +
                                      Complete(0, 1, 2, 1, false) + "\n" + Start(0, 2) + "\n" +
                                      Complete(0, 2, 0, 0, true) + "\n" +
                                      // A later completion of a stage already counted changes nothing.
                                      Complete(0, 2, 0, 0, false) + "\n");
  PlayerEvents events;
  EXPECT_TRUE(events.ReadFile(dir.path() / "one.jsonl"));
  EXPECT_TRUE(events.ReadFile(dir.path() / "two.jsonl"));
  EXPECT_EQ(events.nProblems(), 0);
  EXPECT_EQ(events.nFiles(), 2);
  // The activateApp line is a valid object without a name. It is counted apart and is not a
  // problem.
  EXPECT_EQ(events.nOtherEvents(), 1);
  const auto& s = events.stages();
  EXPECT_EQ(s.at({0, 0}).completed, 2);
  EXPECT_EQ(s.at({0, 0}).firstTry, 2);
  EXPECT_EQ(s.at({0, 1}).firstTry, 1);
  EXPECT_EQ(s.at({0, 1}).drops, 2);
  EXPECT_EQ(s.at({0, 1}).restarts, 1);
  EXPECT_EQ(s.at({0, 2}).completed, 2);
  EXPECT_EQ(s.at({0, 2}).skipped, 1);
  // Player two's skip has 0 drops and 0 restarts, so only its skipped flag keeps it out of the
  // first tries. The unskipped completion after it would make this 2 if it were counted.
  EXPECT_EQ(s.at({0, 2}).firstTry, 1);
  EXPECT_EQ(s.at({1, 0}).started, 1);
  EXPECT_EQ(s.at({1, 0}).completed, 0);
  ASSERT_EQ(events.areas().count(0), 1u);
  EXPECT_EQ(events.areas().at(0).started, 2);
  // A skipped stage still completes the area, so both players count here, but only player one did
  // it without a drop, restart or skip.
  EXPECT_EQ(events.areas().at(0).completed, 2);
  EXPECT_EQ(events.areas().at(0).firstTry, 1);
  // A player who started an area and never completed it counts among those it lost.
  ASSERT_EQ(events.areas().count(1), 1u);
  EXPECT_EQ(events.areas().at(1).started, 1);
  EXPECT_EQ(events.areas().at(1).completed, 0);
  EXPECT_EQ(events.areas().at(1).firstTry, 0);
}

TEST(PlayerEventsTest, SkipsUntrustedLinesWithTheirFileAndLine) {
  TempDir dir;
  // Forty characters end inside the "params" key, so the line is not complete JSON.
  const std::string torn = Complete(0, 0, 0, 0, false).substr(0, 40);
  // Area is the string "0" here, which must not be converted to the number 0.
  const std::string wrongType =
      R"({"name":"Complete Level","params":[{"name":"Area","value":"0"},{"name":"Stage","value":0},)"
      R"({"name":"nRestarts","value":0},{"name":"nDrops","value":0},{"name":"Skipped Level","value":false}]})";
  // Half a drop is a number but not an integer, so the line must be refused and not rounded.
  const std::string floatDrops =
      R"({"name":"Complete Level","params":[{"name":"Area","value":0},{"name":"Stage","value":0},)"
      R"({"name":"nRestarts","value":0},{"name":"nDrops","value":0.5},{"name":"Skipped Level","value":false}]})";
  const std::string stageOutOfRange = Complete(0, 3, 0, 0, false);
  const std::string foreign = R"({"name":"Level Up","params":[]})";
  const std::string notObject = "[1,2,3]";
  // The text has 11 characters; the length 12 takes in the literal's closing NUL as well, so the
  // line also holds a zero byte.
  const std::string binary = std::string("\x01\xff\xfe garbage", 12);
  Write(dir.path() / "hostile.jsonl", torn + "\n" + wrongType + "\n" + floatDrops + "\n" + stageOutOfRange + "\n" +
                                          foreign + "\n" + notObject + "\n" + binary + "\n" +
                                          std::string(PlayerEvents::MAX_LINE_BYTES + 1, 'x') + "\n" +
                                          Complete(0, 0, 1, 0, false) + "\n");
  PlayerEvents events;
  // Bad lines do not make the read fail: the result is true with eight of nine lines refused, and
  // false for the file that does not exist.
  EXPECT_TRUE(events.ReadFile(dir.path() / "hostile.jsonl"));
  EXPECT_FALSE(events.ReadFile(dir.path() / "missing.jsonl"));
  // Eight refused lines plus one problem for the missing file.
  ASSERT_EQ(events.nProblems(), 9);
  // Line numbers start at 1, so problem i belongs to line i + 1, in file order.
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(events.problems()[i].line, i + 1) << events.problems()[i].reason;
    EXPECT_NE(events.problems()[i].file.find("hostile.jsonl"), std::string::npos);
  }
  EXPECT_NE(events.problems()[4].reason.find("Level Up"), std::string::npos);
  EXPECT_NE(events.problems()[8].file.find("missing.jsonl"), std::string::npos);
  // Only the last, sound line was counted: stage 0.0 once, not at the first try.
  ASSERT_EQ(events.stages().size(), 1u);
  EXPECT_EQ(events.stages().at({0, 0}).completed, 1);
  // The sound line carries one drop, which is enough to deny the first try.
  EXPECT_EQ(events.stages().at({0, 0}).firstTry, 0);
  EXPECT_EQ(events.nEventsUsed(), 1);
}

}  // namespace
}  // namespace isle::test
