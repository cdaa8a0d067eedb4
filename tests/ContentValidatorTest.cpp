/*
 * Overwrites single files in a private copy of the assets and compares the fault text that the
 * content check returns. Each check builds a new Runtime over that copy, so a table of cases can
 * rewrite the same file again and again. The translation test also loads the refused table to see
 * what a lookup then gives.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TestRuntime.h"
#include "content/ContentValidator.h"
#include "content/LevelLoader.h"
#include "platform/os/Localization.h"
#include "platform/os/Log.h"
#include "platform/scene/Runtime.h"

// Content that would stall the window or mean something other than it says is refused by the content
// check, which names the file, the key and where it stands, and echoes no more than a short prefix.
namespace isle {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

class ContentValidatorTest : public testing::Test {
 protected:
  // Members are built before this body runs, so the temporary directory exists here although it is
  // declared further down.
  ContentValidatorTest() { fs::copy(ISLE_SOURCE_ASSETS, assets.path(), fs::copy_options::recursive); }

  // Returns nullopt when there is no fault. The Runtime lives only for this call, which leaves the
  // data directory free for the next one.
  std::optional<std::string> Validate() {
    Runtime runtime(RuntimeConfig{.dataDir = data.path(), .assetRoots = {assets.path()}, .logToStderr = false});
    return ContentValidator::Validate(runtime).fault;
  }
  // Binary mode keeps line ends as given, and the temporary stream closes at the end of the
  // statement, so the text is on disk before a check reads it.
  void Write(const std::string& file, const std::string& text) {
    std::ofstream(assets.path() / file, std::ios::binary | std::ios::trunc) << text;
  }

  test::TempDir data;
  test::TempDir assets;
};

TEST_F(ContentValidatorTest, TheShippedContentPasses) { EXPECT_EQ(Validate(), std::nullopt); }

TEST_F(ContentValidatorTest, FaultyAreaFilesAreNamedWithTheirKeyAndPosition) {
  // A fragment without braces, so that cases can put another key before or after it and move the
  // reported position.
  const std::string stages = R"("stages": [["crate"], ["crate"], ["crate", "gift"]])";
  const std::string hugeName(10 * 1024, 'x');
  std::string millionCrates = R"({"stages": [["crate"], [)";
  // Each name takes 7 bytes and each later one a comma more, so this adds 7 + 999,999 * 8 =
  // 7,999,999 bytes.
  for (int i = 0; i < 1000000; ++i) millionCrates += i == 0 ? "\"crate\"" : ",\"crate\"";
  millionCrates += R"(], ["gift"]]})";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"{\n  " + stages + ",\n  \"rain\": []\n}", R"(Areas/Area3 line 3, column 3: "rain" is "[]", not true or false)"},
      {"{" + stages + R"(, "rain": 0})", R"("rain" is "0", not true or false)"},
      {"{" + stages + R"(, "environment": 5})", R"("environment" is "5", not one of day, night, toxic or random)"},
      {"{" + stages + R"(, "environment": "lava"})", R"("environment" is "lava", not one of)"},
      {R"({"stages": [["crate"], ["crate"], ["crate"]]})",
       "Areas/Area3 line 1, column 2: the last stage does not "
       "end with the gift"},
      {"{" + stages + ",\n " + stages + "}", R"(Areas/Area3 line 2, column 2: the key "stages" appears a second )"
                                             "time (first at line 1, column 2)"},
      {millionCrates, "Areas/Area3 is "},
      {R"({"stages": [["crate"], [")" + hugeName + R"("], ["gift"]]})",
       "Areas/Area3 contains the invalid object type \"xxxxxxxx"},
      {R"({"stages": [["crate"], [)" + std::string(65, '"') + "]]}", "Areas/Area3 is not valid JSON"},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(expected);
    Write("Areas/Area3.json", text);
    const auto fault = Validate();
    ASSERT_TRUE(fault.has_value());
    EXPECT_THAT(*fault, HasSubstr(expected));
    // A substring match would still pass if the 10 KiB name were echoed behind it; the size bound
    // catches that.
    EXPECT_LT(fault->size(), 200u) << "a message is a line: " << fault->substr(0, 300);
  }
}

TEST_F(ContentValidatorTest, AStageTooLongForTheGameIsRefusedByTheLoaderToo) {
  std::string names;
  // The <= writes one name more than the limit, 65 for a limit of 64. The message counts stages
  // from 0, so its stage 1 is the second list.
  for (std::size_t i = 0; i <= LevelLoader::MAX_STAGE_OBJECTS; ++i)
    names += (i == 0 ? "" : ",") + std::string("\"crate\"");
  Write("Areas/Area3.json", R"({"stages": [["crate"], [)" + names + R"(], ["gift"]]})");
  const auto fault = Validate();
  ASSERT_TRUE(fault.has_value());
  EXPECT_EQ(*fault, "Areas/Area3 has a stage 1 of 65 objects, more than the 64 a stage may offer");
}

// A label's text of a megabyte would take the window seconds a frame; the table is refused whole, so
// every label keeps its source text, and the check says which key.
TEST_F(ContentValidatorTest, ATranslationTooLongForALabelIsRefused) {
  // The first text has 1,048,576 - 20 = 1,048,556 bytes and is reported by its key. The third file
  // has 2,097,152 bytes of text and 12 of JSON around it, 2,097,164 in all, and is reported by its
  // size.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"PLAY": ")" + std::string(1024 * 1024 - 20, 'P') + "\"}",
       R"(Locales/en-US has a text of 1048556 bytes and 1048556 glyphs for the key "PLAY", more than the 256)"},
      {R"({"PLAY": ")" +
           [] {
             // The accented letter takes two bytes in UTF-8: 81 of them are 162 bytes but 81
             // glyphs, and the text is refused although both are below 256.
             std::string accented;
             for (int i = 0; i < 81; ++i) accented += "\xC3\xA9";
             return accented;
           }() +
           "\"}",
       "Locales/en-US has a text of"},
      {R"({"PLAY": ")" + std::string(2 * 1024 * 1024, 'P') + "\"}", "Locales/en-US is 2097164 bytes long"},
      {"{\"PLAY\": \"Play\",\n \"PLAY\": \"Again\"}",
       R"(Locales/en-US line 2, column 2: the key "PLAY" appears a second time)"},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(expected);
    Write("Locales/en-US.json", text);
    const auto fault = Validate();
    ASSERT_TRUE(fault.has_value());
    EXPECT_THAT(*fault, HasSubstr(expected));
    EXPECT_LT(fault->size(), 300u) << fault->substr(0, 400);
  }
  // The loop ended with the table that has a key twice, so the long text is written again before a
  // Localization loads it.
  Write("Locales/en-US.json", R"({"PLAY": ")" + std::string(1024 * 1024 - 20, 'P') + "\"}");
  Runtime runtime(RuntimeConfig{.dataDir = data.path(), .assetRoots = {assets.path()}, .logToStderr = false});
  Localization table(runtime.resources(), runtime.log());
  EXPECT_EQ(table.Translate("PLAY"), "PLAY");
}

}  // namespace
}  // namespace isle
