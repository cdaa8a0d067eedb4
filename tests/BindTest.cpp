#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestRuntime.h"
#include "platform/foundation/Bind.h"
#include "platform/scene/Component.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"

namespace isle {
namespace {

/// Writes down what it was asked to do.
class Recorder : public Component {
 public:
  std::vector<std::string> calls;
  int* nPresses = nullptr;  ///< counted outside, so that a test can read it once this is gone
  void Press() {
    calls.push_back("press");
    if (nPresses != nullptr) ++*nPresses;
  }
  void Set(const std::string& what, float value) { calls.push_back(what + "=" + std::to_string(value)); }
};

struct BindTest : ::testing::Test {
  test::TestRuntime t;
  SceneObject& object = t.runtime.scene().CreateObject("Target");
  Recorder& recorder = object.AddComponent<Recorder>();
};

TEST_F(BindTest, TheTargetIsFoundWhenTheCallbackRunsNotWhenItIsMade) {
  UiEvent<> onClick;
  onClick.AddListener(Bind(recorder.handle<Recorder>(), &Recorder::Press));
  onClick.Invoke();
  onClick.Invoke();
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"press", "press"}));
}

TEST_F(BindTest, BoundArgumentsComeFirstThenThePassedOnes) {
  UiEvent<float> onValueChanged;
  onValueChanged.AddListener(Bind(recorder.handle<Recorder>(), &Recorder::Set, std::string("hue")));
  onValueChanged.Invoke(0.5f);
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"hue=" + std::to_string(0.5f)}));
}

TEST_F(BindTest, APressAfterTheTargetIsDestroyedDoesNothing) {
  int nPresses = 0;
  recorder.nPresses = &nPresses;
  Button& button = t.runtime.scene().CreateObject("Button").AddComponent<Button>();
  button.onClick.AddListener(Bind(recorder.handle<Recorder>(), &Recorder::Press));
  button.onClick.Invoke();
  t.runtime.scene().Destroy(object);
  t.Frames(1);  // destruction is deferred to the end of the frame
  ASSERT_EQ(t.runtime.scene().Find("Target"), nullptr);
  button.onClick.Invoke();  // reaches no destroyed component
  EXPECT_EQ(nPresses, 1);
}

}  // namespace
}  // namespace isle
