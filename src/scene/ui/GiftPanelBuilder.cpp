#include "scene/ui/GiftPanelBuilder.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/GameLogic.h"
#include "platform/foundation/Bind.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/Runtime.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/AnimationController.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "scene/Effects.h"
#include "scene/GameScene.h"
#include "scene/WidgetClips.h"
#include "scene/ui/UiKit.h"
#include "ui/CoinsIndicator.h"
#include "ui/GameUI.h"
#include "ui/GiftContent.h"

namespace isle {

namespace {

/// Canvas units; the amount hangs from the panel's top and the collect button stands on its bottom.
constexpr float PANEL_HEIGHT = 640.0f;
constexpr float PANEL_HEIGHT_WITHOUT_MULTIPLY = 460.0f;

/// The coins of a collected gift flying from its amount into the coin counter, in three flocks that land
/// as the counter ticks up (GiftContent::PART_SECONDS), so each flock's landing bumps the counter.
struct CoinFlight {
  // Three coins for each of the three PART_SECONDS entries, as Step picks the entry with i / 3. A
  // tenth coin would ask for a fourth entry.
  static constexpr int N_COINS = 9;
  static constexpr float FLIGHT_SECONDS = 0.42f;

  std::vector<Handle<SceneObject>> coins;
  Handle<SceneObject> from;  ///< the amount
  Handle<SceneObject> to;    ///< the counter's coin

  /// Places the coins for `t` seconds into the collect; t < 0 puts them all away.
  void Step(float t) const {
    SceneObject* a = from.Get();
    SceneObject* b = to.Get();
    Rect ra, rb;
    if (a != nullptr && b != nullptr) {
      // Both rectangles are worked out anew on each step, so the flight still ends on the counter
      // if the screen size changes or the panel moves.
      const glm::vec2 screen = a->scene().runtime().input().screenSize();
      ra = RectTransform::CanvasRectOf(*a, screen);
      rb = RectTransform::CanvasRectOf(*b, screen);
    }
    for (int i = 0; i < N_COINS; ++i) {
      SceneObject* coin = coins[static_cast<std::size_t>(i)].Get();
      if (coin == nullptr) continue;
      // Hidden first, shown only at the end: every `continue` below therefore leaves the coin out
      // of sight, whether it has not started, has landed or has no target.
      coin->localScale = glm::vec3(0.0f);
      if (t < 0.0f || a == nullptr || b == nullptr) continue;
      // Coins of a flock land 0.04 s apart, the last one exactly on the tick: for i = 0, 1, 2 that
      // is 0.08 s before, 0.04 s before and at PART_SECONDS[0].
      const float landing =
          GiftContent::PART_SECONDS[static_cast<std::size_t>(i / 3)] - 0.04f * static_cast<float>(2 - i % 3);
      const float u = (t - (landing - FLIGHT_SECONDS)) / FLIGHT_SECONDS;
      if (u <= 0.0f || u >= 1.0f) continue;
      // From around the amount, up in a curve that leans out and then into the counter, speeding up.
      const glm::vec2 p0 = ra.center() + glm::vec2(60.0f * static_cast<float>(i % 3 - 1), 0.0f);
      const glm::vec2 p2 = rb.center();
      // The bend of the curve lies 200 above the midpoint in height and differs per coin. Measured
      // from the amount's centre, the three start at x = -60, 0, 60 and bend towards -180, -40,
      // 100, so the flock fans out.
      const glm::vec2 p1 = glm::vec2(p0.x - 120.0f + 80.0f * static_cast<float>(i % 3), 0.5f * (p0.y + p2.y) + 200.0f);
      // Squaring the time gives the slow start: halfway through the flight e is 0.25, and the
      // weights of p0, p1 and p2 are about 0.56, 0.38 and 0.06.
      const float e = u * u;
      const glm::vec2 p = (1.0f - e) * (1.0f - e) * p0 + 2.0f * (1.0f - e) * e * p1 + e * e * p2;
      coin->GetComponent<RectTransform>()->anchoredPosition = p;
      coin->localScale = glm::vec3(1.0f - 0.35f * e);
    }
  }
};

CoinFlight BuildCoinFlight(const UiKit& ui, SceneObject& root, SceneObject& amount) {
  CoinFlight flight;
  // The flock hangs on the root and not on the panel, whose shrinking scale would otherwise take
  // the coins with it. Made after the panel, it also lies over it.
  SceneObject& flock = ui.Full("CoinFlight", root);
  for (int i = 0; i < CoinFlight::N_COINS; ++i) {
    // Anchored to the corner of a full-screen parent, so Step can write a canvas position straight
    // into anchoredPosition.
    SceneObject& coin = ui.Node("FlyingCoin" + std::to_string(i), flock, {0.0f, 0.0f}, {0.0f, 0.0f}, {72.0f, 72.0f});
    ui.AddImage(coin, "icon_coin", UiKit::COIN, false);
    coin.localScale = glm::vec3(0.0f);
    flight.coins.push_back(coin.handle());
  }
  flight.from = amount.handle();
  // With no counter coin in the scene the target stays unset, and Step then keeps the coins
  // hidden.
  if (SceneObject* counterCoin = ui.scene().Find("CoinIcon")) flight.to = counterCoin->handle();
  return flight;
}

}  // namespace

void GiftPanelBuilder::Build(const UiKit& ui, SceneObject& root, GameScene& game) {
  SceneObject& giftPanel = ui.Node("GiftPanel", root, {0.5f, 0.5f}, {0.0f, -250.0f}, {860.0f, PANEL_HEIGHT});
  giftPanel.localScale = glm::vec3(0.0f);
  ui.AddImage(giftPanel, "rounded", UiKit::PANEL, false);
  auto [amount, amountShadow] =
      ui.TextPair("AmountText", giftPanel, {0.5f, 1.0f}, {0.0f, -120.0f}, {800.0f, 130.0f}, "", 110.0f);
  UiKit::CoinAfter(*amount);
  UiKit::CoinAfter(*amountShadow);
  SceneObject& multiply = ui.Node("MultiplyButton", giftPanel, {0.5f, 0.5f}, {0.0f, -20.0f}, {560.0f, 150.0f});
  multiply.localScale = glm::vec3(0.0f);
  ui.AddImage(multiply, "button_ad", UiKit::GREEN);
  ui.AddLabel(ui.Full("MultiplyLabel", multiply), "x5 WATCH AD", 58.0f, Color::White(), true);
  auto& multiplyAnimator = ui.Animator(multiply, {"Hide", "Show"});
  WidgetClips::PopInOut(multiplyAnimator, multiply, {"Show"});
  SceneObject& collect = ui.Node("CollectButton", giftPanel, {0.5f, 0.0f}, {0.0f, 110.0f}, {440.0f, 120.0f});
  ui.AddImage(collect, "button", UiKit::ACCENT);
  auto [collectText, collectShadow] =
      ui.TextPair("CollectText", collect, {0.5f, 0.5f}, {0.0f, 0.0f}, {420.0f, 110.0f}, "collect", 56.0f);
  auto& giftAnimator = ui.Animator(giftPanel, {"Hide", "Show", "Collect"});
  auto& gift = giftPanel.AddComponent<GiftContent>();
  {
    // "Collect" takes the buttons away while the coins fly to the counter, then the panel goes.
    Handle<SceneObject> panel = giftPanel.handle();
    Handle<SceneObject> buttons[] = {multiply.handle(), collect.handle()};
    auto start = std::make_shared<float>(0.0f);
    const CoinFlight flight = BuildCoinFlight(ui, root, amount->sceneObject());
    // The multiply button's own clip holds its scale while it shows; hiding it is asked of that clip.
    Handle<AnimationController> multiplyClip = multiplyAnimator.handle<AnimationController>();
    Handle<GiftContent> content = gift.handle<GiftContent>();
    auto startHeight = std::make_shared<float>(PANEL_HEIGHT);
    giftAnimator.animateState = [panel, buttons, start, startHeight, flight, multiplyClip, content](
                                    const std::string& state, float t) {
      SceneObject* p = panel.Get();
      if (p == nullptr) return;
      flight.Step(state == "Collect" ? t : -1.0f);
      auto* rect = p->GetComponent<RectTransform>();
      if (t == 0.0f) {
        *start = p->localScale.x;
        if (rect != nullptr) *startHeight = rect->sizeDelta.y;
      }
      if (state == "Show") {
        const float pop = WidgetClips::PopCurve(std::min(t / 0.25f, 1.0f));
        p->localScale = glm::vec3(*start + (1.0f - *start) * pop);
        // Without the multiply button (after the ad, or never offered) the amount and the collect button
        // close up over the place it took, instead of leaving a hole in the middle of the panel.
        const GiftContent* c = content.Get();
        const float height = c != nullptr && !c->multiplyOffered() ? PANEL_HEIGHT_WITHOUT_MULTIPLY : PANEL_HEIGHT;
        if (rect != nullptr) rect->sizeDelta.y = *startHeight + (height - *startHeight) * pop;
        if (t == 0.0f && buttons[1].Get() != nullptr) buttons[1]->localScale = glm::vec3(1.0f);
      } else if (state == "Collect") {
        if (AnimationController* m = multiplyClip.Get(); m != nullptr && t == 0.0f) m->PlayState("Hide");
        if (SceneObject* b = buttons[0].Get()) b->localScale = glm::vec3(0.0f);
        if (SceneObject* b = buttons[1].Get()) b->localScale = glm::vec3(0.0f);
        p->localScale = glm::vec3(std::max(0.0f, 1.0f - std::max(0.0f, t - 0.6f) / 0.4f));
      } else {
        p->localScale = glm::vec3(*start * (1.0f - std::min(t / 0.12f, 1.0f)));
      }
    };
    WidgetClips::DeclarePresence(giftAnimator, giftPanel, {"Show"}, 0.25f);
  }
  gift.multiplyButtonAnimator = multiplyAnimator.handle<AnimationController>();
  gift.text = amount->handle<Label>();
  gift.textShadow = amountShadow->handle<Label>();
  gift.skipAdText = collectText->handle<Label>();
  gift.skipAdTextShadow = collectShadow->handle<Label>();
  gift.onTaken = Bind(game.gameLogic, &GameLogic::OnGiftTaken);
  gift.onCollected = Bind(game.gameLogic, &GameLogic::OnGiftCollected);
  if (SceneObject* counter = ui.scene().Find("CoinCounter")) {
    if (auto* indicator = counter->GetComponent<CoinsIndicator>())
      gift.coinsIndicator = indicator->handle<CoinsIndicator>();
  }
  Handle<GiftContent> giftHandle = gift.handle<GiftContent>();
  ui.AddButton(multiply, Bind(giftHandle, &GiftContent::OnTripleButtonClick));
  ui.AddButton(collect, Bind(giftHandle, &GiftContent::OnSkipAdButtonClick));
  game.gameUI->giftContent = giftHandle;
}

void GiftPanelBuilder::BuildBursts(const UiKit& ui, GameScene& game) {
  // The halo has to be made before this runs, as the bursts become its children and their position
  // is relative to it.
  SceneObject& bursts = ui.scene().CreateObject("GiftBursts", game.giftHalo.Get());
  bursts.localPosition = {0.0f, 0.0f, -0.9f};  // at the gift, in front of its halo
  const Color burstColors[] = {{1.0f, 0.84f, 0.2f, 1.0f}, {1.0f, 0.45f, 0.7f, 1.0f}, {0.5f, 0.85f, 1.0f, 1.0f}};
  for (int i = 0; i < 3; ++i) {
    SceneObject& o = ui.scene().CreateObject("GiftBurst" + std::to_string(i), &bursts);
    auto& burst = o.AddComponent<ParticleSystem>(Effects::GiftBurst(burstColors[i], 60 + i));
    // Adds to the list without clearing it, so a second call would leave six bursts there.
    game.gameUI->giftOpenPS.push_back(burst.handle<ParticleSystem>());
  }
}

}  // namespace isle
