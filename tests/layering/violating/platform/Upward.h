#pragma once
// The runtime reaching up into the game: against the layering.
#include "core/GameLogic.h"
