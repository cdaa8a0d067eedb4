#pragma once
// The runtime reaching up into the game by an angled name: against the layering.
#include <ui/Menu.h>
