// The area's end as a hurried player meets it: the stage's celebration texts make room before the gift
// rises, nothing stands over the gift's reward panel, and the panel closes up once the ad has multiplied it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameFixture.h"
#include "platform/ui/Label.h"
#include "platform/ui/Rect.h"
#include "platform/ui/RectTransform.h"
#include "ui/BonusText.h"
#include "ui/GameUI.h"

namespace isle::test {
namespace {

struct RewardMomentTest : GameFixture {
  GameUI& ui = *logic.gameUI;

  /// The celebration texts a player can read now: shown and not faded out.
  std::vector<std::string> ReadableCelebrations() {
    std::vector<std::string> readable;
    auto add = [&readable](SceneObject& o) {
      if (!RectTransform::IsShown(o)) return;
      for (Label* label : o.GetComponentsInChildren<Label>()) {
        if (label->color.a > 0.1f && !label->text.empty()) {
          readable.push_back(label->text);
          return;
        }
      }
    };
    if (SceneObject* parent = ui.uiParent.Get()) {
      for (BonusText* bonus : parent->GetComponentsInChildren<BonusText>()) add(bonus->sceneObject());
    }
    add(Object("CongratsText"));
    return readable;
  }

  static std::string Joined(const std::vector<std::string>& texts) {
    std::string all;
    for (const std::string& t : texts) all += "[" + t + "] ";
    return all;
  }

  Rect CanvasRect(const char* name) {
    return RectTransform::CanvasRectOf(Object(name), game.runtime().input().screenSize());
  }
};

TEST_F(RewardMomentTest, CelebrationsLeaveBeforeTheGiftRisesAndNeverCoverTheReward) {
  ASSERT_TRUE(PlayToTheFirstAreasEnd(game));
  ASSERT_EQ(logic.state, GameLogic::OPENING_GIFT);
  const float completed = now();
  game.RunFor(GameLogic::AREA_BONUS_SECONDS + 0.3f);
  EXPECT_FALSE(ReadableCelebrations().empty()) << "the area's bonus is shown first";
  // The gift starts rising at GIFT_MOVE_SECONDS; its move takes 0.4 s. Before it is up, the texts are gone.
  ASSERT_TRUE(game.RunUntil([&] { return now() - completed >= GameLogic::GIFT_MOVE_SECONDS + 0.3f; }, 3.0f));
  EXPECT_TRUE(ReadableCelebrations().empty()) << Joined(ReadableCelebrations());
  // OPEN the moment it can be pressed: nothing is left to fade behind the reward.
  ASSERT_TRUE(PressWhenShown("NextButton"));
  ASSERT_TRUE(game.RunUntil([&] { return logic.state == GameLogic::GIFT_OPENED; }, 3.0f));
  for (int frame = 0; frame < 40; ++frame) {
    game.Step();
    EXPECT_TRUE(ReadableCelebrations().empty()) << "frame " << frame << ": " << Joined(ReadableCelebrations());
  }
}

TEST_F(RewardMomentTest, ThePanelClosesUpWhereTheMultiplyButtonWas) {
  PlayStage(2);
  ASSERT_TRUE(CompleteStage());
  ASSERT_TRUE(OpenGift());
  ASSERT_TRUE(PressWhenShown("MultiplyButton"));
  const Rect amountBefore = CanvasRect("AmountText");
  const Rect collectBefore = CanvasRect("CollectButton");
  const Rect multiply = CanvasRect("MultiplyButton");
  game.Step();
  game.FinishAd();
  game.CloseAd();
  game.RunFor(0.6f);
  ASSERT_EQ(Text("CollectText"), "collect all");
  const Rect amount = CanvasRect("AmountText");
  const Rect collect = CanvasRect("CollectButton");
  const Rect panel = CanvasRect("GiftPanel");
  // Canvas y grows upwards: the amount stands above the collect button.
  const float gapBefore = amountBefore.min().y - collectBefore.max().y;
  const float gap = amount.min().y - collect.max().y;
  EXPECT_LT(gap, gapBefore - 0.6f * multiply.height) << "the hole the multiply button left is closed";
  EXPECT_GT(gap, 20.0f) << "the amount and the button still stand apart";
  EXPECT_GE(amount.max().y, collect.max().y);
  EXPECT_LE(amount.max().y, panel.max().y + 1.0f);
  EXPECT_GE(collect.min().y, panel.min().y - 1.0f);
}

}  // namespace
}  // namespace isle::test
