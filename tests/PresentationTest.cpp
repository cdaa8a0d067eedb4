/*
 * Checks how the camera, the base and the background change over time, by running a test runtime
 * forward and reading positions, colours and log lines. The two fixtures build their object in the
 * runtime's scene and run one frame before the test body. A test then starts a move, flash or
 * slide, advances with Run, which takes seconds, or Frames, which takes single steps, and looks at
 * the state reached. End states are largely compared exactly, so an animation must land on its
 * target, not near it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "TestRuntime.h"
#include "platform/os/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "presentation/BackgroundAnimator.h"
#include "presentation/BaseController.h"
#include "presentation/CameraController.h"
#include "presentation/CameraFollower.h"

namespace isle {
namespace {

// Gives the bits of a float for comparison, because == treats 0.0 and -0.0 as equal.
std::uint32_t Bits(float f) {
  std::uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

// Members are initialised in the order of declaration: the runtime, then the object from its
// scene, then the component on it. Reordering them would use a runtime that does not exist yet.
struct CameraControllerTest : ::testing::Test {
  test::TestRuntime t;
  SceneObject& object = t.runtime.scene().CreateObject("Main Camera");
  CameraController& camera = object.AddComponent<CameraController>();
  CameraControllerTest() { t.Frames(1); }
};

TEST_F(CameraControllerTest, FitPositionOfSevenIsTheGamePositionBitForBit) {
  const glm::vec3 fit = CameraController::GetCameraFitPosition(7.0f);
  EXPECT_EQ(Bits(fit.x), Bits(CameraController::GAME_POSITION.x));
  EXPECT_EQ(Bits(fit.y), Bits(CameraController::GAME_POSITION.y));
  EXPECT_EQ(Bits(fit.z), Bits(CameraController::GAME_POSITION.z));
  // The z is spelled out as 10 * -0.9 - 13.5 so that it rounds as float arithmetic does and can be
  // compared exactly; the next line checks the plain value -22.5 with a tolerance.
  EXPECT_EQ(CameraController::GetCameraFitPosition(10.0f), glm::vec3(0.0f, 11.0f, 10.0f * -0.9f - 13.5f));
  EXPECT_NEAR(CameraController::GetCameraFitPosition(10.0f).z, -22.5f, 1e-5f);
}

TEST_F(CameraControllerTest, MovesEaseToTheirTargetsOnGameTime) {
  camera.MoveToFitGame(11.0f, false);
  t.Run(0.5f);
  EXPECT_EQ(object.position(), CameraController::GetCameraFitPosition(11.0f));
  camera.MoveToMenu();
  t.Run(0.5f);
  EXPECT_EQ(object.position(), CameraController::MENU_POSITION);
  camera.MoveToGame(0.0f);
  t.Frames(1);
  EXPECT_EQ(object.position(), CameraController::GAME_POSITION);
}

TEST_F(CameraControllerTest, PreventShrinkOnlyRisesAndBacksAway) {
  // Already higher and further back than the fit for 10, which has y 11 and z -22.5, so only x may
  // move, from 3 to 0.
  object.SetPosition({3.0f, 20.0f, -40.0f});
  camera.MoveToFitGame(10.0f, true);
  t.Run(0.5f);
  EXPECT_EQ(object.position(), glm::vec3(0.0f, 20.0f, -40.0f));
  camera.Reset();
  EXPECT_EQ(object.position(), CameraController::GAME_POSITION);
  camera.MoveToFitGame(10.0f, true);  // starts from the game view after a reset
  t.Run(0.5f);
  EXPECT_EQ(object.position(), glm::vec3(0.0f, 11.0f, CameraController::GetCameraFitPosition(10.0f).z));
}

TEST_F(CameraControllerTest, FollowerWithAllAxesLockedSitsAtItsOffset) {
  SceneObject& target = t.runtime.scene().CreateObject("target");
  SceneObject& followerObject = t.runtime.scene().CreateObject("follower");
  auto& follower = followerObject.AddComponent<CameraFollower>();
  follower.Follow(target);
  follower.difference = {1, 2, 3};
  follower.fixedX = follower.fixedY = follower.fizedZ = true;
  target.localPosition = {9, 9, 9};
  t.Frames(2);
  EXPECT_EQ(followerObject.position(), glm::vec3(1, 2, 3));
  // With y unlocked the target counts again on that axis: 9 + 2 = 11, while x and z stay at the
  // bare offset.
  follower.fixedY = false;
  t.Frames(1);
  EXPECT_EQ(followerObject.position(), glm::vec3(1, 11, 3));
}

struct BaseTest : ::testing::Test {
  test::TestRuntime t;
  SceneObject& object = t.runtime.scene().CreateObject("Base");
  BaseController& base = object.AddComponent<BaseController>();
  std::shared_ptr<Material> material = std::make_shared<Material>();
  BaseTest() {
    base.material = material;
    t.Frames(1);
  }
};

TEST_F(BaseTest, FlashColours) {
  struct Case {
    Color base;
    Color flash;
  };
  const Color gold{1.0f, 0.8222373f, 0.2117647f, 1.0f};
  // Red turns to its opposite, cyan, and hue 0.7 becomes 0.7 + 0.5 = 1.2, which wraps to 0.2 with
  // saturation and value kept. White has no hue to turn, and the yellow gets the same gold instead
  // of its opposite, a blue.
  for (const Case& c : {Case{Color::White(), gold}, Case{{1, 0, 0, 1}, {0, 1, 1, 1}}, Case{{1, 1, 0.2f, 1}, gold},
                        Case{Color::FromHsv(0.7f, 0.5f, 0.8f), Color::FromHsv(0.2f, 0.5f, 0.8f)}}) {
    const Color flash = BaseController::FlashColorFor(c.base);
    EXPECT_NEAR(flash.r, c.flash.r, 1e-5f);
    EXPECT_NEAR(flash.g, c.flash.g, 1e-5f);
    EXPECT_NEAR(flash.b, c.flash.b, 1e-5f);
    EXPECT_EQ(flash.a, 1.0f);
  }
}

TEST_F(BaseTest, FlashGoesOutHoldsAndComesBackToTheColour) {
  base.SetColor({1, 0, 0, 1});
  base.PlayWinAnimation();
  t.Run(0.35f);
  EXPECT_EQ(material->color, (Color{0, 1, 1, 1}));  // out and holding
  t.Run(1.4f);
  EXPECT_EQ(material->color, (Color{1, 0, 0, 1}));
  EXPECT_EQ(base.color, (Color{1, 0, 0, 1}));
}

TEST_F(BaseTest, ASecondFlashDuringTheFirstRestartsItFromTheColour) {
  base.PlayWinAnimation();
  // The first flash has not reached its hold yet. Ending at white shows that the second one
  // returns to the controller's colour, not to whatever the material showed when it was
  // interrupted.
  t.Run(0.15f);
  base.PlayWinAnimation();  // replaces the first: its hold and return never happen
  t.Run(2.0f);
  EXPECT_EQ(material->color, Color::White());
  EXPECT_FALSE(t.runtime.tweener().IsRunning(TweenKey::Of(&base)));
}

TEST_F(BaseTest, SlideRunsLeftJumpsRightAndEndsAtExactlyZeroWithItsLogLines) {
  object.localPosition = {0.0f, 1.0f, 2.0f};
  base.TransitionToNextLevel();
  float minX = 0.0f;
  bool sawRightSide = false;
  // 70 frames outlast the 60 of the slide, so the checks after the loop see it finished.
  for (int i = 0; i < 70; ++i) {
    t.Frames(1);
    minX = std::min(minX, object.localPosition.x);
    sawRightSide = sawRightSide || object.localPosition.x > 10.0f;
    EXPECT_EQ(object.localPosition.y, 1.0f);
    EXPECT_EQ(object.localPosition.z, 2.0f);
  }
  EXPECT_LT(minX, -14.5f);  // the frame nearest half-time comes close to -16
  EXPECT_GE(minX, -16.0f);
  EXPECT_TRUE(sawRightSide);
  EXPECT_EQ(object.localPosition.x, 0.0f);
  const auto lines = t.runtime.log().lines();
  ASSERT_NE(std::find(lines.begin(), lines.end(), "TRANSITIONING TO NEXT LEVEL"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "32 -> 0"), lines.end()) << lines.back();
  // The slide's end only, not a line for each of its 60 frames.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) { return line.find(" -> ") != std::string::npos; }),
            1);
}

TEST(BackgroundAnimatorTest, WithoutLoopItChangesOnceOverItsDuration) {
  test::TestRuntime t;
  SceneObject& object = t.runtime.scene().CreateObject("camera");
  auto& camera = object.AddComponent<Camera>();
  object.AddComponent<BackgroundAnimator>();
  const Color before = camera.backgroundColor;
  t.Run(1.0f);
  EXPECT_NE(camera.backgroundColor, before);
  t.Run(1.1f);
  const Color settled = camera.backgroundColor;
  float h, s, v;
  settled.ToHsv(h, s, v);
  EXPECT_NEAR(s, 0.6f, 1e-4f);
  EXPECT_NEAR(v, 0.6f, 1e-4f);
  // Longer than the change itself took, so a loop would show as a different colour.
  t.Run(3.0f);
  EXPECT_EQ(camera.backgroundColor, settled);
}

}  // namespace
}  // namespace isle
