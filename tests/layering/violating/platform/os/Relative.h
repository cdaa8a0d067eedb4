#pragma once
// The runtime reaching up into the game by a name relative to its own folder: against the layering.
#include "../../core/GameLogic.h"
