// The UI animator: a goal counter with the states "Hidden", "Shown" and "Bump", a "Visible" flag that shows
// and hides it, an "Increase" trigger that bumps it, and a timed transition back. Its clip poses the widget's
// scale in each state. Prints every state the controller enters and the scale a few frames later.
// Run: sample_ui_animator

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/scene/Runtime.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/AnimationController.h"

using namespace isle;

int main() {
  // Initialise: a headless runtime and the widget's object with its controller.
  const std::filesystem::path dataDir = std::filesystem::temp_directory_path() / "islestack-sample-ui";
  Runtime runtime(RuntimeConfig{.dataDir = dataDir, .logToStderr = false});
  SceneObject& goal = runtime.scene().CreateObject("GoalBox");
  auto& animator = goal.AddComponent<AnimationController>();
  for (const char* state : {"Hidden", "Shown", "Bump"}) animator.AddState(state);
  animator.AddBool("Visible");
  animator.AddTrigger("Increase");
  // Transitions are definitions: the first whose conditions hold is taken. An empty `from` is any state.
  animator.AddTransition({.from = "Hidden", .to = "Shown", .flag = "Visible", .flagValue = true});
  animator.AddTransition({.to = "Hidden", .flag = "Visible", .flagValue = false});
  animator.AddTransition({.from = "Shown", .to = "Bump", .trigger = "Increase"});
  animator.AddTransition({.from = "Bump", .to = "Shown", .afterSeconds = 0.5f});

  // The clip: scale 0 when hidden, 1 when shown, and a beat up to 1.2 and back while bumping.
  Handle<SceneObject> target = goal.handle();
  animator.animateState = [target](const std::string& state, float t) {
    SceneObject* o = target.Get();
    if (o == nullptr) return;
    if (t == 0.0f) std::printf("  enters \"%s\"\n", state.c_str());
    float scale = state == "Hidden" ? 0.0f : 1.0f;
    if (state == "Bump") scale = 1.0f + 0.2f * (t < 0.25f ? t / 0.25f : (0.5f - t) / 0.25f);
    o->localScale = glm::vec3(scale);
  };

  // Update and draw: what a player's progress does to the counter. The verbs act at once on a live
  // controller; the timed transition and the clip run with the frames.
  auto step = [&](const char* what, const std::function<void()>& verb, int nFrames) {
    std::printf("%s\n", what);
    verb();
    for (int i = 0; i < nFrames; ++i) runtime.Step(1.0f / 60.0f);
    std::printf("  after %d frames: state \"%s\", scale %.2f\n", nFrames, animator.currentState().c_str(),
                static_cast<double>(goal.localScale.x));
  };
  step(
      "start", [] {}, 2);
  step(
      "flag Visible = true", [&] { animator.SetBool("Visible", true); }, 2);
  step(
      "trigger Increase", [&] { animator.SetTrigger("Increase"); }, 15);
  step(
      "nothing: the bump ends by itself after 0.5 s", [] {}, 30);
  step(
      "trigger Increase, then flag Visible = false mid-bump",
      [&] {
        animator.SetTrigger("Increase");
        animator.SetBool("Visible", false);
      },
      2);

  // Release: the runtime ends the scene and the controller with it.
  return animator.currentState() == "Hidden" ? 0 : 1;
}
