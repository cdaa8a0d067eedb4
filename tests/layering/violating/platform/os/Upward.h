#pragma once
// The runtime reaching up into the game by a quoted name: against the layering.
#include "core/GameLogic.h"
