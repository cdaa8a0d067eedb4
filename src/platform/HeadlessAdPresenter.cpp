#include "platform/HeadlessAdPresenter.h"

#include <utility>

namespace isle {

void HeadlessAdPresenter::Present(AdPresentation presentation) {
  if (current) Close();
  current = std::move(presentation);
  countdownDone = false;
  ++_nPresented;
}

void HeadlessAdPresenter::FinishCountdown() {
  if (!current || countdownDone) return;
  countdownDone = true;
  if (current->countdownFinished) current->countdownFinished();
}

void HeadlessAdPresenter::Close() {
  if (!current) return;
  // Taken off screen before the report, so a report that presents the next ad finds the screen free.
  AdPresentation closing = std::move(*current);
  current.reset();
  if (closing.closed) closing.closed();
}

}  // namespace isle
