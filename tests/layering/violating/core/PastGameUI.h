#pragma once
// The game flow reaching a screen past GameUI: against the layering.
#include "ui/GameUI.h"
#include "ui/Shop.h"
