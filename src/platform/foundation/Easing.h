#pragma once

namespace isle {

/// The easing curves of value animations.
enum class Ease { LINEAR, SINE_IN, SINE_OUT, SINE_IN_OUT, QUAD_IN_OUT };

/// Eased progress for a linear progress t in 0..1; every curve maps 0 to 0 and 1 to 1.
float Evaluate(Ease ease, float t);

}  // namespace isle
