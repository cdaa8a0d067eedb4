/*
 * Hands delayed calls to the runtime's scheduler with this component as owner; the methods differ
 * only in time base.
 */
#include "platform/scene/TimedBehaviour.h"

#include "platform/scene/Runtime.h"

namespace isle {

void TimedBehaviour::SetTimeout(del fcn, float seconds) {
  runtime().scheduler().Schedule(*this, std::move(fcn), seconds, TimeBase::GAME);
}

void TimedBehaviour::SetUnscaledTimeout(del fcn, float seconds) {
  runtime().scheduler().Schedule(*this, std::move(fcn), seconds, TimeBase::REAL);
}

}  // namespace isle
