#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "ScratchMount.h"
#include "TestRuntime.h"
#include "harness/GameSession.h"
#include "platform/scene/Runtime.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/store/PrefStore.h"
#include "platform/ui/Label.h"
#include "services/GameStorage.h"
#include "ui/SaveNotice.h"

// What the player sees while the disk is full: a short notice over the game from the first commit that
// fails until one succeeds.
namespace isle {
namespace {

TEST(SaveNoticeTest, AFullDiskIsShownUntilASaveSucceedsAgain) {
  if (const std::string why = test::ScratchMount::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  test::TempDir dir;
  test::ScratchMount mount(dir.path() / "mnt", 512 * 1024);
  if (!mount.mounted()) GTEST_SKIP() << "no scratch tmpfs could be mounted: " << mount.error();
  GameSession game(GameSession::Options::In(mount.path() / "data"));
  game.Frames(2);
  SceneObject* object = game.runtime().scene().Find("SaveNotice");
  ASSERT_NE(object, nullptr);
  auto* notice = object->GetComponent<SaveNotice>();
  ASSERT_NE(notice, nullptr);
  const auto text = [&] { return notice->texts.front().Get()->text; };
  EXPECT_FALSE(notice->shown());
  EXPECT_EQ(object->localScale, glm::vec3(0.0f));

  // Full to the last byte before each commit, whatever a failed one left free.
  for (int coins = 1; coins <= 3 && game.runtime().prefs().saveFault() == PrefStore::SaveFault::NONE; ++coins) {
    mount.Fill();
    game.storage().SetCoins(coins);
    game.runtime().prefs().Flush();
  }
  ASSERT_EQ(game.runtime().prefs().saveFault(), PrefStore::SaveFault::DEVICE_FULL);
  game.Frames(1);
  EXPECT_TRUE(notice->shown());
  EXPECT_EQ(text(), PrefStore::DEVICE_FULL_NOTICE);
  EXPECT_EQ(object->localScale, glm::vec3(1.0f));
  for (const auto& label : notice->texts) EXPECT_EQ(label.Get()->text, text());

  std::filesystem::remove(mount.path() / "filler");
  game.storage().SetCoins(10);
  game.runtime().prefs().Flush();
  game.Frames(1);
  EXPECT_FALSE(notice->shown());
  EXPECT_EQ(object->localScale, glm::vec3(0.0f));
}

}  // namespace
}  // namespace isle
