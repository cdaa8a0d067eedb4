// The menu as a player sees it: the settings fold out with their names and leave PLAY free to press.
#include <gtest/gtest.h>

#include <string>

#include "GameFixture.h"
#include "platform/ui/Rect.h"
#include "platform/ui/RectTransform.h"

namespace isle::test {
namespace {

struct MenuLayoutTest : GameFixture {
  // Both rects are taken at the same screen size, so they share one coordinate space and can be
  // compared side by side.
  Rect CanvasRect(const char* name) {
    return RectTransform::CanvasRectOf(Object(name), game.runtime().input().screenSize());
  }
  Button* FindButton(const char* name) { return game.runtime().Shared<UiSystem>().FindButton(name); }
};

TEST_F(MenuLayoutTest, TheSettingsFoldOutWithNamesAndLeavePlayUncovered) {
  game.RunFor(0.5f);
  ASSERT_TRUE(PressWhenShown("SettingsButton"));
  // Measuring waits for the fold-out to finish: a panel still folding could miss PLAY and let the
  // overlap check pass for nothing.
  ASSERT_TRUE(game.RunUntil([&] { return FindButton("SoundToggle")->IsFullyShown(); }, 1.0f));
  const Rect panel = CanvasRect("SettingsPanel");
  const Rect play = CanvasRect("PlayButton");
  // Strict comparisons on both axes mean a shared edge is no overlap: a panel ending at x = 100
  // beside PLAY starting at x = 100 gives false.
  const bool overlap = panel.min().x < play.max().x && panel.max().x > play.min().x && panel.min().y < play.max().y &&
                       panel.max().y > play.min().y;
  EXPECT_FALSE(overlap) << "the fold-out stands over PLAY";
  EXPECT_EQ(Text("SOUNDLabel"), "SOUND");
  EXPECT_EQ(Text("VIBRATIONLabel"), "VIBRATION");
  EXPECT_EQ(Text("QUALITYLabel"), "QUALITY");
  EXPECT_TRUE(game.Press("PlayButton")) << "PLAY still takes a press with the settings out";
}

}  // namespace
}  // namespace isle::test
