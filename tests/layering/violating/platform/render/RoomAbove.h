#pragma once
// A room of the runtime reaching up to a room above it: against the layering. Below it is fine.
#include "platform/gl/GpuMesh.h"
#include "platform/scene/Component.h"
