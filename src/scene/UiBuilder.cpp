#include "scene/UiBuilder.h"

#include "core/GameLogic.h"
#include "outside/Advertising.h"
#include "platform/foundation/Bind.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "scene/GameScene.h"
#include "scene/ui/BannersBuilder.h"
#include "scene/ui/DialogsBuilder.h"
#include "scene/ui/GameScreenBuilder.h"
#include "scene/ui/GiftPanelBuilder.h"
#include "scene/ui/MenuBuilder.h"
#include "scene/ui/ShopBuilder.h"
#include "scene/ui/UiKit.h"
#include "services/Singleton.h"
#include "ui/GameUI.h"
#include "ui/SaveNotice.h"

namespace isle {

void UiBuilder::Build(Scene& scene, GameScene& game) {
  const UiKit ui(scene);
  game.gameUI->onBack = Bind(game.gameLogic, &GameLogic::OnBackButtonClick, true);
  game.gameUI->isInMenu = [logic = game.gameLogic] {
    const GameLogic* flow = logic.Get();
    return flow != nullptr && flow->state == GameLogic::MENU;
  };
  game.gameUI->isAdShowing = [] {
    const Advertising* ads = Singleton::Get<Advertising>();
    return ads != nullptr && ads->IsShowingAd();
  };

  SceneObject& canvasObject = scene.CreateObject("Canvas");
  canvasObject.AddComponent<RectTransform>();
  // The whole portrait layout stays on screen in any window: landscape and square ones widen the canvas.
  canvasObject.AddComponent<Canvas>().scaleMode = Canvas::ScaleMode::EXPAND;
  SceneObject& root = ui.Full("Screen", canvasObject);

  // Later widgets lie over earlier ones, on screen and for presses: the order below is the stacking order.
  GameScreenBuilder::Build(ui, root, game);
  MenuBuilder::Build(ui, root, game);
  ShopBuilder::Build(ui, root, game);
  GiftPanelBuilder::Build(ui, root, game);
  DialogsBuilder::BuildRateUs(ui, root, game);
  DialogsBuilder::BuildAreaCompleted(ui, root, game);
  BannersBuilder::Build(ui, root, game);
  GiftPanelBuilder::BuildBursts(ui, game);
  DialogsBuilder::BuildAdPanel(ui, root);

  // Over everything, and no press stops on it: a save that fails is said whatever the screen.
  SceneObject& notice = ui.Node("SaveNotice", root, {0.5f, 1.0f}, {0.0f, -640.0f}, {1000.0f, 90.0f});
  ui.AddImage(notice, "rounded", UiKit::DANGER, false);
  ui.TextPair("SaveNoticeText", notice, {0.5f, 0.5f}, {0.0f, 0.0f}, {980.0f, 90.0f}, "", 36.0f);
  notice.AddComponent<SaveNotice>();
}

}  // namespace isle
