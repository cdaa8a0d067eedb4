/*
 * Measures how far a landed piece's middle lies along x from its support's and turns that into a
 * streak, which drives the ring, the text and the sound. GameLogic calls in at the dropped piece's
 * first touch, before it fires TOUCH_DOWN, and clears the streak when a piece is lost.
 */
#include "core/DropPraise.h"

#include <cmath>

#include "core/GameRenderer.h"
#include "core/ObjectController.h"
#include "platform/render/Bounds.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Utilities.h"
#include "presentation/BaseController.h"
#include "services/Singleton.h"
#include "services/SoundManager.h"
#include "ui/GameUI.h"

namespace isle {

void DropPraise::OnCreate() {
  gameRenderer = GetComponent<GameRenderer>();
  gameUI = GetComponent<GameUI>();
}

float DropPraise::OffsetFromSupport(const GameRenderer& renderer, ObjectController& piece) {
  const Bounds landed = Utilities::GetWorldBounds(piece.sceneObject());
  const Bounds* support = nullptr;
  Bounds best;
  for (const auto& handle : renderer.spawnedObjects) {
    ObjectController* other = handle.Get();
    if (other == nullptr || other == &piece || other->firstCollision || other->inWater()) continue;
    const Bounds b = Utilities::GetWorldBounds(other->sceneObject());
    const bool under = b.min.x < landed.max.x && b.max.x > landed.min.x;
    // With an underside at 2.0, a top at 2.3 still counts as below, one at 2.4 does not.
    const bool justBelow = b.max.y <= landed.min.y + ON_TOP_WITHIN;
    if (under && justBelow && (support == nullptr || b.max.y > best.max.y)) {
      // Copied because b ends with this pass, while support is read after the loop.
      best = b;
      support = &best;
    }
  }
  // Without a support or a base, the offset is measured from x = 0.
  float middle = 0.0f;
  if (support != nullptr) {
    middle = support->center().x;
  } else if (const BaseController* base = renderer.baseController.Get()) {
    middle = base->sceneObject().position().x;
  }
  return landed.center().x - middle;
}

void DropPraise::OnLanded(ObjectController& piece) {
  if (gameRenderer == nullptr) return;
  if (std::abs(OffsetFromSupport(*gameRenderer, piece)) > CENTRED_WITHIN) {
    streak = 0;
    return;
  }
  // Raised before it is passed on, so the first centred landing reports 1.
  streak += 1;
  if (ParticleSystem* ring = ringPS.Get()) {
    const Bounds b = Utilities::GetWorldBounds(piece.sceneObject());
    ring->sceneObject().SetPosition({b.center().x, b.min.y + 0.05f, 0.0f});
    ring->Play();
  }
  if (gameUI != nullptr) gameUI->ShowPerfect(streak);
  if (SoundManager* sound = Singleton::Get<SoundManager>()) sound->PlayStreak(streak);
}

void DropPraise::EndStreak() { streak = 0; }

}  // namespace isle
