/*
 * Converts colours between RGB and HSV and blends them channel by channel. Both conversions treat
 * hue as a fraction of a full turn, cut into six sectors that start at red.
 */
#include "platform/foundation/Color.h"

#include <algorithm>
#include <cmath>

namespace isle {

Color Color::FromHsv(float h, float s, float v, float alpha) {
  if (s <= 0.0f) return {v, v, v, alpha};
  // A stored colour may hold anything; the sector below is an integer conversion, undefined for these.
  if (!std::isfinite(h)) h = 0.0f;
  // Keeps only the fraction of a turn: -0.25 becomes 0.75 and 1.0 becomes 0.
  h = h - std::floor(h);
  const float sector = h * 6.0f;
  // A tiny negative hue rounds up to 1.0 in the wrap above and gives sector 6; the modulo brings
  // it back to 0.
  const int i = static_cast<int>(std::floor(sector)) % 6;
  const float f = sector - std::floor(sector);
  const float p = v * (1.0f - s);
  const float q = v * (1.0f - s * f);
  const float t = v * (1.0f - s * (1.0f - f));
  switch (i) {
    case 0:
      return {v, t, p, alpha};
    case 1:
      return {q, v, p, alpha};
    case 2:
      return {p, v, t, alpha};
    case 3:
      return {p, q, v, alpha};
    case 4:
      return {t, p, v, alpha};
    default:
      return {v, p, q, alpha};
  }
}

void Color::ToHsv(float& h, float& s, float& v) const {
  const float maxC = std::max({r, g, b});
  const float minC = std::min({r, g, b});
  const float delta = maxC - minC;
  v = maxC;
  s = maxC > 0.0f ? delta / maxC : 0.0f;
  if (delta <= 0.0f) {
    h = 0.0f;
    return;
  }
  float sixths;
  if (maxC == r) {
    sixths = (g - b) / delta;
    // With red highest and blue above green the hue lies just below a full turn: (1, 0, 0.5) gives
    // -0.5, then 5.5 sixths.
    if (sixths < 0.0f) sixths += 6.0f;
  } else if (maxC == g) {
    sixths = 2.0f + (b - r) / delta;
  } else {
    sixths = 4.0f + (r - g) / delta;
  }
  h = sixths / 6.0f;
  if (h >= 1.0f) h -= 1.0f;
}

Color Color::Lerp(const Color& from, const Color& to, float t) {
  return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
          from.a + (to.a - from.a) * t};
}

}  // namespace isle
