/*
 * Checks how label texts are looked up in a JSON table and what happens when a key or the table
 * itself is unusable. The fixture writes a small table into a temporary directory before a test
 * body runs. A runtime built on that directory reads it on the first lookup or Load, so a test
 * that wants a damaged table overwrites the file before that point. A failed lookup gives back the
 * source text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "TestRuntime.h"
#include "platform/os/Log.h"
#include "platform/ui/Label.h"
#include "services/I18n.h"
#include "services/LabelTranslator.h"

namespace isle {
namespace {

struct LocalizationTest : ::testing::Test {
  test::TempDir assets;
  LocalizationTest() {
    std::filesystem::create_directories(assets.path() / "Locales");
    std::ofstream(assets.path() / "Locales" / "en-US.json")
        << R"({"PLAY": "Play", "TAP TO\nDROP": "Tap to drop", "Shop": "SHOP"})";
  }
};

// The text doubles as the lookup key, so it is set before the translator is added.
Label& AddLabel(Scene& scene, const std::string& text) {
  SceneObject& o = scene.CreateObject("label");
  Label& label = o.AddComponent<Label>();
  label.text = text;
  o.AddComponent<LabelTranslator>();
  return label;
}

TEST_F(LocalizationTest, LabelsShowTheTablesTextOrKeepTheirOwnWithALogLine) {
  test::TestRuntime t(assets.path());
  Scene& scene = t.runtime.scene();
  Label& play = AddLabel(scene, "PLAY");
  Label& play2 = AddLabel(scene, "PLAY");
  // The fixture's raw string holds a JSON escape, which parses to the real line break used as the
  // key here.
  Label& multiline = AddLabel(scene, "TAP TO\nDROP");
  // The table's key is "Shop"; a difference in case or a trailing space is enough to miss.
  Label& wrongCase = AddLabel(scene, "shop");
  Label& spaced = AddLabel(scene, "PLAY ");
  t.Frames(1);
  EXPECT_EQ(play.text, "Play");
  EXPECT_EQ(play2.text, "Play");
  EXPECT_EQ(multiline.text, "Tap to drop");
  EXPECT_EQ(wrongCase.text, "shop");
  EXPECT_EQ(spaced.text, "PLAY ");
  const auto lines = t.runtime.log().lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Missing translation for:shop"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Missing translation for:PLAY "), 1);
}

TEST_F(LocalizationTest, TheTableIsReadOncePerRun) {
  test::TestRuntime t(assets.path());
  I18n& i18n = I18n::Instance(t.runtime);
  EXPECT_EQ(&i18n, &I18n::Instance(t.runtime));
  EXPECT_EQ(i18n.Translate("PLAY"), "Play");
  // A change of the file during the run is not seen: the table was read on the first lookup.
  std::ofstream(assets.path() / "Locales" / "en-US.json") << R"({"PLAY": "Changed"})";
  EXPECT_EQ(i18n.Translate("PLAY"), "Play");
}

TEST_F(LocalizationTest, AMissingOrBrokenTableKeepsSourceTextsAndSaysWhy) {
  std::ofstream(assets.path() / "Locales" / "en-US.json") << R"({"PLAY": 3})";
  test::TestRuntime t(assets.path());
  EXPECT_EQ(I18n::Instance(t.runtime).Translate("PLAY"), "PLAY");
  const auto lines = t.runtime.log().lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Locales/en-US has a value that is not a text for the key PLAY"),
            lines.end());
  std::filesystem::remove(assets.path() / "Locales" / "en-US.json");
  // A fresh runtime is needed because the first one has already read its table.
  test::TestRuntime missing(assets.path());
  EXPECT_EQ(I18n::Instance(missing.runtime).Load(), "Locales/en-US could not be loaded");
}

TEST_F(LocalizationTest, ASyntaxErrorInTheTableGivesItsPosition) {
  struct Case {
    std::string text;
    std::string fault;
  };
  // The reported column is the last character of the offending token: 1e400 occupies columns 10 to
  // 14. In the nested case the first bracket is at column 10 and the outer object counts as one
  // level, so the 64th bracket, at column 73, opens level 65.
  const Case cases[] = {
      {"{\"PLAY\": \"Play\",\n \"Shop\" \"SHOP\"}",
       "Locales/en-US is not valid JSON at line 2, column 14: syntax error while parsing object separator - "
       "unexpected string literal; expected ':'"},
      {R"({"PLAY": 1e400})", "Locales/en-US is not valid JSON at line 1, column 14: number overflow parsing '1e400'"},
      {"{\"PLAY\": " + std::string(5000, '[') + std::string(5000, ']') + "}",
       "Locales/en-US is not valid JSON at line 1, column 73: arrays and objects nested deeper than 64 levels"},
  };
  for (const Case& c : cases) {
    std::ofstream(assets.path() / "Locales" / "en-US.json", std::ios::trunc) << c.text;
    test::TestRuntime t(assets.path());
    EXPECT_EQ(I18n::Instance(t.runtime).Load(), c.fault);
    // The game goes on with the source texts.
    EXPECT_EQ(I18n::Instance(t.runtime).Translate("PLAY"), "PLAY");
  }
}

// An empty optional from Load means that no fault was found.
TEST(ShippedLocaleTest, TheShippedTableLoads) {
  test::TestRuntime t;
  EXPECT_EQ(I18n::Instance(t.runtime).Load(), std::nullopt);
}

}  // namespace
}  // namespace isle
