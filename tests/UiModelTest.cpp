#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestRuntime.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiEvent.h"
#include "platform/ui/UiSystem.h"

namespace isle {
namespace {

void ExpectRect(const Rect& actual, const Rect& expected) {
  constexpr float EPS = 0.01f;
  EXPECT_NEAR(actual.x, expected.x, EPS);
  EXPECT_NEAR(actual.y, expected.y, EPS);
  EXPECT_NEAR(actual.width, expected.width, EPS);
  EXPECT_NEAR(actual.height, expected.height, EPS);
}

// --- Canvas scaling ---

struct ScalingCase {
  glm::vec2 screen;
  float match;
  float scale;
  glm::vec2 canvasSize;
};

TEST(CanvasTest, ScalesThePortraitReferenceToTheScreen) {
  const std::vector<ScalingCase> cases = {
      {{540, 960}, 0.0f, 0.5f, {1080, 1920}},
      {{1080, 1920}, 0.0f, 1.0f, {1080, 1920}},
      {{1080, 1920}, 1.0f, 1.0f, {1080, 1920}},
      // A landscape window: matching the width leaves a short canvas, the height a wide one, and the
      // half-way blend (logarithmic) lands on scale 1 for this exact swap of the sides.
      {{1920, 1080}, 0.0f, 1920.0f / 1080.0f, {1080, 607.5f}},
      {{1920, 1080}, 1.0f, 1080.0f / 1920.0f, {3413.33f, 1920}},
      {{1920, 1080}, 0.5f, 1.0f, {1920, 1080}},
      {{0, 0}, 0.0f, 1.0f, {0, 0}},
  };
  test::TestRuntime t;
  auto& canvas = t.runtime.scene().CreateObject("Canvas").AddComponent<Canvas>();
  for (const auto& c : cases) {
    canvas.match = c.match;
    SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y << " match " << c.match);
    EXPECT_NEAR(canvas.ScaleFactor(c.screen), c.scale, 1e-4f);
    EXPECT_NEAR(canvas.Size(c.screen).x, c.canvasSize.x, 0.01f);
    EXPECT_NEAR(canvas.Size(c.screen).y, c.canvasSize.y, 0.01f);
  }
}

TEST(CanvasTest, ExpandFitsTheWholeReferenceOnAnyShapeOfScreen) {
  const std::vector<ScalingCase> cases = {
      // Portrait at the reference's shape and taller: the width decides, the canvas grows in height.
      {{540, 960}, 0.0f, 0.5f, {1080, 1920}},
      {{540, 1200}, 0.0f, 0.5f, {1080, 2400}},
      // Landscape and square: the height decides, the canvas grows in width, never shorter than 1920.
      {{960, 540}, 0.0f, 540.0f / 1920.0f, {3413.33f, 1920}},
      {{800, 800}, 0.0f, 800.0f / 1920.0f, {1920, 1920}},
      {{0, 0}, 0.0f, 1.0f, {0, 0}},
  };
  test::TestRuntime t;
  auto& canvas = t.runtime.scene().CreateObject("Canvas").AddComponent<Canvas>();
  canvas.scaleMode = Canvas::ScaleMode::EXPAND;
  canvas.match = 1.0f;  // ignored in this mode
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y);
    EXPECT_NEAR(canvas.ScaleFactor(c.screen), c.scale, 1e-4f);
    EXPECT_NEAR(canvas.Size(c.screen).x, c.canvasSize.x, 0.01f);
    EXPECT_NEAR(canvas.Size(c.screen).y, c.canvasSize.y, 0.01f);
    EXPECT_GE(canvas.Size(c.screen).x + 0.01f, c.screen.x > 0 ? 1080.0f : 0.0f);
    EXPECT_GE(canvas.Size(c.screen).y + 0.01f, c.screen.y > 0 ? 1920.0f : 0.0f);
  }
}

TEST(CanvasTest, ScreenIsYDownCanvasIsYUpAndTheyInvert) {
  test::TestRuntime t;
  auto& canvas = t.runtime.scene().CreateObject("Canvas").AddComponent<Canvas>();
  const glm::vec2 screen(540, 960);
  const glm::vec2 topLeft = canvas.ScreenToCanvas({0, 0}, screen);
  EXPECT_FLOAT_EQ(topLeft.x, 0.0f);
  EXPECT_FLOAT_EQ(topLeft.y, 1920.0f);
  const glm::vec2 p = canvas.ScreenToCanvas({135, 720}, screen);
  EXPECT_FLOAT_EQ(p.x, 270.0f);
  EXPECT_FLOAT_EQ(p.y, 480.0f);
  const glm::vec2 back = canvas.CanvasToScreen(p, screen);
  EXPECT_FLOAT_EQ(back.x, 135.0f);
  EXPECT_FLOAT_EQ(back.y, 720.0f);
}

// --- Layout ---

/// A canvas with a top-right badge and a stretched panel holding a centred child.
struct LayoutTest : ::testing::Test {
  test::TestRuntime t;
  Scene& scene = t.runtime.scene();
  SceneObject& root = scene.CreateObject("Canvas");
  Canvas& canvas = root.AddComponent<Canvas>();
  SceneObject& badge = scene.CreateObject("Badge", &root);
  RectTransform& badgeRt = badge.AddComponent<RectTransform>();
  SceneObject& panel = scene.CreateObject("Panel", &root);
  RectTransform& panelRt = panel.AddComponent<RectTransform>();
  SceneObject& child = scene.CreateObject("Child", &panel);
  RectTransform& childRt = child.AddComponent<RectTransform>();

  LayoutTest() {
    badgeRt.anchorMin = badgeRt.anchorMax = {1, 1};
    badgeRt.pivot = {1, 1};
    badgeRt.anchoredPosition = {-20, -30};
    badgeRt.sizeDelta = {200, 100};
    panelRt.anchorMin = {0, 0};
    panelRt.anchorMax = {1, 1};
    panelRt.sizeDelta = {-40, -40};  // 20 in from every edge
    childRt.sizeDelta = {100, 50};   // centred anchors and pivot
  }
};

TEST_F(LayoutTest, AnchorsFollowTheCanvasAtEachScreenSize) {
  for (glm::vec2 screen : {glm::vec2(540, 960), glm::vec2(1080, 1920)}) {
    SCOPED_TRACE(screen.x);
    ExpectRect(badgeRt.CanvasRect(screen), {860, 1790, 200, 100});
    ExpectRect(panelRt.CanvasRect(screen), {20, 20, 1040, 1880});
    ExpectRect(childRt.CanvasRect(screen), {490, 935, 100, 50});
  }
  // Landscape, matched by width: the canvas is 1080 x 607.5, the badge stays in its corner and the panel
  // shrinks with the height.
  const glm::vec2 landscape(1920, 1080);
  ExpectRect(badgeRt.CanvasRect(landscape), {860, 477.5f, 200, 100});
  ExpectRect(panelRt.CanvasRect(landscape), {20, 20, 1040, 567.5f});
  // The runtime's screen size is the default.
  t.runtime.input().SetScreenSize(landscape);
  ExpectRect(badgeRt.CanvasRect(), {860, 477.5f, 200, 100});
}

TEST_F(LayoutTest, ScaleShrinksAboutThePivotAndCarriesToChildren) {
  badge.localScale = glm::vec3(0.5f);
  // The pivot is the badge's top-right corner, which stays put.
  ExpectRect(badgeRt.CanvasRect({1080, 1920}), {960, 1840, 100, 50});

  // A stretched panel with its pivot moved to the corner: the pivot point, not the centre, stays put.
  panelRt.pivot = {0, 0};
  panelRt.anchoredPosition = {20, 20};
  panel.localScale = glm::vec3(0.5f);
  ExpectRect(panelRt.CanvasRect({1080, 1920}), {20, 20, 520, 940});
  // The child is laid out in the panel's unscaled rectangle (at 490, 935), then the panel's scale about
  // (20, 20) applies to it as well.
  ExpectRect(childRt.CanvasRect({1080, 1920}), {255, 477.5f, 50, 25});

  child.localScale = glm::vec3(2.0f);  // undoes the parent's scale, about the child's own centre
  ExpectRect(childRt.CanvasRect({1080, 1920}), {230, 465, 100, 50});
}

TEST_F(LayoutTest, AnObjectWithoutRectTransformFillsItsParentAndPositionsAdd) {
  SceneObject& plain = scene.CreateObject("Plain", &panel);
  SceneObject& leaf = scene.CreateObject("Leaf", &plain);
  auto& leafRt = leaf.AddComponent<RectTransform>();
  leafRt.anchorMin = leafRt.anchorMax = leafRt.pivot = {0, 0};
  leafRt.sizeDelta = {10, 10};
  ExpectRect(RectTransform::CanvasRectOf(plain, {1080, 1920}), {20, 20, 1040, 1880});
  ExpectRect(leafRt.CanvasRect({1080, 1920}), {20, 20, 10, 10});
  // Moving the scene object moves the widget on the canvas.
  leaf.localPosition = {5, 7, 0};
  ExpectRect(leafRt.CanvasRect({1080, 1920}), {25, 27, 10, 10});
}

// --- Events ---

TEST(UiEventTest, ChangesDuringInvokeApplyFromTheNextInvoke) {
  UiEvent<int> event;
  std::vector<std::string> calls;
  UiEvent<int>::ListenerId second = 0;
  event.AddListener([&](int v) {
    calls.push_back("first " + std::to_string(v));
    event.AddListener([&](int w) { calls.push_back("added " + std::to_string(w)); });
    event.RemoveListener(second);
  });
  second = event.AddListener([&](int v) { calls.push_back("second " + std::to_string(v)); });
  event.Invoke(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"first 1"}));  // removed before its turn: does not run
  calls.clear();
  event.Invoke(2);
  // The first listener adds one more each time; the one it added last time runs now.
  EXPECT_EQ(calls, (std::vector<std::string>{"first 2", "added 2"}));
  EXPECT_EQ(event.listenerCount(), 3u);
  event.RemoveListener(12345);  // unknown: nothing
  event.RemoveAllListeners();
  calls.clear();
  event.Invoke(3);
  EXPECT_TRUE(calls.empty());
}

TEST(UiEventTest, AListenerMayClearTheEventWhileItRuns) {
  UiEvent<> event;
  int runs = 0;
  event.AddListener([&] {
    ++runs;
    event.RemoveAllListeners();
  });
  event.AddListener([&] { runs += 100; });
  event.Invoke();
  event.Invoke();
  EXPECT_EQ(runs, 1);
}

// --- Hit testing and clicks ---

/// A 540 x 960 window over the reference canvas (2 canvas units per pixel), with buttons placed by their
/// lower-left corner in canvas units.
struct UiInputTest : ::testing::Test {
  test::TestRuntime t;
  Scene& scene = t.runtime.scene();
  Input& input = t.runtime.input();
  SceneObject& root = scene.CreateObject("Canvas");
  Canvas& canvas = root.AddComponent<Canvas>();
  std::vector<std::string> clicks;

  UiInputTest() { input.SetScreenSize({540, 960}); }

  UiSystem& ui() { return t.runtime.Shared<UiSystem>(); }

  SceneObject& Place(const std::string& name, SceneObject* parent, Rect rect) {
    SceneObject& o = scene.CreateObject(name, parent != nullptr ? parent : &root);
    auto& rt = o.AddComponent<RectTransform>();
    rt.anchorMin = rt.anchorMax = rt.pivot = {0, 0};
    rt.anchoredPosition = {rect.x, rect.y};
    rt.sizeDelta = {rect.width, rect.height};
    // Children are placed relative to their parent's lower-left corner.
    if (parent != nullptr) rt.anchoredPosition -= parent->GetComponent<RectTransform>()->CanvasRect().min();
    return o;
  }
  Button& MakeButton(const std::string& name, Rect rect, SceneObject* parent = nullptr) {
    SceneObject& o = Place(name, parent, rect);
    o.AddComponent<Image>();
    auto& button = o.AddComponent<Button>();
    button.onClick.AddListener([this, name] { clicks.push_back(name); });
    return button;
  }
  /// The screen pixel over a canvas point.
  glm::vec2 Px(float x, float y) const { return canvas.CanvasToScreen({x, y}, {540, 960}); }
  std::vector<std::string> Names(const std::vector<Button*>& buttons) const {
    std::vector<std::string> names;
    for (Button* b : buttons) names.push_back(b->sceneObject().name());
    return names;
  }
  void Click(glm::vec2 px) {
    input.PointerDown(px);
    t.Frames(1);
    input.PointerUp(px);
    t.Frames(1);
  }
};

TEST_F(UiInputTest, TheTopMostVisibleInteractableButtonTakesThePress) {
  MakeButton("Under", {100, 100, 400, 400});
  Button& over = MakeButton("Over", {300, 300, 400, 400});
  SceneObject& underObject = *scene.Find("Under");
  Button& child = MakeButton("Child", {120, 120, 50, 50}, &underObject);
  t.Frames(1);

  EXPECT_EQ(Names(ui().HitTest(Px(350, 350))), (std::vector<std::string>{"Over", "Under"}));
  EXPECT_EQ(Names(ui().HitTest(Px(130, 130))), (std::vector<std::string>{"Child", "Under"}));  // over parent
  EXPECT_TRUE(ui().HitTest(Px(50, 50)).empty());
  Click(Px(350, 350));
  EXPECT_EQ(clicks, (std::vector<std::string>{"Over"}));

  // Hidden by scale, non-interactable, disabled or inactive: the press goes to the button under it. One that
  // left the screen keeps covering the point for a moment, so the second tap of a double tap aimed at it
  // never reaches what it uncovered.
  struct Way {
    std::function<void(bool)> set;
    bool leavesTheScreen;
  };
  const std::vector<Way> ways = {
      {[&](bool off) { over.sceneObject().localScale = glm::vec3(off ? 0.0f : 1.0f); }, true},
      {[&](bool off) { over.interactable = !off; }, false},
      {[&](bool off) { over.SetEnabled(!off); }, false},
      {[&](bool off) { over.sceneObject().SetActive(!off); }, true},
  };
  for (std::size_t i = 0; i < ways.size(); ++i) {
    SCOPED_TRACE(i);
    ways[i].set(true);
    clicks.clear();
    Click(Px(350, 350));
    if (ways[i].leavesTheScreen) {
      EXPECT_TRUE(clicks.empty()) << "a tap right after it went lands on nothing";
      t.Run(UiSystem::HIDE_GUARD_SECONDS);
      Click(Px(350, 350));
    }
    EXPECT_EQ(clicks, (std::vector<std::string>{"Under"}));
    ways[i].set(false);
    t.Frames(1);
  }

  // A parent at scale 0 hides its children, and they take no presses either.
  underObject.localScale = glm::vec3(0.0f);
  EXPECT_FALSE(child.IsVisible());
  EXPECT_TRUE(ui().HitTest(Px(130, 130)).empty());
}

TEST_F(UiInputTest, APanelSwallowsPressesButIconsOnAButtonDoNot) {
  MakeButton("Tap", {0, 0, 1080, 1920}).clickOnPress = true;
  MakeButton("Play", {100, 100, 300, 300});
  SceneObject& play = *scene.Find("Play");
  SceneObject& icon = Place("Icon", &play, {150, 150, 100, 100});
  icon.AddComponent<Image>();
  SceneObject& panel = Place("ShopPanel", nullptr, {500, 500, 500, 500});
  Image& panelImage = panel.AddComponent<Image>();
  t.Frames(1);

  Click(Px(200, 200));  // on the icon: reaches the play button under it, and only that
  EXPECT_EQ(clicks, (std::vector<std::string>{"Play"}));
  clicks.clear();
  Click(Px(700, 700));  // on the panel: nothing under it hears the press
  EXPECT_TRUE(clicks.empty());
  EXPECT_TRUE(ui().HitTest(Px(700, 700)).empty());

  // A picture that takes no presses, or that cannot be seen, lets them through (once the moment in which it
  // still covers what it was over has passed).
  panelImage.raycastTarget = false;
  t.Run(UiSystem::HIDE_GUARD_SECONDS);
  Click(Px(700, 700));
  panelImage.raycastTarget = true;
  t.Frames(1);
  panelImage.color.a = 0.0f;
  t.Run(UiSystem::HIDE_GUARD_SECONDS);
  Click(Px(700, 700));
  panelImage.color.a = 1.0f;
  t.Frames(1);
  panelImage.SetEnabled(false);
  t.Run(UiSystem::HIDE_GUARD_SECONDS);
  Click(Px(700, 700));
  EXPECT_EQ(clicks, (std::vector<std::string>{"Tap", "Tap", "Tap"}));
}

TEST_F(UiInputTest, AnInactiveButtonWithARefusalListenerAnswersThePressItselfAndOnlyThen) {
  MakeButton("Under", {100, 100, 400, 400});
  Button& buy = MakeButton("Buy", {150, 150, 200, 200});
  int refusals = 0;
  buy.interactable = false;
  t.Frames(1);
  Click(Px(200, 200));  // nobody listens for refusals yet: the press goes through, as it always did
  EXPECT_EQ(clicks, (std::vector<std::string>{"Under"}));

  buy.onRefused.AddListener([&] { ++refusals; });
  clicks.clear();
  Click(Px(200, 200));
  EXPECT_EQ(refusals, 1);
  EXPECT_TRUE(clicks.empty());  // neither the inactive button nor the one under it clicked
  EXPECT_TRUE(ui().HitTest(Px(200, 200)).empty());
  EXPECT_FALSE(buy.Press());

  buy.interactable = true;  // active again: a click, no refusal
  Click(Px(200, 200));
  buy.sceneObject().localScale = glm::vec3(0.0f);  // hidden and inactive: neither
  buy.interactable = false;
  t.Run(UiSystem::HIDE_GUARD_SECONDS);
  Click(Px(200, 200));
  EXPECT_EQ(refusals, 1);
  EXPECT_EQ(clicks, (std::vector<std::string>{"Buy", "Under"}));
}

TEST_F(UiInputTest, TheActionKeyPressesTheSubmitButtonsThatNothingCovers) {
  Button& tap = MakeButton("Tap", {0, 0, 1080, 1920});
  tap.clickOnPress = true;
  tap.pressOnSubmit = true;
  MakeButton("Play", {100, 100, 300, 300});  // no action key: its press is a click's only
  t.Frames(1);
  input.PressSubmit();
  t.Frames(1);
  t.Frames(1);  // the key counts in its own frame only
  EXPECT_EQ(clicks, (std::vector<std::string>{"Tap"}));

  // A dialog over the middle of the play area takes the key away from it, as it would a press there.
  SceneObject& dialog = Place("Dialog", nullptr, {200, 700, 700, 600});
  dialog.AddComponent<Image>();
  input.PressSubmit();
  t.Frames(1);
  dialog.SetActive(false);
  tap.interactable = false;  // nor does an inactive button take it
  input.PressSubmit();
  t.Frames(1);
  EXPECT_EQ(clicks, (std::vector<std::string>{"Tap"}));
}

TEST_F(UiInputTest, AClickFiresOnReleaseOverTheSameButtonUnlessItFiresOnPress) {
  MakeButton("A", {100, 100, 200, 200});
  MakeButton("B", {500, 100, 200, 200});
  Button& tap = MakeButton("Tap", {100, 1000, 800, 800});
  tap.clickOnPress = true;
  t.Frames(1);

  input.PointerDown(Px(150, 150));
  t.Frames(3);
  EXPECT_TRUE(clicks.empty());
  EXPECT_EQ(ui().pressedButton(), scene.Find("A")->GetComponent<Button>());
  input.PointerUp(Px(160, 160));
  t.Frames(1);
  EXPECT_EQ(clicks, (std::vector<std::string>{"A"}));
  EXPECT_EQ(ui().pressedButton(), nullptr);

  // Dragged off before release: no click, not even on the button released over.
  clicks.clear();
  input.PointerDown(Px(150, 150));
  t.Frames(1);
  input.PointerMove(Px(550, 150));
  t.Frames(1);
  input.PointerUp(Px(550, 150));
  t.Frames(1);
  EXPECT_TRUE(clicks.empty());

  // Down and up within one frame is still a click.
  input.PointerDown(Px(150, 150));
  input.PointerUp(Px(150, 150));
  t.Frames(1);
  EXPECT_EQ(clicks, (std::vector<std::string>{"A"}));

  // The play area's tap reacts in the frame of the press, and the release adds nothing.
  clicks.clear();
  input.PointerDown(Px(500, 1500));
  t.Frames(1);
  EXPECT_EQ(clicks, (std::vector<std::string>{"Tap"}));
  input.PointerUp(Px(500, 1500));
  t.Frames(1);
  EXPECT_EQ(clicks, (std::vector<std::string>{"Tap"}));

  // A button made non-interactable while held does not fire on release.
  clicks.clear();
  input.PointerDown(Px(150, 150));
  t.Frames(1);
  scene.Find("A")->GetComponent<Button>()->interactable = false;
  input.PointerUp(Px(150, 150));
  t.Frames(1);
  EXPECT_TRUE(clicks.empty());
}

/// Records, in its per-frame step, the clicks seen so far.
class ClickWatcher : public Component {
 public:
  const std::vector<std::string>* clicks = nullptr;
  std::vector<std::size_t> seen;

 protected:
  void OnUpdate() override { seen.push_back(clicks->size()); }
};

TEST_F(UiInputTest, ClicksArriveBeforeTheFramesPerFrameSteps) {
  MakeButton("A", {100, 100, 200, 200}).clickOnPress = true;
  auto& watcher = scene.CreateObject("Watcher").AddComponent<ClickWatcher>();
  watcher.clicks = &clicks;
  t.Frames(1);
  input.PointerDown(Px(150, 150));
  t.Frames(1);
  EXPECT_EQ(watcher.seen, (std::vector<std::size_t>{0, 1}));
}

TEST_F(UiInputTest, PressByNameActsAsAPlayerWould) {
  Button& hidden = MakeButton("Next", {100, 100, 200, 200});
  hidden.sceneObject().localScale = glm::vec3(0.0f);
  MakeButton("Next", {500, 100, 200, 200});  // a second one of the same name, shown
  Button& locked = MakeButton("Skip", {100, 500, 200, 200});
  locked.interactable = false;
  t.Frames(1);

  EXPECT_TRUE(ui().Press("Next"));
  EXPECT_EQ(clicks, (std::vector<std::string>{"Next"}));
  EXPECT_NE(ui().FindButton("Next"), &hidden);  // the clickable one is found first
  EXPECT_FALSE(ui().Press("Skip"));
  EXPECT_EQ(ui().FindButton("Skip"), &locked);
  EXPECT_FALSE(ui().Press("Nowhere"));
  EXPECT_EQ(ui().FindButton("Nowhere"), nullptr);
  EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(UiInputTest, ASliderFollowsTheDragAlongItsWidth) {
  MakeButton("Under", {0, 0, 1080, 400});  // drawn before the slider, so under it
  SceneObject& o = Place("Volume", nullptr, {100, 100, 400, 50});
  o.AddComponent<Image>();
  auto& slider = o.AddComponent<Slider>();
  std::vector<float> values;
  slider.onValueChanged.AddListener([&](float v) { values.push_back(v); });
  t.Frames(1);
  EXPECT_EQ(ui().FindSlider("Volume"), &slider);

  input.PointerDown(Px(200, 120));
  t.Frames(1);
  EXPECT_EQ(ui().draggedSlider(), &slider);
  input.PointerMove(Px(400, 300));  // off the slider vertically: the drag still counts
  t.Frames(2);                      // a frame without movement changes nothing
  input.PointerMove(Px(900, 120));
  t.Frames(1);
  input.PointerUp(Px(900, 120));
  t.Frames(1);
  input.PointerMove(Px(100, 120));  // released: no more drag
  t.Frames(1);
  ASSERT_EQ(values.size(), 3u);
  EXPECT_FLOAT_EQ(values[0], 0.25f);
  EXPECT_FLOAT_EQ(values[1], 0.75f);
  EXPECT_FLOAT_EQ(values[2], 1.0f);
  EXPECT_TRUE(clicks.empty());  // the button under the slider heard nothing

  values.clear();
  slider.SetValue(1.5f);  // clamps to the value it has: no change, no event
  slider.SetValueWithoutNotify(0.1f);
  slider.SetValue(-1.0f);
  EXPECT_FLOAT_EQ(slider.value(), 0.0f);
  EXPECT_EQ(values, (std::vector<float>{0.0f}));
}

}  // namespace
}  // namespace isle
