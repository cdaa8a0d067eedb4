#pragma once
// A runtime file outside every room: against the layering.
