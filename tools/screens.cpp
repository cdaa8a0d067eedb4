// Renders the game's screens to PNG files without a window, for looking at the look of the game: the menu,
// play in each environment and in portrait, landscape and square windows, a miss, a fall, a stage's end,
// the area's end with the gift presented, opened and paid out, the reward moment frame by frame (reward/),
// the shop with its colour picker and a purchase frame by frame (purchase/), every environment at both
// qualities, and every kind of object offered in each environment (kinds/). Usage: screens OUTDIR
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

#include "content/Constants.h"
#include "core/GameLogic.h"
#include "core/GameRenderer.h"
#include "core/ObjectController.h"
#include "harness/DropPlanner.h"
#include "harness/GameSession.h"
#include "platform/gl/GlContext.h"
#include "platform/gl/SceneRenderer.h"
#include "platform/gl/Screenshot.h"
#include "platform/gl/UiRenderer.h"
#include "platform/render/BlobShadow.h"
#include "platform/render/Camera.h"
#include "platform/scene/RigidBody.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "presentation/BaseController.h"
#include "scene/GameSprites.h"
#include "services/GameStorage.h"
#include "services/QualityManager.h"
#include "services/Singleton.h"
#include "ui/GameUI.h"

using namespace isle;

namespace {
constexpr glm::ivec2 PORTRAIT{540, 960};
constexpr glm::ivec2 LANDSCAPE{960, 540};
constexpr glm::ivec2 SQUARE{720, 720};
constexpr glm::ivec2 KIND_TILE{270, 480};
// Every shape is drawn into the lower-left corner of one hidden framebuffer large enough for all of them.
constexpr glm::ivec2 CONTEXT{960, 960};

struct Shooter {
  SceneRenderer& scene;
  UiRenderer& ui;
  std::filesystem::path out;

  bool Shoot(GameSession& game, const std::string& name, glm::ivec2 size = PORTRAIT) {
    Runtime& runtime = game.runtime();
    runtime.input().SetScreenSize(glm::vec2(size));
    Camera* camera = Camera::FindMain(runtime.scene());
    if (camera == nullptr) return false;
    camera->aspect = static_cast<float>(size.x) / static_cast<float>(size.y);
    if (const auto drawn = scene.Render(runtime.scene(), *camera, size); !drawn) {
      std::fprintf(stderr, "screens: %s: the scene is drawn in part: %s\n", name.c_str(), drawn.error().c_str());
      return false;
    }
    ui.Render(runtime.scene(), size);
    const auto file = out / (name + ".png");
    std::filesystem::create_directories(file.parent_path());
    if (const auto saved = Screenshot::Save(size, file); !saved) {
      std::fprintf(stderr, "screens: %s\n", saved.error().c_str());
      return false;
    }
    std::printf("%s\n", file.c_str());
    // The layout follows the screen the next frame is stepped for; put the phone shape back.
    runtime.input().SetScreenSize(glm::vec2(PORTRAIT));
    return true;
  }
};

/// A fresh game on its own data directory, in the menu of `area` at `stage`.
struct Session {
  std::filesystem::path dir;
  GameSession game;

  Session(const std::string& name, int area, int stage = 0) : dir(FreshDir(name)), game(GameSession::Options::In(dir)) {
    game.Frames(2);
    game.storage().SetCurrentAreaIndex(area);
    game.storage().SetCurrentStageIndex(stage);
    game.Back();
    game.Frames(30);
  }
  ~Session() {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
  /// A directory of this run's own: two runs of the tool at once must not share a save.
  static std::filesystem::path FreshDir(const std::string& name) {
    std::string pattern = (std::filesystem::temp_directory_path() / ("islestack-screens-" + name + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw std::filesystem::filesystem_error("cannot make a scratch directory", pattern,
                                              std::error_code(errno, std::generic_category()));
    }
    return pattern;
  }

  GameLogic& logic() { return game.logic(); }
  GameRenderer& renderer() { return game.renderer(); }
  bool Until(const std::function<bool()>& done, float seconds) { return game.RunUntil(done, seconds); }
  bool Offered() {
    return Until([&] { return logic().state == GameLogic::WAITING_FOR_PLAYER && renderer().canDropObject; }, 15.0f);
  }
  /// Taps when the offered object is over `x`.
  bool DropOver(float x) {
    if (!Offered()) return false;
    if (!Until(
            [&] {
              return renderer().currentObject &&
                     std::abs(renderer().currentObject->sceneObject().position().x - x) < 0.12f;
            },
            6.0f)) {
      return false;
    }
    game.Tap();
    game.Step();
    return logic().state == GameLogic::OBJECT_FALLING;
  }
  bool Place() {
    const int before = logic().nObjects;
    // Over the top of the stack, where a player's eye goes first.
    return DropOver(DropPlanner(game).Candidates().front().x) &&
           Until([&] { return logic().nObjects > before; }, 15.0f);
  }
};

/// How well the offered object stands out from what is behind it, on the phone-sized picture without the
/// screens: the mean difference in brightness (Rec. 601 luma, 0..1) between the object's pixels and the same
/// pixels drawn without it, and how many pixels it covers.
struct Contrast {
  float luma = 0.0f;
  int pixels = 0;
};

/// The pixels an object changes between a picture with it and one without, and how far their brightness moved.
Contrast Compare(const Screenshot::Image& with, const Screenshot::Image& without) {
  Contrast result;
  auto luma = [](const Color& c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; };
  double sum = 0.0;
  for (int y = 0; y < PORTRAIT.y; ++y) {
    for (int x = 0; x < PORTRAIT.x; ++x) {
      const Color a = with.At(x, y), b = without.At(x, y);
      if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) < 0.02f) continue;
      sum += static_cast<double>(std::abs(luma(a) - luma(b)));
      ++result.pixels;
    }
  }
  if (result.pixels > 0) result.luma = static_cast<float>(sum / result.pixels);
  return result;
}

/// Draws the scene in portrait, saying so when a pass is left out of the picture.
void DrawScene(GameSession& game, SceneRenderer& renderer, Camera& camera) {
  if (const auto drawn = renderer.Render(game.runtime().scene(), camera, PORTRAIT); !drawn) {
    std::fprintf(stderr, "screens: the scene is drawn in part: %s\n", drawn.error().c_str());
  }
}

/// The same for any object of the scene: drawn with it and without it.
Contrast MeasureObject(GameSession& game, SceneRenderer& renderer, SceneObject& object) {
  Camera* camera = Camera::FindMain(game.runtime().scene());
  if (camera == nullptr) return {};
  camera->aspect = static_cast<float>(PORTRAIT.x) / static_cast<float>(PORTRAIT.y);
  DrawScene(game, renderer, *camera);
  const Screenshot::Image with = Screenshot::Read(PORTRAIT);
  const glm::vec3 scale = object.localScale;
  object.localScale = glm::vec3(0.0f);
  DrawScene(game, renderer, *camera);
  const Screenshot::Image without = Screenshot::Read(PORTRAIT);
  object.localScale = scale;
  return Compare(with, without);
}

void Environments(Shooter& shot) {
  const struct {
    int area;
    const char* name;
  } areas[] = {{0, "day"}, {1, "random"}, {6, "night"}, {7, "toxic"}};
  for (const auto& a : areas) {
    Session s(a.name, a.area);
    shot.Shoot(s.game, std::string("menu-") + a.name);
    s.game.PressWhenShown("PlayButton");
    for (int i = 0; i < 3 && s.Place(); ++i) {
    }
    s.Offered();
    s.game.Frames(20);
    shot.Shoot(s.game, std::string("play-") + a.name);
    if (BaseController* base = s.renderer().baseController.Get()) {
      for (bool high : {true, false}) {
        Singleton::Get<QualityManager>()->SetHighQuality(high);
        s.game.Frames(3);
        const Contrast island = MeasureObject(s.game, shot.scene, base->sceneObject());
        std::printf("island contrast %-7s %s quality %.3f over %d px\n", a.name, high ? "high" : "low ",
                    static_cast<double>(island.luma), island.pixels);
      }
      Singleton::Get<QualityManager>()->SetHighQuality(true);
      s.game.Frames(3);
    }
    shot.Shoot(s.game, std::string("landscape-") + a.name, LANDSCAPE);
    Singleton::Get<QualityManager>()->SetHighQuality(false);
    s.game.Frames(3);
    shot.Shoot(s.game, std::string("play-") + a.name + "-low");
    Singleton::Get<QualityManager>()->SetHighQuality(true);
    s.game.Frames(3);
    if (a.area == 0) {
      if (GameUI* ui = s.logic().gameUI) {
        ui->SetPausedSignVisible(true);  // as the window shows it while it is away
        shot.Shoot(s.game, "paused");
        ui->SetPausedSignVisible(false);
      }
      shot.Shoot(s.game, "play-landscape", LANDSCAPE);
      shot.Shoot(s.game, "play-square", SQUARE);
      s.game.Back();
      s.game.Frames(30);
      shot.Shoot(s.game, "menu-landscape", LANDSCAPE);
      shot.Shoot(s.game, "menu-square", SQUARE);
    }
  }
}

/// Centred drops in a row: each landing's PERFECT, its streak and the ring of dust, just after the touch.
void PerfectStreak(Shooter& shot) {
  Session s("perfect", 4, 2);
  s.game.PressWhenShown("PlayButton");
  for (int i = 0; i < 5; ++i) {
    const int before = s.logic().nObjects;
    if (!s.DropOver(DropPlanner(s.game).Candidates().front().x)) break;
    s.Until([&] { return s.logic().state != GameLogic::OBJECT_FALLING; }, 3.0f);
    s.game.RunFor(0.12f);
    shot.Shoot(s.game, "perfect/" + std::to_string(i) + "-landed");
    s.game.RunFor(0.2f);
    shot.Shoot(s.game, "perfect/" + std::to_string(i) + "-after");
    if (!s.Until([&] { return s.logic().nObjects > before; }, 15.0f)) break;
  }
}

void MissAndFall(Shooter& shot) {
  {
    Session s("miss", 0);
    s.game.PressWhenShown("PlayButton");
    if (s.DropOver(4.9f) && s.Until([&] { return s.logic().state == GameLogic::OBJECT_FAILED; }, 5.0f)) {
      s.game.RunFor(0.15f);
      shot.Shoot(s.game, "miss");
    }
  }
  {
    Session s("fall", 0, 1);
    s.game.PressWhenShown("PlayButton");
    if (s.Place() && s.Place()) {
      // Knock the bottom crate away, as a clumsy drop would.
      s.renderer().spawnedObjects.front()->rb->SetVelocity({-12.0f, 4.0f, 0.0f});
      if (s.Until([&] { return s.logic().state == GameLogic::LEVEL_FAILED; }, 6.0f)) {
        s.game.RunFor(0.35f);
        shot.Shoot(s.game, "fall");
      }
    }
  }
}

/// The area's end as a hurried player meets it: a first-try last stage, OPEN pressed the moment it can be,
/// the reward panel, the five-fold ad watched to its end, then collecting; a frame every quarter second.
void RewardMoment(Shooter& shot) {
  Session s("reward", 0, 2);
  s.game.PressWhenShown("PlayButton");
  while (s.logic().state != GameLogic::OPENING_GIFT && s.Place()) {
  }
  int frame = 0;
  auto shoot = [&](const char* moment) {
    char name[64];
    std::snprintf(name, sizeof name, "reward/%02d-%s", frame++, moment);
    shot.Shoot(s.game, name);
  };
  auto every = [&](const char* moment, int n) {
    for (int i = 0; i < n; ++i) {
      shoot(moment);
      s.game.RunFor(0.25f);
    }
  };
  const auto openShown = [&] {
    Button* button = s.game.runtime().Shared<UiSystem>().FindButton("NextButton");
    return button != nullptr && button->IsFullyShown();
  };
  while (!openShown() && frame < 12) {
    shoot("completed");
    s.game.RunFor(0.25f);
  }
  s.Until(openShown, 3.0f);
  s.game.PressWhenShown("NextButton");
  s.game.Step();
  every("opening", 4);
  s.Until([&] { return s.logic().state == GameLogic::GIFT_OPENED; }, 3.0f);
  every("reward", 5);
  s.game.PressWhenShown("MultiplyButton");
  s.game.Frames(2);
  if (s.game.adShowing()) {
    shoot("ad");
    s.game.FinishAd();
    s.game.CloseAd();
  }
  every("multiplied", 5);
  s.game.PressWhenShown("CollectButton");
  every("collect", 5);
}

void StageAndAreaEnd(Shooter& shot) {
  {
    Session s("stage-end", 0);
    s.game.PressWhenShown("PlayButton");
    while (s.logic().state != GameLogic::LEVEL_COMPLETED && s.Place()) {
    }
    s.game.RunFor(0.9f);
    shot.Shoot(s.game, "stage-end");
  }
  RewardMoment(shot);
  Session s("area-end", 0, 2);
  s.game.PressWhenShown("PlayButton");
  while (s.logic().state != GameLogic::OPENING_GIFT && s.Place()) {
  }
  s.game.RunFor(3.0f);
  shot.Shoot(s.game, "gift-presented");
  s.game.PressWhenShown("NextButton");
  s.game.RunFor(0.35f);
  shot.Shoot(s.game, "gift-opening");
  s.Until([&] { return s.logic().state == GameLogic::GIFT_OPENED; }, 3.0f);
  s.game.RunFor(0.6f);
  shot.Shoot(s.game, "gift-reward");
  s.game.PressWhenShown("CollectButton");
  s.game.RunFor(0.55f);
  shot.Shoot(s.game, "gift-collect");
  // The same area's end met again by the next play, its gift not yet taken.
  Session waiting("gift-waiting", 0, 3);
  waiting.game.PressWhenShown("PlayButton");
  waiting.game.RunFor(1.5f);
  shot.Shoot(waiting.game, "gift-waiting");
}

/// A player's finger on the middle of a control, pressed and released, whatever the control's state.
void TapOn(GameSession& game, const char* name) {
  SceneObject* o = game.runtime().scene().Find(name);
  if (o == nullptr) return;
  const glm::vec2 screen(PORTRAIT);
  const Rect rect = RectTransform::CanvasRectOf(*o, screen);
  glm::vec2 p = rect.min() + rect.size() * 0.5f;
  if (const Canvas* canvas = RectTransform::RootCanvasOf(*o)) p = canvas->CanvasToScreen(p, screen);
  game.runtime().input().PointerDown(p);
  game.Step();
  game.runtime().input().PointerUp(p);
}

void ShopScreens(Shooter& shot) {
  Session s("shop", 0);
  s.game.storage().SetCoins(150);
  s.game.PressWhenShown("ShopButton");
  s.game.Frames(30);
  shot.Shoot(s.game, "shop");
  s.game.PressWhenShown("ColorButton");
  s.game.Frames(30);
  shot.Shoot(s.game, "shop-picker");
  s.game.PressWhenShown("CloseColorPicker");
  s.game.PressWhenShown("UpgradeButton");  // 150 buys the first upgrade; the second is then out of reach
  for (int i = 0; i < 6; ++i) {
    shot.Shoot(s.game, "purchase/" + std::to_string(i));
    s.game.Frames(6);
  }
  TapOn(s.game, "UpgradeButton");
  s.game.Frames(8);
  shot.Shoot(s.game, "shop-refused");
  s.game.RunFor(0.7f);
  shot.Shoot(s.game, "shop-refused-later");
  s.game.Back();
  s.game.Frames(20);
  s.game.PressWhenShown("SettingsButton");
  s.game.Frames(30);
  shot.Shoot(s.game, "settings");
}

Contrast MeasureOffered(GameSession& game, SceneRenderer& renderer) {
  ObjectController* offered = game.renderer().currentObject.Get();
  Camera* camera = Camera::FindMain(game.runtime().scene());
  if (offered == nullptr || camera == nullptr) return {};
  camera->aspect = static_cast<float>(PORTRAIT.x) / static_cast<float>(PORTRAIT.y);
  // Only the object itself: its spot on what lies below is not part of how it reads.
  BlobShadow* spot = offered->blobShadow.Get();
  const bool spotOn = spot != nullptr && spot->enabled();
  if (spot != nullptr) spot->SetEnabled(false);
  DrawScene(game, renderer, *camera);
  const Screenshot::Image with = Screenshot::Read(PORTRAIT);
  SceneObject& object = offered->sceneObject();
  const glm::vec3 scale = object.localScale;
  object.localScale = glm::vec3(0.0f);
  DrawScene(game, renderer, *camera);
  const Screenshot::Image without = Screenshot::Read(PORTRAIT);
  object.localScale = scale;
  if (spot != nullptr) spot->SetEnabled(spotOn);
  return Compare(with, without);
}

/// Every kind that stages use, offered alone above the island in each environment, with how well it reads.
void Kinds(Shooter& shot) {
  const struct {
    int area;
    const char* name;
  } areas[] = {{0, "day"}, {1, "random"}, {6, "night"}, {7, "toxic"}};
  for (const auto& a : areas) {
    Session s(std::string("kinds-") + a.name, a.area);
    for (Constants::ObjectType kind : Constants::AllObjectTypes()) {
      if (!Constants::HasTemplate(kind)) continue;
      s.game.Back();
      s.game.Frames(2);
      const auto index = static_cast<std::size_t>(s.game.storage().currentStageIndex());
      s.logic().currentArea.stages[index] = {kind, kind};
      s.game.PressWhenShown("PlayButton");
      s.Place();
      s.Offered();
      s.game.Frames(30);
      const std::string name(Constants::ObjectTypeName(kind));
      const Contrast contrast = MeasureOffered(s.game, shot.scene);
      std::printf("contrast %-7s %-22s %.3f over %d px\n", a.name, name.c_str(), static_cast<double>(contrast.luma),
                  contrast.pixels);
      shot.Shoot(s.game, std::string("kinds/") + a.name + "-" + name, KIND_TILE);
    }
  }
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: screens OUTDIR\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::filesystem::create_directories(out);
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  const auto context = GlContext::CreateHidden(CONTEXT);
  if (!context) {
    std::fprintf(stderr, "screens: %s\n", context.error().c_str());
    return 1;
  }
  const auto scene = SceneRenderer::Create();
  if (!scene) {
    std::fprintf(stderr, "screens: cannot draw: %s\n", scene.error().c_str());
    return 1;
  }
  UiRenderer ui;
  if (const auto loaded = ui.Load(GameSprites::All()); !loaded) {
    std::fprintf(stderr, "screens: cannot draw: %s\n", loaded.error().c_str());
    return 1;
  }
  Shooter shot{**scene, ui, out};
  Environments(shot);
  MissAndFall(shot);
  PerfectStreak(shot);
  StageAndAreaEnd(shot);
  ShopScreens(shot);
  Kinds(shot);
  return 0;
}
