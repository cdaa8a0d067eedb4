// Renders the game's screens and environments to PNG files without a window, for looking at the look of the
// game: the menu, play in day, random, night and toxic areas, and the shop. Usage: screens OUTDIR
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/GameLogic.h"
#include "platform/gl/GlContext.h"
#include "platform/gl/SceneRenderer.h"
#include "platform/gl/Screenshot.h"
#include "platform/gl/UiRenderer.h"
#include "platform/render/Camera.h"
#include "scene/AutoPlayer.h"
#include "scene/GameSession.h"
#include "scene/GameSprites.h"
#include "services/GameStorage.h"

using namespace isle;

namespace {
constexpr glm::ivec2 kSize{540, 960};

bool Shoot(GameSession& game, SceneRenderer& scene, UiRenderer& ui, const std::filesystem::path& file) {
  Runtime& runtime = game.runtime();
  runtime.input().SetScreenSize(glm::vec2(kSize));
  Camera* camera = Camera::FindMain(runtime.scene());
  if (camera == nullptr) return false;
  camera->aspect = static_cast<float>(kSize.x) / static_cast<float>(kSize.y);
  scene.Render(runtime.scene(), *camera, kSize);
  ui.Render(runtime.scene(), kSize);
  std::string error;
  if (!Screenshot::Save(kSize, file, error)) {
    std::fprintf(stderr, "screens: %s\n", error.c_str());
    return false;
  }
  std::printf("%s\n", file.c_str());
  return true;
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
  std::string error;
  auto context = GlContext::CreateHidden(kSize, error);
  if (!context) {
    std::fprintf(stderr, "screens: %s\n", error.c_str());
    return 1;
  }
  auto scene = SceneRenderer::Create(error);
  UiRenderer ui;
  if (!scene || !ui.Load(GameSprites::All())) {
    std::fprintf(stderr, "screens: cannot draw: %s %s\n", error.c_str(), ui.error().c_str());
    return 1;
  }
  const struct {
    int area;
    const char* name;
  } areas[] = {{0, "day"}, {1, "random"}, {6, "night"}, {7, "toxic"}};
  for (const auto& a : areas) {
    const auto dir = std::filesystem::temp_directory_path() / ("islestack-screens-" + std::string(a.name));
    std::filesystem::remove_all(dir);
    {
      GameSession game(GameSession::Options::In(dir));
      game.Frames(2);
      game.storage().SetCurrentAreaIndex(a.area);
      game.Back();
      game.Frames(30);
      if (a.area == 0) Shoot(game, *scene, ui, out / "menu.png");
      game.Press("PlayButton");
      AutoPlayer bot(game, 3);
      // A few drops, so the stack shows.
      for (int i = 0; i < 60 * 12 && game.logic().nObjects < 3; ++i) bot.Step();
      game.Frames(20);
      Shoot(game, *scene, ui, out / ("play-" + std::string(a.name) + ".png"));
      if (a.area == 0) {
        // The gift of the area's last stage, opened, with its reward panel.
        game.Back();
        game.Frames(5);
        game.storage().SetCurrentStageIndex(2);
        game.Back();
        game.Frames(5);
        game.Press("PlayButton");
        AutoPlayer finisher(game, 5);
        for (int i = 0; i < 60 * 90 && game.logic().state != GameLogic::GIFT_OPENED; ++i) finisher.Step();
        game.Frames(40);
        Shoot(game, *scene, ui, out / "gift.png");
        game.Back();
        game.Frames(10);
        game.storage().SetCoins(1500);
        game.Press("ShopButton");
        game.Frames(30);
        Shoot(game, *scene, ui, out / "shop.png");
      }
    }
    std::filesystem::remove_all(dir);
  }
  return 0;
}
