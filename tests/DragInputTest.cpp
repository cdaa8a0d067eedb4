#include <gtest/gtest.h>

#include "TestRuntime.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "presentation/DragController.h"
#include "presentation/Draggable.h"

namespace isle {
namespace {

struct DragInputTest : ::testing::Test {
  test::TestRuntime t;
  Input& input = t.runtime.input();
  DragController& drag = t.runtime.scene().CreateObject("drag").AddComponent<DragController>();
  DragInputTest() { t.Frames(1); }
};

TEST_F(DragInputTest, AxesAndTouchesGiveAUnitDirection) {
  EXPECT_FALSE(drag.moving());
  EXPECT_EQ(drag.direction(), glm::vec2(0.0f));
  input.SetAxis("Horizontal", 1.0f);
  input.SetAxis("Vertical", 1.0f);
  t.Frames(1);
  EXPECT_NEAR(drag.direction().x, 0.7071f, 1e-4f);
  EXPECT_NEAR(drag.direction().y, 0.7071f, 1e-4f);
  EXPECT_TRUE(drag.moving());

  // On the frame a touch begins the axes decide; held still where it began, it gives nothing.
  input.SetTouches({Touch{0, {100.0f, 500.0f}, TouchPhase::BEGAN}});
  t.Frames(1);
  EXPECT_NEAR(drag.direction().x, 0.7071f, 1e-4f);
  t.Frames(1);  // the touch is now held still
  EXPECT_EQ(drag.direction(), glm::vec2(0.0f));
  EXPECT_FALSE(drag.moving());
  // 30 pixels right and 40 up (screen y runs down) from where it began.
  input.SetTouches({Touch{0, {130.0f, 460.0f}, TouchPhase::MOVED}});
  t.Frames(1);
  EXPECT_NEAR(drag.direction().x, 0.6f, 1e-5f);
  EXPECT_NEAR(drag.direction().y, 0.8f, 1e-5f);
  t.Frames(1);  // held still after moving: the direction stays
  EXPECT_NEAR(drag.direction().y, 0.8f, 1e-5f);
}

TEST_F(DragInputTest, APressOnTheObjectDragsItUnlessItMayNotBeDragged) {
  SceneObject& cameraObject = t.runtime.scene().CreateObject("Main Camera");
  cameraObject.SetTag("MainCamera");
  cameraObject.localPosition = {0.0f, 0.0f, -10.0f};
  auto& camera = cameraObject.AddComponent<Camera>();
  SceneObject& box = t.runtime.scene().CreateObject("box");
  box.AddComponent<MeshRenderer>();
  auto& draggable = box.AddComponent<Draggable>();
  const glm::vec2 viewport = input.screenSize();
  const glm::vec2 centre = glm::vec2(camera.WorldToScreenPoint(box.position(), viewport));

  draggable.draggable = false;
  input.PointerDown(centre);
  t.Frames(1);
  input.PointerMove(centre + glm::vec2(60.0f, 0.0f));
  t.Frames(1);
  EXPECT_FALSE(draggable.dragging());
  EXPECT_EQ(box.position(), glm::vec3(0.0f));
  input.PointerUp(centre);
  t.Frames(1);

  draggable.draggable = true;
  input.PointerDown(centre);
  t.Frames(1);
  EXPECT_TRUE(draggable.dragging());
  input.PointerMove(centre + glm::vec2(60.0f, 0.0f));
  t.Frames(1);
  EXPECT_GT(std::abs(box.position().x), 0.3f);
  EXPECT_NEAR(box.position().y, 0.0f, 1e-3f);
  EXPECT_EQ(box.position().z, 0.0f);
  // Back under the point where it was grabbed, the object is back where it was.
  input.PointerMove(centre);
  t.Frames(1);
  EXPECT_NEAR(glm::length(box.position()), 0.0f, 1e-3f);
  input.PointerUp(centre);
  t.Frames(1);
  EXPECT_FALSE(draggable.dragging());
}

}  // namespace
}  // namespace isle
