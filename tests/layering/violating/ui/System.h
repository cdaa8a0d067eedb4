#pragma once
// A game folder talking to a system library: against the layering.
#include <SDL.h>
#include "platform/scene/Component.h"
