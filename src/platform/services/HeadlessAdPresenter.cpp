#include "platform/services/HeadlessAdPresenter.h"

#include <utility>

namespace isle {

void HeadlessAdPresenter::Present(AdPresentation presentation) {
  if (_current) Close();
  _current = std::move(presentation);
  _countdownDone = false;
  ++_nPresented;
}

void HeadlessAdPresenter::FinishCountdown() {
  if (!_current || _countdownDone) return;
  _countdownDone = true;
  if (_current->countdownFinished) _current->countdownFinished();
}

void HeadlessAdPresenter::Close() {
  if (!_current) return;
  // Taken off screen before the report, so a report that presents the next ad finds the screen free.
  AdPresentation closing = std::move(*_current);
  _current.reset();
  if (closing.closed) closing.closed();
}

}  // namespace isle
