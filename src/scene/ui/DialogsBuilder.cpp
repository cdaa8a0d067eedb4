/*
 * Builds three panels and connects their buttons to the component that runs each one. The order
 * inside a builder matters: the component is added first, because its handle is what the buttons
 * are bound to. A press then goes from the button to the panel's component, and for the area panel
 * there are callbacks from that component on to GameLogic. The first two panels leave their handle
 * in game.gameUI, which must be set beforehand; the ad panel takes no GameScene and leaves none.
 */
#include "scene/ui/DialogsBuilder.h"

#include "core/GameLogic.h"
#include "platform/foundation/Bind.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/AnimationController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "scene/GameScene.h"
#include "scene/WidgetClips.h"
#include "scene/ui/UiKit.h"
#include "ui/AdPanel.h"
#include "ui/AreaCompleted.h"
#include "ui/GameUI.h"
#include "ui/RateUsDialog.h"

namespace isle {

void DialogsBuilder::BuildRateUs(const UiKit& ui, SceneObject& root, GameScene& game) {
  SceneObject& rate = ui.Node("RateUsDialog", root, {0.5f, 0.5f}, {0.0f, 0.0f}, {860.0f, 600.0f});
  // The shield below is a child, so it shrinks to nothing along with the hidden prompt and blocks
  // no taps until the prompt pops in.
  rate.localScale = glm::vec3(0.0f);
  ui.AddImage(rate, "rounded", UiKit::PANEL, false);
  // The prompt asks for an answer: while it is up, a tap beside it (on the coin counter, say) does nothing.
  // A screen-wide button of its own, drawn under its buttons, takes those taps and does nothing with them.
  ui.Node("RateUsShield", rate, {0.5f, 0.5f}, {0.0f, 0.0f}, {8000.0f, 8000.0f}).AddComponent<Button>();
  ui.AddLabel(ui.Node("RateTitle", rate, {0.5f, 1.0f}, {0.0f, -120.0f}, {800.0f, 150.0f}), "ENJOYING ISLESTACK?", 60.0f,
              Color::White(), true);
  // Keep both buttons after the shield: what is made later lies on top, so a button made before it
  // would lose its taps to it.
  SceneObject& rateButton = ui.Node("RateButton", rate, {0.5f, 0.0f}, {0.0f, 260.0f}, {480.0f, 140.0f});
  ui.AddImage(rateButton, "button", UiKit::ACCENT);
  ui.AddLabel(ui.Full("RateLabel", rateButton), "RATE US", 60.0f, Color::White(), true);
  SceneObject& later = ui.Node("LaterButton", rate, {0.5f, 0.0f}, {0.0f, 100.0f}, {360.0f, 110.0f});
  ui.AddImage(later, "button", UiKit::BUTTON);
  ui.AddLabel(ui.Full("LaterLabel", later), "LATER", 50.0f, Color::White(), true);
  auto& rateAnimator = ui.Animator(rate, {"Hidden", "Shown"});
  UiKit::VisibilityFlag(rateAnimator, "Visible");
  // "Hidden" needs no mention, since a state missing from the list gets scale 0.
  WidgetClips::PopInOut(rateAnimator, rate, {"Shown"});
  Handle<RateUsDialog> rateHandle = rate.AddComponent<RateUsDialog>().handle<RateUsDialog>();
  ui.AddButton(rateButton, Bind(rateHandle, &RateUsDialog::OnRateButtonClick));
  ui.AddButton(later, Bind(rateHandle, &RateUsDialog::Close));
  game.gameUI->rateUsDialog = rateHandle;
}

void DialogsBuilder::BuildAreaCompleted(const UiKit& ui, SceneObject& root, GameScene& game) {
  SceneObject& areaPanel = ui.Node("AreaCompleted", root, {0.5f, 0.5f}, {0.0f, -200.0f}, {860.0f, 480.0f});
  ui.AddImage(areaPanel, "rounded", UiKit::PANEL, false);
  // Measured from the panel's centre, this button spans 0 to 140 and the shop button -175 to -45,
  // which leaves a gap of 45 units between them.
  SceneObject& nextArea = ui.Node("NextAreaButton", areaPanel, {0.5f, 0.5f}, {0.0f, 70.0f}, {480.0f, 140.0f});
  ui.AddImage(nextArea, "button", UiKit::ACCENT);
  ui.AddLabel(ui.Full("NextAreaLabel", nextArea), "NEXT AREA", 56.0f, Color::White(), true);
  SceneObject& gotoShop = ui.Node("GotoShopButton", areaPanel, {0.5f, 0.5f}, {0.0f, -110.0f}, {480.0f, 130.0f});
  ui.AddImage(gotoShop, "button", UiKit::BUTTON);
  ui.AddLabel(ui.Full("GotoShopLabel", gotoShop), "SHOP", 56.0f, Color::White(), true);
  // Gives each button an animator of its own, so AreaCompleted can bring them in separately.
  auto poppingButton = [&](SceneObject& o) -> AnimationController& {
    auto& a = ui.Animator(o, {"Hidden", "Shown"});
    UiKit::ShowTrigger(a);
    WidgetClips::PopInOut(a, o, {"Shown"});
    return a;
  };
  auto& nextAreaAnimator = poppingButton(nextArea);
  auto& gotoShopAnimator = poppingButton(gotoShop);
  // Matches the "Hidden" state, so neither button shows before it is told to.
  nextArea.localScale = gotoShop.localScale = glm::vec3(0.0f);
  ui.Animator(areaPanel, {"Idle", "Show"});
  auto& areaCompleted = areaPanel.AddComponent<AreaCompleted>();
  // These callbacks are set on the component, while the buttons below call the component's own
  // methods. A press therefore passes through AreaCompleted and does not reach GameLogic directly.
  areaCompleted.onNextArea = Bind(game.gameLogic, &GameLogic::OnAreaNextButtonClick);
  areaCompleted.onGotoShop = Bind(game.gameLogic, &GameLogic::OnShopButtonClick);
  areaCompleted.nextAreaButtonAnimator = nextAreaAnimator.handle<AnimationController>();
  areaCompleted.gotoShopButtonAnimator = gotoShopAnimator.handle<AnimationController>();
  Handle<AreaCompleted> areaHandle = areaCompleted.handle<AreaCompleted>();
  ui.AddButton(nextArea, Bind(areaHandle, &AreaCompleted::OnNextAreaButtonClick));
  ui.AddButton(gotoShop, Bind(areaHandle, &AreaCompleted::OnGotoShopButtonClick));
  game.gameUI->areaCompleted = areaHandle;
}

void DialogsBuilder::BuildAdPanel(const UiKit& ui, SceneObject& root) {
  SceneObject& adPanel = ui.Full("AdPanel", root);
  ui.AddImage(adPanel, "", {0.03f, 0.03f, 0.06f, 0.96f});
  // A button without a listener: it takes the press and does nothing with it. The close button is
  // made later and lies over it, so it still gets its own presses.
  adPanel.AddComponent<Button>();
  Label& adTitle = ui.AddLabel(ui.Node("AdTitle", adPanel, {0.5f, 0.5f}, {0.0f, 200.0f}, {1000.0f, 120.0f}), "", 64.0f);
  Label& adCountdown = ui.AddLabel(ui.Node("AdCountdown", adPanel, {0.5f, 0.5f}, {0.0f, 0.0f}, {1000.0f, 140.0f}), "",
                                   90.0f, UiKit::ACCENT);
  // Hung from the top right corner, so the offsets are negative to move it inwards: its right edge
  // stands 45 units from the screen's edge.
  SceneObject& adClose = ui.Node("AdClose", adPanel, {1.0f, 1.0f}, {-110.0f, -290.0f}, {130.0f, 130.0f});
  ui.AddImage(adClose, "icon_close", Color::White());
  auto& panel = adPanel.AddComponent<AdPanel>();
  // Both labels start empty; the panel writes to them through these handles.
  panel.titleText = adTitle.handle<Label>();
  panel.countdownText = adCountdown.handle<Label>();
  ui.AddButton(adClose, Bind(panel.handle<AdPanel>(), &AdPanel::Close));
}

}  // namespace isle
