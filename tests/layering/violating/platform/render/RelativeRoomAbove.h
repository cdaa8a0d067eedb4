#pragma once
// A room reaching up to a room above it by a relative name: against the layering.
#include "../gl/GpuMesh.h"
