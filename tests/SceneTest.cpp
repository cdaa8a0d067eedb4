/*
 * Drives the scene's object tree and component lifecycle through a real runtime and checks the
 * exact sequence of steps that components receive. The recording component appends each step to a
 * log owned by the fixture, reached through a file-wide pointer, and most tests compare the whole
 * log, so an extra or misplaced step fails as surely as a missing one. Time moves only when a test
 * steps frames, which matters because destruction takes effect at the end of a frame, not at the
 * call. The later tests cover activation, reparenting, instantiation from a builder and what
 * survives a scene load.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestRuntime.h"

namespace isle {
namespace {

// Recorders reach the log through this pointer, so they need no reference to the test; the fixture
// sets it on construction and clears it on destruction.
std::vector<std::string>* journal = nullptr;

/// Writes each lifecycle step it receives to the journal.
class Recorder : public Component {
 public:
  explicit Recorder(std::string name) : _name(std::move(name)) {}
  // Both hooks run after their own step is written, so whatever they trigger appears later in the
  // log.
  std::function<void()> onStart;
  std::function<void()> onCreate;

 protected:
  void OnCreate() override {
    Say("create");
    if (onCreate) onCreate();
  }
  void OnStart() override {
    Say("start");
    if (onStart) onStart();
  }
  void OnUpdate() override { Say("update"); }
  void OnEnable() override { Say("enable"); }
  void OnDisable() override { Say("disable"); }
  void OnDestroy() override { Say("destroy"); }

 private:
  void Say(const char* step) { journal->push_back(_name + ":" + step); }
  std::string _name;
};

struct SceneTest : ::testing::Test {
  SceneTest() { journal = &log; }
  ~SceneTest() override { journal = nullptr; }
  // Declared before the runtime, so it is destroyed after it.
  std::vector<std::string> log;
  test::TestRuntime t;
  Scene& scene = t.runtime.scene();
};

TEST_F(SceneTest, LifecycleRunsInOrderAndStartsExactlyOnce) {
  SceneObject& object = scene.CreateObject("o");
  object.AddComponent<Recorder>("a");
  // Runs create and enable without stepping a frame; start and the first update follow in the
  // first of the two frames below.
  scene.FlushCreated();
  t.Frames(2);
  scene.Destroy(object);
  // The object can still be read here because it is only marked. The frame that follows adds
  // disable and destroy but no third update.
  EXPECT_TRUE(object.isDestroying());
  t.Frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"a:create", "a:enable", "a:start", "a:update", "a:update", "a:disable",
                                           "a:destroy"}));
}

TEST_F(SceneTest, SiblingsFindEachOtherAtCreation) {
  SceneObject& object = scene.CreateObject("o");
  Recorder& first = object.AddComponent<Recorder>("first");
  object.AddComponent<Recorder>("second");
  bool sawSecond = false;
  // Set after both components are attached and before the flush: the first one's create step must
  // already find the second. The search includes the object's own components, hence 2.
  first.onCreate = [&] { sawSecond = object.GetComponentsInChildren<Recorder>().size() == 2; };
  scene.FlushCreated();
  EXPECT_TRUE(sawSecond);
}

TEST_F(SceneTest, ASpawnDuringAStartStepStartsInTheSameFrame) {
  SceneObject& object = scene.CreateObject("spawner");
  Recorder& spawner = object.AddComponent<Recorder>("spawner");
  // The spawned component goes through create, enable and start before the spawner's first update,
  // so start steps are worked off completely, new ones included, before updates begin.
  spawner.onStart = [&] { scene.CreateObject("child").AddComponent<Recorder>("spawned"); };
  t.Frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"spawner:create", "spawner:enable", "spawner:start", "spawned:create",
                                           "spawned:enable", "spawned:start", "spawner:update", "spawned:update"}));
}

TEST_F(SceneTest, HandlesReadEmptyOnceTheTargetIsDestroyedWithItsParent) {
  SceneObject& parent = scene.CreateObject("parent");
  SceneObject& child = scene.CreateObject("child", &parent);
  Handle<SceneObject> childHandle = child.handle();
  Handle<Recorder> componentHandle = child.AddComponent<Recorder>("c").handle<Recorder>();
  // A handle converted to the base type must follow the same target and go empty with it.
  Handle<Component> asBase = componentHandle;
  scene.Destroy(parent);
  EXPECT_TRUE(childHandle);  // destruction is deferred to the end of the frame
  t.Frames(1);
  EXPECT_FALSE(childHandle);
  EXPECT_EQ(childHandle.Get(), nullptr);
  EXPECT_FALSE(componentHandle);
  EXPECT_FALSE(asBase);
  EXPECT_EQ(scene.objectCount(), 0u);
  scene.Destroy(scene.CreateObject("unrelated"));  // destroying anew is harmless
  t.Frames(1);
}

TEST_F(SceneTest, InactiveObjectsNeitherCreateNorUpdateUntilActivated) {
  SceneObject& root = scene.CreateObject("root");
  root.SetActive(false);
  SceneObject& child = scene.CreateObject("child", &root);
  child.AddComponent<Recorder>("c");
  t.Frames(2);
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(child.activeInHierarchy());
  root.SetActive(true);
  t.Frames(1);
  // The disable step is expected at once, with no frame in between.
  root.SetActive(false);
  EXPECT_EQ(log, (std::vector<std::string>{"c:create", "c:enable", "c:start", "c:update", "c:disable"}));
}

// Activity in the hierarchy is cached and components on inactive objects are parked until something
// activates: every way an object can come alive must reach both.
TEST_F(SceneTest, EveryWayOfComingAliveCreatesAndStartsParkedComponents) {
  enum class Wake { ANCESTOR_ACTIVATED, MOVED_UNDER_ACTIVE_PARENT, SELF_ACTIVATED };
  for (Wake wake : {Wake::ANCESTOR_ACTIVATED, Wake::MOVED_UNDER_ACTIVE_PARENT, Wake::SELF_ACTIVATED}) {
    // Also drops the disable and destroy steps left by the previous round's cleanup.
    log.clear();
    SceneObject& hidden = scene.CreateObject("hidden");
    hidden.SetActive(false);
    SceneObject& middle = scene.CreateObject("middle", &hidden);
    SceneObject& leaf = scene.CreateObject("leaf", &middle);
    leaf.AddComponent<Recorder>("c");
    SceneObject& shown = scene.CreateObject("shown");
    if (wake == Wake::SELF_ACTIVATED) {
      // Deactivated before the move: under the active parent, the leaf would otherwise come alive
      // during setup. Afterwards only the middle object's own flag keeps the leaf off.
      middle.SetActive(false);
      middle.SetParent(&shown, false);
    }
    t.Frames(2);
    ASSERT_TRUE(log.empty());
    ASSERT_FALSE(leaf.activeInHierarchy());
    switch (wake) {
      case Wake::ANCESTOR_ACTIVATED:
        hidden.SetActive(true);
        break;
      case Wake::MOVED_UNDER_ACTIVE_PARENT:
        middle.SetParent(&shown, false);
        break;
      case Wake::SELF_ACTIVATED:
        middle.SetActive(true);
        break;
    }
    EXPECT_TRUE(leaf.activeInHierarchy());
    t.Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"c:create", "c:enable", "c:start", "c:update"})) << static_cast<int>(wake);
    // Puts the leaf back below the hidden object whichever way it woke, so that switching that
    // object off reaches it through two levels and destroying it removes the leaf too.
    middle.SetParent(&hidden, false);
    hidden.SetActive(false);
    EXPECT_FALSE(leaf.activeInHierarchy());
    scene.Destroy(hidden);
    scene.Destroy(shown);
    t.Frames(1);
  }
}

TEST_F(SceneTest, ReparentingKeepsTheWorldPose) {
  SceneObject& base = scene.CreateObject("base");
  base.localPosition = {3, 1, 0};
  base.localRotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));
  SceneObject& item = scene.CreateObject("item");
  item.localPosition = {4, 5, 0};
  // The offset from the base is (1, 4, 0); undoing the base's quarter turn gives a local position
  // of (4, -1, 0), while the world pose stays put.
  item.SetParent(&base, true);
  EXPECT_NEAR(glm::distance(item.position(), glm::vec3(4, 5, 0)), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::angle(item.rotation()), 0.0f, 1e-5f);
  base.localPosition.x += 2;  // the child moves with its parent
  EXPECT_NEAR(glm::distance(item.position(), glm::vec3(6, 5, 0)), 0.0f, 1e-5f);
  // Without a parent, local and world position are the same, so the local value must become (6, 5,
  // 0).
  item.SetParent(nullptr, true);
  EXPECT_NEAR(glm::distance(item.localPosition, glm::vec3(6, 5, 0)), 0.0f, 1e-5f);
}

TEST_F(SceneTest, InstantiateRebuildsAnIndependentCreatedCopy) {
  SceneObject& templ = scene.CreateObject("template");
  templ.SetActive(false);
  templ.SetBuilder([](Scene& s) -> SceneObject& {
    SceneObject& o = s.CreateObject("copy");
    o.SetTag("Crate");
    o.AddComponent<Recorder>("copy");
    return o;
  });
  // The copy comes from the builder, not from the template's state, so it is active although the
  // template is not. Create and enable have run by the time the call returns; start still waits
  // for a frame.
  SceneObject& copy = scene.Instantiate(templ, {1, 7, 0}, glm::quat(1, 0, 0, 0));
  EXPECT_EQ(copy.position(), glm::vec3(1, 7, 0));
  EXPECT_TRUE(copy.activeInHierarchy());
  EXPECT_EQ(log, (std::vector<std::string>{"copy:create", "copy:enable"}));
  EXPECT_EQ(scene.FindWithTag("Crate"), &copy);
}

TEST_F(SceneTest, PersistentObjectsSurviveASceneLoad) {
  SceneObject& services = scene.CreateObject("services");
  services.MarkPersistent();
  SceneObject& child = scene.CreateObject("child", &services);
  scene.CreateObject("level");
  Handle<SceneObject> childHandle = child.handle();
  t.runtime.LoadScene([](Scene& s) { s.CreateObject("level"); });
  EXPECT_TRUE(childHandle);
  // The services object, its child and the new level. The child was not marked itself but is kept
  // with its parent; the old level is gone, or there would be four.
  EXPECT_EQ(scene.objectCount(), 3u);
}

}  // namespace
}  // namespace isle
