#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "TestRuntime.h"
#include "content/Area.h"
#include "content/ContentError.h"
#include "content/LevelLoader.h"
#include "content/Levels.h"
#include "platform/foundation/Random.h"

namespace isle {
namespace {

using ObjectType = Constants::ObjectType;

/// A runtime whose only asset root is a fresh directory that each test fills with its own area files.
class LevelLoaderTest : public ::testing::Test {
 protected:
  // The loader is a component on an object in the runtime's scene, so the fixture keeps just a
  // reference to it and must not outlive env.
  LevelLoaderTest()
      : env(assets.path()), loader(env.runtime.scene().CreateObject("GameLogic").AddComponent<LevelLoader>()) {}

  /// Writes `text` as the resource `path` ("Areas/Area3" → <assets>/Areas/Area3.json).
  void Write(std::string_view path, std::string_view text) {
    // The suffix is appended to the string, so a dot inside the resource name would stay. The
    // Areas folder does not exist in a fresh root, hence create_directories, which accepts a
    // folder that is already there. The temporary stream is destroyed at the end of its statement,
    // which flushes and closes the file before a test loads it. Truncation lets a loop reuse one
    // path for all its cases.
    const std::filesystem::path file = assets.path() / (std::string(path) + ".json");
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
  }

  /// The message of the ContentError that loading `path` throws, or "" when it loads.
  std::string LoadError(std::string_view path) {
    // The parsed area is dropped, since callers want the message alone. An exception of another
    // type is not caught here and fails the test, so a JSON library's own exception leaking out of
    // the loader would be noticed.
    try {
      loader.LoadAreaFromJSON(path);
    } catch (const ContentError& error) {
      return error.what();
    }
    return "";
  }

  // Declaration order matters: members are constructed from top to bottom, so the directory exists
  // before the runtime takes its path, and the runtime before the loader is added to its scene.
  // Destruction runs the other way, so the runtime goes before its asset directory.
  test::TempDir assets;
  test::TestRuntime env;
  LevelLoader& loader;
};

/// A valid area file with `extra` spliced in after the stages (", \"rain\": true").
std::string WithStages(std::string_view extra) {
  // The text lands straight after the closing bracket of the stages, so a non-empty `extra` has to
  // bring its own leading comma. The stages are valid and fixed, which leaves the spliced entry as
  // the sole thing that can change the result.
  return R"({"stages": [["car"], ["wood", "crate"], ["gift"]])" + std::string(extra) + "}";
}

// The three stages hold 7, 6 and 6 names, together each of the 19 known ones once. Comparing whole
// areas also checks that order and stage boundaries survive, and the unread keys stand before and
// after the real ones.
TEST_F(LevelLoaderTest, LoadsEveryNameAndTheEnvironmentAndIgnoresOtherKeys) {
  Write("Areas/Full", R"({
    "title": "not read",
    "stages": [
      ["car", "wood", "greek_roof", "greek_column", "crate", "bench", "rock"],
      ["chess_piece_white", "chess_piece_black", "car_black", "barrel", "statue", "ice_cream"],
      ["hamburger", "lamppost", "greek_roof_support", "cow", "bridge", "gift"]
    ],
    "rain": true,
    "environment": "toxic",
    "version": 2
  })");
  const Area expected{{{ObjectType::CAR, ObjectType::WOOD, ObjectType::GREEK_ROOF, ObjectType::GREEK_COLUMN,
                        ObjectType::CRATE, ObjectType::BENCH, ObjectType::ROCK},
                       {ObjectType::CHESS_PIECE_WHITE, ObjectType::CHESS_PIECE_BLACK, ObjectType::CAR_BLACK,
                        ObjectType::BARREL, ObjectType::STATUE_APHRODITE, ObjectType::ICE_CREAM},
                       {ObjectType::HAMBURGER, ObjectType::LAMPPOST, ObjectType::GREEK_ROOF_SUPPORT, ObjectType::COW,
                        ObjectType::MEDIEVAL_BRIDGE, ObjectType::GIFT}},
                      true,
                      "toxic"};
  EXPECT_EQ(loader.LoadAreaFromJSON("Areas/Full"), expected);
}

// ParseObjectType is static, so this needs no runtime or file. Most file names are the enumerator
// in lower case, but "statue" and "bridge" are shorter than STATUE_APHRODITE and MEDIEVAL_BRIDGE,
// and the long forms must be refused.
TEST(LevelLoaderParseTest, KnowsExactlyTheNineteenNames) {
  struct Case {
    std::string_view name;
    std::optional<ObjectType> type;
  };
  const Case cases[] = {
      {"car", ObjectType::CAR},
      {"wood", ObjectType::WOOD},
      {"greek_roof", ObjectType::GREEK_ROOF},
      {"greek_column", ObjectType::GREEK_COLUMN},
      {"crate", ObjectType::CRATE},
      {"bench", ObjectType::BENCH},
      {"rock", ObjectType::ROCK},
      {"chess_piece_white", ObjectType::CHESS_PIECE_WHITE},
      {"chess_piece_black", ObjectType::CHESS_PIECE_BLACK},
      {"car_black", ObjectType::CAR_BLACK},
      {"barrel", ObjectType::BARREL},
      {"statue", ObjectType::STATUE_APHRODITE},
      {"ice_cream", ObjectType::ICE_CREAM},
      {"hamburger", ObjectType::HAMBURGER},
      {"gift", ObjectType::GIFT},
      {"lamppost", ObjectType::LAMPPOST},
      {"greek_roof_support", ObjectType::GREEK_ROOF_SUPPORT},
      {"cow", ObjectType::COW},
      {"bridge", ObjectType::MEDIEVAL_BRIDGE},
      // The kinds without a template have no name, and names are neither trimmed nor case-folded.
      {"elephant", std::nullopt},
      {"shark", std::nullopt},
      {"medieval_rooftop", std::nullopt},
      {"Car", std::nullopt},
      {"CAR", std::nullopt},
      {" car", std::nullopt},
      {"car ", std::nullopt},
      {"statue_aphrodite", std::nullopt},
      {"medieval_bridge", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LevelLoader::ParseObjectType(c.name), c.type) << '"' << c.name << '"';
  }
}

// Strings are compared with "false" without regard to case, also when the value itself carries a
// pair of quote characters. The pair must be complete: a value with just the leading quote counts
// as rain, and so does one with a leading space. Numbers do not follow C's idea of truth, so 0
// means rain.
TEST_F(LevelLoaderTest, RainFlag) {
  struct Case {
    std::string_view entry;
    bool raining;
  };
  const Case cases[] = {
      {"", false},  // absent
      {R"(, "rain": null)", false},
      {R"(, "rain": true)", true},
      {R"(, "rain": false)", false},
      {R"(, "rain": "true")", true},
      {R"(, "rain": "false")", false},
      {R"(, "rain": "TRUE")", true},
      {R"(, "rain": "False")", false},
      {R"(, "rain": "\"TRUE\"")", true},
      {R"(, "rain": "\"false\"")", false},
      {R"(, "rain": "\"FaLsE\"")", false},
      {R"(, "rain": "")", false},
      // Anything else that is present means rain.
      {R"(, "rain": 0)", true},
      {R"(, "rain": 0.0)", true},
      {R"(, "rain": 1)", true},
      {R"(, "rain": "0")", true},
      {R"(, "rain": "no")", true},
      {R"(, "rain": "falsey")", true},
      {R"(, "rain": " false")", true},
      {R"(, "rain": "\"false")", true},
      {R"(, "rain": "\"\"")", true},
      {R"(, "rain": [])", true},
      {R"(, "rain": {"on": false})", true},
  };
  // A numbered file per case, Areas/Rain0 onwards in table order, keeps the cases independent of
  // each other and lets a ContentError be matched to its row: Areas/Rain12 is the entry with the
  // number 0.
  int index = 0;
  for (const Case& c : cases) {
    const std::string path = "Areas/Rain" + std::to_string(index++);
    Write(path, WithStages(c.entry));
    EXPECT_EQ(loader.LoadAreaFromJSON(path).environmentRaining, c.raining) << c.entry;
  }
}

// A value of another kind is treated like a missing key and does not fail the load, unlike a wrong
// kind inside the stages.
TEST_F(LevelLoaderTest, EnvironmentIsTakenOnlyFromAString) {
  struct Case {
    std::string_view entry;
    std::optional<std::string> color;
  };
  const Case cases[] = {
      {"", std::nullopt},
      {R"(, "environment": "night")", "night"},
      {R"(, "environment": "day")", "day"},
      {R"(, "environment": "")", ""},
      {R"(, "environment": null)", std::nullopt},
      {R"(, "environment": 5)", std::nullopt},
      {R"(, "environment": true)", std::nullopt},
      {R"(, "environment": ["night"])", std::nullopt},
  };
  int index = 0;
  for (const Case& c : cases) {
    const std::string path = "Areas/Environment" + std::to_string(index++);
    Write(path, WithStages(c.entry));
    EXPECT_EQ(loader.LoadAreaFromJSON(path).environmentColor, c.color) << c.entry;
  }
}

// The count error also covers stages that are absent or not an array. The object with keys "0" to
// "2" has three entries and still fails, so counting members alone would not be enough.
TEST_F(LevelLoaderTest, AnythingButThreeStagesFailsTheCount) {
  const std::string_view files[] = {
      R"({"stages": [["car"], ["gift"]]})",
      R"({"stages": [["car"], ["car"], ["car"], ["gift"]]})",
      R"({"stages": []})",
      R"({"rain": true})",
      R"({"stages": "car"})",
      R"({"stages": {"0": ["car"], "1": ["car"], "2": ["gift"]}})",
      R"([["car"], ["car"], ["gift"]])",  // not an object, so it has no "stages"
  };
  for (std::string_view text : files) {
    Write("Areas/Count", text);
    EXPECT_EQ(LoadError("Areas/Count"), "Areas/Count does not contain 3 stages") << text;
  }
}

// `element` is raw JSON source and `shown` is what the message must end with, so the strings lose
// their quotes there while a nested array keeps its brackets.
TEST_F(LevelLoaderTest, AnUnknownNameInAnyStageFailsWithThatName) {
  struct Case {
    std::string_view element;
    std::string_view shown;
  };
  const Case cases[] = {
      {R"("elephant")", "elephant"},
      {R"("Car")", "Car"},
      {R"(" car")", " car"},
      {R"("shark")", "shark"},
      {R"("medieval_rooftop")", "medieval_rooftop"},
      {R"("")", ""},
      // Elements that are not strings are shown as JSON.
      {"5", "5"},
      {"null", "null"},
      {R"(["car"])", R"(["car"])"},
  };
  for (const Case& c : cases) {
    // The bad element sits between two valid names in the last stage, so the loader must get past
    // good stages and a good name before it fails. For 5 the stage reads ["crate", 5, "gift"].
    Write("Areas/Names", R"({"stages": [["car"], ["wood"], ["crate", )" + std::string(c.element) + R"(, "gift"]]})");
    EXPECT_EQ(LoadError("Areas/Names"), "Areas/Names contains the invalid object type " + std::string(c.shown))
        << c.element;
  }
}

TEST_F(LevelLoaderTest, AStageThatIsNotAnArrayFailsNamingTheFile) {
  for (std::string_view middle : {R"("car")", "null", "7", R"({"a": "car"})"}) {
    Write("Areas/Shape", R"({"stages": [["car"], )" + std::string(middle) + R"(, ["gift"]]})");
    const std::string error = LoadError("Areas/Shape");
    // Searching backwards from position 0 can match only at the very start, so this is a
    // starts-with test. The space after the name keeps a longer path from passing, and the rest of
    // the wording is left open.
    EXPECT_EQ(error.rfind("Areas/Shape ", 0), 0u) << middle << ": " << error;
  }
}

TEST_F(LevelLoaderTest, MalformedJsonFailsNamingTheFile) {
  for (std::string_view text : {R"({"stages": [)", "", R"({"rain": tru})", "{} extra", "{'stages': []}"}) {
    Write("Areas/Broken", text);
    const std::string error = LoadError("Areas/Broken");
    EXPECT_EQ(error.rfind("Areas/Broken ", 0), 0u) << text << ": " << error;
    // Without this, text that was partly accepted could pass. "{} extra" begins with a complete
    // object that has no stages, so a parser that stopped there would report the stage count
    // instead of the syntax.
    EXPECT_EQ(error.find("does not contain"), std::string::npos) << error;
  }
}

// Files that a JSON reader takes apart in other ways than a syntax error: numbers no double holds, and
// nesting deep enough to exhaust the stack of any recursive walk over the document.
TEST_F(LevelLoaderTest, HostileJsonIsAContentErrorWithItsPosition) {
  // Both documents are balanced and would be valid JSON at any depth, so the nesting limit is the
  // one thing that can reject them.
  const std::string deepArrays = std::string(100000, '[') + std::string(100000, ']');
  std::string deepObjects;
  for (int i = 0; i < 100000; ++i) deepObjects += R"({"a":)";
  deepObjects += "1" + std::string(100000, '}');
  struct Case {
    std::string text;
    std::string error;
  };
  // Columns count from 1 and point at the last character of the offending token: in the first case
  // 1e400 fills columns 42 to 46. For depth it is the bracket that opens level 65. The array case
  // has 3 levels open after 32 characters, so level 65 is the 62nd further bracket, at 32 + 62 =
  // 94. The object case has 1 level open after 57 characters and each level takes 5, so its 64th
  // nested brace is at 58 + 63 * 5 = 373.
  const Case cases[] = {
      {R"({"stages": [["car"], ["wood"], ["crate", 1e400]]})",
       "Areas/Hostile is not valid JSON at line 1, column 46: number overflow parsing '1e400'"},
      {R"({"stages": [["car"], ["wood"], ["gift"]],)"
       "\n"
       R"( "rain": -1e999})",
       "Areas/Hostile is not valid JSON at line 2, column 15: number overflow parsing '-1e999'"},
      {R"({"ignored": 1e400, "stages": [["car"], ["wood"], ["gift"]]})",
       "Areas/Hostile is not valid JSON at line 1, column 17: number overflow parsing '1e400'"},
      {R"({"stages": [["car"], ["wood"], [)" + deepArrays + "]]}",
       "Areas/Hostile is not valid JSON at line 1, column 94: arrays and objects nested deeper than 64 levels"},
      {R"({"stages": [["car"], ["wood"], ["gift"]], "environment": )" + deepObjects + "}",
       "Areas/Hostile is not valid JSON at line 1, column 373: arrays and objects nested deeper than 64 levels"},
      {R"({"stages": [["car"],)"
       "\n"
       R"(  ["wood" "crate"], ["gift"]]})",
       "Areas/Hostile is not valid JSON at line 2, column 17: syntax error while parsing array - unexpected "
       "string literal; expected ']'"},
  };
  for (const Case& c : cases) {
    Write("Areas/Hostile", c.text);
    // The nested texts run to hundreds of thousands of characters, so a failure prints just the
    // first 80.
    EXPECT_EQ(LoadError("Areas/Hostile"), c.error) << c.text.substr(0, 80);
  }
}

// The nesting here stays far below the 64 levels allowed, so the limit must not turn an ignored
// key into an error.
TEST_F(LevelLoaderTest, DeepButReasonableNestingElsewhereIsIgnoredLikeAnyOtherKey) {
  Write("Areas/Nested", R"({"notes": [[[[[[[[["deep"]]]]]]]]], "stages": [["car"], ["wood"], ["gift"]]})");
  EXPECT_EQ(LoadError("Areas/Nested"), "");
}

TEST_F(LevelLoaderTest, AMissingFileCannotBeLoaded) {
  EXPECT_EQ(LoadError("Areas/Nowhere"), "Areas/Nowhere could not be loaded");
  // Every index below 25 names a file, a negative one too; this fixture holds none of them.
  for (std::int32_t index : {24, 0, -1}) {
    // The try block is used because the message is compared as well as the type. ADD_FAILURE is
    // needed after the call, since a load that returned normally would otherwise pass unnoticed.
    // Index -1 must ask for Areas/Area-1.
    try {
      loader.GetArea(index);
      ADD_FAILURE() << "area " << index << " loaded";
    } catch (const ContentError& error) {
      EXPECT_EQ(std::string(error.what()), "Areas/Area" + std::to_string(index) + " could not be loaded");
    }
  }
}

TEST_F(LevelLoaderTest, FileAreasEndAtTwentyFour) {
  Write("Areas/Area24", R"({"stages": [["rock"], ["cow"], ["bench", "gift"]], "environment": "night"})");
  // A stray file for 25 must not be read: from 25 on areas are random.
  Write("Areas/Area25", R"({"stages": [["rock"], ["cow"], ["gift"]]})");
  // Area 24 is the last index read from a file, so it has to come back exactly as written, short
  // stages included.
  const Area expected{{{ObjectType::ROCK}, {ObjectType::COW}, {ObjectType::BENCH, ObjectType::GIFT}}, false, "night"};
  EXPECT_EQ(loader.GetArea(24), expected);
  const Area random = loader.GetArea(25);
  // The second call can be compared with the first because generation depends on the index alone.
  // The stray file is valid on purpose: if it were read, it would load without error and show up
  // here as a different area.
  EXPECT_EQ(random, loader.GenerateRandomArea(25));
  EXPECT_EQ(random.environmentColor, "random");  // the generated cycle starts where the designed areas end
}

// The loader must not keep a parsed area between calls. The other tests that rewrite one path in a
// loop rely on this too.
TEST_F(LevelLoaderTest, EachCallReadsTheFileAgain) {
  Write("Areas/Area3", WithStages(R"(, "environment": "night")"));
  EXPECT_EQ(loader.GetArea(3).environmentColor, "night");
  Write("Areas/Area3", WithStages(R"(, "environment": "toxic")"));
  EXPECT_EQ(loader.GetArea(3).environmentColor, "toxic");
}

// A stored stage index must keep pointing at the same generated stage: the content records the generator's
// version and a fingerprint of areas 25-124, and the code must build exactly those.
TEST(ShippedAreasTest, TheGeneratedAreasAreTheOnesTheContentRecords) {
  std::ifstream file(std::filesystem::path(ISLE_SOURCE_ASSETS) / "Areas" / "Generated.json");
  ASSERT_TRUE(file) << "Areas/Generated.json is missing";
  const nlohmann::json recorded = nlohmann::json::parse(file, nullptr, false);
  ASSERT_TRUE(recorded.is_object());
  EXPECT_EQ(recorded.value("generator", -1), Levels::GENERATOR_VERSION)
      << "the generator's version changed: write it into Areas/Generated.json with the new fingerprint";
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  const auto mix = [&hash](std::uint64_t byte) { hash = (hash ^ byte) * 1099511628211ull; };
  for (std::int32_t index = 25; index <= 124; ++index) {
    Random random(0);
    const Area area = Levels::GenerateArea(random, index);
    for (const Stage& stage : area.stages) {
      for (const ObjectType kind : stage) mix(static_cast<std::uint64_t>(kind));
      mix(0xff);
    }
    mix(area.environmentRaining ? 1 : 0);
    for (const char c : area.environmentColor.value_or("")) mix(static_cast<unsigned char>(c));
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  EXPECT_EQ(recorded.value("fingerprint of areas 25-124", std::string()), std::string(text))
      << "the generated areas changed without a new generator version";
}

TEST_F(LevelLoaderTest, RandomAreasArePinned) {
  using T = ObjectType;
  const Area area25{{{T::BENCH, T::CAR_BLACK, T::COW, T::WOOD, T::CAR, T::GREEK_ROOF_SUPPORT, T::GREEK_ROOF_SUPPORT,
                      T::CHESS_PIECE_WHITE},
                     {T::STATUE_APHRODITE, T::STATUE_APHRODITE, T::GREEK_ROOF_SUPPORT, T::WOOD, T::HAMBURGER, T::WOOD,
                      T::HAMBURGER, T::BARREL},
                     {T::CAR, T::COW, T::WOOD, T::BENCH, T::WOOD, T::MEDIEVAL_BRIDGE, T::GIFT}},
                    false,
                    "random"};
  const Area area1000{
      {{T::CHESS_PIECE_WHITE, T::CHESS_PIECE_BLACK, T::WOOD, T::WOOD, T::BENCH, T::CRATE, T::CRATE,
        T::GREEK_ROOF_SUPPORT},
       {T::WOOD, T::GREEK_COLUMN, T::GREEK_COLUMN, T::GREEK_ROOF_SUPPORT, T::COW, T::WOOD, T::CAR_BLACK, T::ICE_CREAM},
       {T::WOOD, T::BENCH, T::GREEK_ROOF_SUPPORT, T::COW, T::WOOD, T::CAR, T::GIFT}},
      false,
      "toxic"};
  EXPECT_EQ(loader.GetArea(25), area25);
  EXPECT_EQ(loader.GetArea(1000), area1000);
}

TEST_F(LevelLoaderTest, RandomAreaDrawsFromTheSharedGenerator) {
  // The replay starts from seed 0 and the game's generator from 1234, yet both must give the same
  // area, so generation has to set the seed from the index first. The comparison of the next
  // outputs then shows that the draws came from the runtime's own generator: a private one would
  // have left it at the start of the 1234 sequence.
  Random replay(0);
  const Area expected = Levels::GenerateArea(replay, 25);
  env.runtime.random().Seed(1234);
  EXPECT_EQ(loader.GetArea(25), expected);
  // The area leaves the game's generator where its own draws ended.
  EXPECT_EQ(env.runtime.random().NextUInt(), replay.NextUInt());
}

TEST_F(LevelLoaderTest, ARandomAreaDependsOnlyOnItsIndex) {
  const Area first = loader.GetArea(25);
  // This is a reference to the generator the loader uses, so the new seed, the ten draws, the
  // other area and the last draw all move the state that a generation depending on history would
  // pick up.
  Random& random = env.runtime.random();
  random.Seed(77);
  for (int i = 0; i < 10; ++i) random.Value();
  EXPECT_NE(loader.GetArea(1000), first);
  random.Range(0, 22);
  EXPECT_EQ(loader.GetArea(25), first);
}

// Generated areas go on where area 24 ends, by the rules the designed areas keep.
TEST_F(LevelLoaderTest, RandomAreasHaveTheirShape) {
  using T = ObjectType;
  auto noUsableTop = [](T kind) {
    return kind == T::ROCK || kind == T::ICE_CREAM || kind == T::LAMPPOST || kind == T::GREEK_ROOF;
  };
  auto narrowTop = [](T kind) { return kind == T::CRATE || kind == T::BARREL || kind == T::HAMBURGER; };
  auto tall = [](T kind) {
    return kind == T::GREEK_COLUMN || kind == T::STATUE_APHRODITE || kind == T::LAMPPOST || kind == T::COW ||
           kind == T::ICE_CREAM || kind == T::CHESS_PIECE_WHITE || kind == T::CHESS_PIECE_BLACK;
  };
  auto chess = [](T kind) { return kind == T::CHESS_PIECE_WHITE || kind == T::CHESS_PIECE_BLACK; };
  auto car = [](T kind) { return kind == T::CAR || kind == T::CAR_BLACK; };
  auto heads = [&chess](T kind) { return chess(kind) || kind == T::STATUE_APHRODITE; };
  auto light = [](T kind) {
    return kind == T::WOOD || kind == T::GREEK_ROOF_SUPPORT || kind == T::CRATE || kind == T::BARREL ||
           kind == T::HAMBURGER || kind == T::ROCK || kind == T::GIFT;
  };
  int nRainingNights = 0, nNights = 0;
  std::map<T, int> used;
  int nObjects = 0;
  std::set<std::size_t> lengths;
  std::optional<std::string> previous = "night";  // area 24
  const std::int32_t nAreas = 600;
  for (std::int32_t index = 25; index < 25 + nAreas; ++index) {
    const Area area = loader.GetArea(index);
    SCOPED_TRACE("area " + std::to_string(index));
    ASSERT_EQ(area.stages.size(), 3u);
    // Every fourth area is a breather of shorter stages.
    const bool breather = (index - 25) % 4 == 3;
    int chessPairs = 0;
    for (std::size_t s = 0; s < 3; ++s) {
      const Stage& stage = area.stages[s];
      lengths.insert(stage.size());
      EXPECT_GE(stage.size(), breather ? 6u : 7u);
      EXPECT_LE(stage.size(), breather ? 8u : 10u);
      for (std::size_t i = 0; i < stage.size(); ++i) {
        used[stage[i]] += 1;
        ++nObjects;
        const bool last = i + 1 == stage.size();
        EXPECT_EQ(stage[i] == T::GIFT, s == 2 && last) << "stage " << s << " position " << i;
        if (last) continue;
        EXPECT_FALSE(noUsableTop(stage[i])) << "stage " << s << ": something dropped on " << stage[i];
        EXPECT_FALSE(narrowTop(stage[i]) && tall(stage[i + 1]))
            << "stage " << s << ": " << stage[i + 1] << " on " << stage[i];
        // A car's roof carries no bench, bridge or car level.
        EXPECT_FALSE(car(stage[i]) &&
                     (stage[i + 1] == T::BENCH || stage[i + 1] == T::MEDIEVAL_BRIDGE || car(stage[i + 1])))
            << "stage " << s << ": " << stage[i + 1] << " on " << stage[i];
        // Two columns side by side need more than a bench's seat or a car's roof.
        EXPECT_FALSE((car(stage[i]) || stage[i] == T::BENCH) && stage[i + 1] == T::GREEK_COLUMN)
            << "stage " << s << ": a temple on " << stage[i];
        if (chess(stage[i]) && chess(stage[i + 1])) {
          ++chessPairs;
          // A bench lies level across two chess heads only within a few hundredths of a unit: a plank it is.
          if (i + 2 < stage.size()) {
            EXPECT_EQ(stage[i + 2], T::WOOD) << "stage " << s << ": " << stage[i + 2] << " on two chess pieces";
          }
        }
        // Two heads carry their beam only on the island, and the beam on them takes a plank or a small box.
        if (heads(stage[i]) && heads(stage[i + 1])) {
          EXPECT_EQ(i, 0u) << "stage " << s << ": a pair of heads high on the stack";
          if (i + 3 < stage.size()) {
            EXPECT_TRUE(light(stage[i + 3])) << "stage " << s << ": " << stage[i + 3] << " on a beam over heads";
          }
        }
      }
    }
    EXPECT_LE(chessPairs, 1) << "pairs of chess pieces under a beam";
    // The designed areas' environment rules: neighbours differ, rain never with a random theme.
    ASSERT_TRUE(area.environmentColor);
    EXPECT_NE(area.environmentColor, previous);
    if (area.environmentColor == "random") {
      EXPECT_FALSE(area.environmentRaining);
    }
    if (area.environmentColor == "night") {
      ++nNights;
      nRainingNights += area.environmentRaining ? 1 : 0;
    }
    previous = area.environmentColor;
  }
  EXPECT_GT(nRainingNights, nNights / 4);
  EXPECT_LT(nRainingNights, 3 * nNights / 4);
  EXPECT_EQ(lengths.size(), 5u) << "stages of 6 to 10 objects";
  // The whole catalogue comes up, the crowns of a stage (a roof, a lamp, an ice cream) and temples included.
  // A crown ends one of the first two stages in about one in ten; everything else makes up more of the stack.
  for (T kind : {T::GREEK_ROOF, T::LAMPPOST, T::ICE_CREAM, T::ROCK}) {
    EXPECT_GT(used[kind], nObjects / 200) << kind << ": " << used[kind] << " of " << nObjects;
  }
  for (T kind : {T::GREEK_COLUMN, T::STATUE_APHRODITE, T::COW, T::MEDIEVAL_BRIDGE, T::CAR, T::CAR_BLACK, T::BENCH,
                 T::HAMBURGER}) {
    EXPECT_GT(used[kind], nObjects / 100) << kind << ": " << used[kind] << " of " << nObjects;
  }
}

TEST(ShippedAreasTest, EveryAuthoredAreaLoadsWithAGiftAtTheEnd) {
  test::TestRuntime env(ISLE_SOURCE_ASSETS);
  // Missing files are gathered before any area is loaded, so the failure gives their number rather
  // than stopping at the first.
  std::vector<std::int32_t> missing;
  for (std::int32_t index = 0; index < LevelLoader::N_AREA_FILES; ++index) {
    if (!env.runtime.resources().Locate(LevelLoader::AreaPath(index))) missing.push_back(index);
  }
  // No area file at all is the worst case of a broken tree, not a reason to pass.
  ASSERT_TRUE(missing.empty()) << missing.size() << " area files are missing, the first is Area" << missing[0];

  LevelLoader& loader = env.runtime.scene().CreateObject("GameLogic").AddComponent<LevelLoader>();
  for (std::int32_t index = 0; index < LevelLoader::N_AREA_FILES; ++index) {
    SCOPED_TRACE("area " + std::to_string(index));
    Area area;
    try {
      area = loader.GetArea(index);
    } catch (const ContentError& error) {
      ADD_FAILURE() << error.what();
      // The failure is already recorded, so going on lets one run report each area that does not
      // load.
      continue;
    }
    ASSERT_EQ(area.stages.size(), 3u);
    for (const Stage& stage : area.stages) EXPECT_FALSE(stage.empty());
    // EXPECT_FALSE above does not stop the test, and back() on an empty stage is undefined, so the
    // check is repeated as a guard.
    if (!area.stages[2].empty()) {
      EXPECT_EQ(area.stages[2].back(), ObjectType::GIFT);
    }
  }
}

// What a designer promises a player: nothing is ever offered with only a rock, a cone, a lamp or a roof's
// ridge to land on. Only the gift may follow one, and nothing follows the gift.
TEST(ShippedAreasTest, NothingIsOfferedOntoATopNothingStandsOn) {
  test::TestRuntime env(ISLE_SOURCE_ASSETS);
  LevelLoader& loader = env.runtime.scene().CreateObject("GameLogic").AddComponent<LevelLoader>();
  auto noUsableTop = [](ObjectType kind) {
    return kind == ObjectType::ROCK || kind == ObjectType::ICE_CREAM || kind == ObjectType::LAMPPOST ||
           kind == ObjectType::GREEK_ROOF;
  };
  for (std::int32_t index = 0; index < LevelLoader::N_AREA_FILES; ++index) {
    const Area area = loader.GetArea(index);
    for (std::size_t s = 0; s < area.stages.size(); ++s) {
      const Stage& stage = area.stages[s];
      // Writing i + 1 < size() keeps an empty stage out of the loop, where size() - 1 would wrap
      // around to a huge number.
      for (std::size_t i = 0; i + 1 < stage.size(); ++i) {
        // A rock followed by the gift passes and a rock followed by a cow fails. Generated areas
        // are held to a stricter rule, where even the gift may not follow such a top.
        EXPECT_TRUE(!noUsableTop(stage[i]) || stage[i + 1] == ObjectType::GIFT)
            << "Area" << index << " stage " << s << ": " << stage[i + 1] << " offered onto " << stage[i];
      }
    }
  }
}

}  // namespace
}  // namespace isle
