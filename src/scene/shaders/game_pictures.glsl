// The game's pictures for the UI renderer: the icons of the screens (each a mark on a round badge in the
// image's colour, the mark in a contrasting ink) and the coin. Built on ui_shapes.glsl. PICTURE is the
// drawn sprite's number, the constants name them (ICON_SETTINGS for "icon_settings" and so on).

const vec3 RED = vec3(0.93, 0.30, 0.28);
const vec3 GOLD = vec3(1.0, 0.74, 0.16);

// --- icon marks, in badge units (radius 1, y up) ---
float speaker(vec2 q) {
  float body = sdBox(q - vec2(-0.25, 0.0), vec2(0.1, 0.13), 0.03);
  vec2 a = vec2(-0.2, 0.13), b = vec2(0.03, 0.33), c = vec2(0.03, -0.33), d = vec2(-0.2, -0.13);
  float cone = min(sdTriangle(q, a, b, c), sdTriangle(q, a, c, d));
  return min(body, cone) - 0.02;
}
float phone(vec2 q) {
  float frame = abs(sdBox(q, vec2(0.19, 0.33), 0.08)) - 0.045;
  float button = length(q - vec2(0.0, -0.22)) - 0.04;
  return min(frame, button);
}
// The picture-quality switch: a framed landscape (hills under a sun), read as "how the picture looks" and
// not, as a star would be, as "rate us".
float landscape(vec2 q) {
  float frame = abs(sdBox(q, vec2(0.4, 0.3), 0.07)) - 0.045;
  float hills = min(sdTriangle(q, vec2(-0.3, -0.2), vec2(-0.06, 0.1), vec2(0.16, -0.2)),
                    sdTriangle(q, vec2(0.0, -0.2), vec2(0.16, -0.02), vec2(0.31, -0.2))) - 0.015;
  float sun = length(q - vec2(0.17, 0.12)) - 0.065;
  return min(frame, min(hills, sun));
}
float buzz(vec2 q) {
  vec2 m = vec2(abs(q.x), q.y);
  float inner = sdSegment(m, vec2(0.33, -0.15), vec2(0.33, 0.15)) - 0.04;
  float outer = sdSegment(m, vec2(0.45, -0.08), vec2(0.45, 0.08)) - 0.04;
  return min(inner, outer);
}
float gear(vec2 q) {
  float r = length(q);
  float sector = 2.0 * PI / 8.0;
  float a = mod(atan(q.y, q.x) + 0.5 * sector, sector) - 0.5 * sector;
  vec2 s = r * dir(a);
  float teeth = sdBox(s - vec2(0.46, 0.0), vec2(0.11, 0.085), 0.03);
  float d = min(r - 0.38, teeth);
  return max(d, 0.15 - r);
}
float bag(vec2 q) {
  float body = sdBox(q - vec2(0.0, -0.1), vec2(0.33, 0.27), 0.07);
  float handle = sdArc(q - vec2(0.0, 0.17), 0.0, PI, 0.17, 0.045);
  return min(body, handle);
}
float restart(vec2 q) {
  float a0 = radians(120.0);
  float span = radians(300.0);
  float ring = sdArc(q, a0, span, 0.32, 0.075);
  float e = a0 + span;
  vec2 at = 0.32 * dir(e);
  vec2 tangent = vec2(-sin(e), cos(e));
  vec2 normal = dir(e);
  float head = sdTriangle(q, at + tangent * 0.2, at + normal * 0.17, at - normal * 0.17) - 0.02;
  return min(ring, head);
}
float fastForward(vec2 q) {
  float a = sdTriangle(q, vec2(-0.38, 0.25), vec2(-0.38, -0.25), vec2(0.0, 0.0));
  float b = sdTriangle(q, vec2(0.0, 0.25), vec2(0.0, -0.25), vec2(0.38, 0.0));
  return min(a, b) - 0.035;
}
float arrowLeft(vec2 q) {
  float shaft = sdSegment(q, vec2(-0.3, 0.0), vec2(0.32, 0.0));
  float up = sdSegment(q, vec2(-0.3, 0.0), vec2(-0.05, 0.25));
  float down = sdSegment(q, vec2(-0.3, 0.0), vec2(-0.05, -0.25));
  return min(shaft, min(up, down)) - 0.075;
}
float crossMark(vec2 q, float size, float t) {
  return min(sdSegment(q, vec2(-size), vec2(size)), sdSegment(q, vec2(-size, size), vec2(size, -size))) - t;
}
float bird(vec2 q) {
  float body = length((q - vec2(-0.03, -0.06)) * vec2(1.0, 1.25)) - 0.27;
  float head = length(q - vec2(0.19, 0.15)) - 0.14;
  float beak = sdTriangle(q, vec2(0.3, 0.22), vec2(0.31, 0.1), vec2(0.46, 0.19));
  float tail = sdTriangle(q, vec2(-0.2, 0.02), vec2(-0.5, 0.24), vec2(-0.24, -0.2));
  float d = min(min(body, head), min(beak, tail));
  // The wing: a curve cut out of the body.
  float wing = sdArc(q - vec2(-0.08, 0.1), radians(200.0), radians(110.0), 0.2, 0.03);
  return max(d, -wing);
}
float letterF(vec2 q) {
  float stem = sdSegment(q, vec2(-0.04, -0.38), vec2(-0.04, 0.12));
  float hook = sdArc(q - vec2(0.14, 0.12), radians(90.0), radians(90.0), 0.18, 0.0);
  float cap = sdSegment(q, vec2(0.14, 0.30), vec2(0.22, 0.30));
  float bar = sdSegment(q, vec2(-0.2, 0.03), vec2(0.17, 0.03));
  return min(min(stem, hook), min(cap, bar)) - 0.075;
}
float camera(vec2 q) {
  float frame = abs(sdBox(q, vec2(0.32, 0.32), 0.11)) - 0.045;
  float lens = abs(length(q) - 0.14) - 0.045;
  float dot_ = length(q - vec2(0.18, 0.18)) - 0.045;
  return min(min(frame, lens), dot_);
}

float iconMark(int shape, vec2 q) {
  if (shape == ICON_SETTINGS) return gear(q);
  if (shape == ICON_SOUND_ON) return min(speaker(q + vec2(0.1, 0.0)),
                              min(sdArc(q - vec2(-0.03, 0.0), -0.75, 1.5, 0.2, 0.045),
                                  sdArc(q - vec2(-0.03, 0.0), -0.75, 1.5, 0.36, 0.045)));
  if (shape == ICON_SOUND_OFF) return speaker(q + vec2(0.12, 0.0));
  if (shape == ICON_VIBRATION_ON) return min(phone(q), buzz(q));
  if (shape == ICON_VIBRATION_OFF) return phone(q);
  if (shape == ICON_QUALITY_ON || shape == ICON_QUALITY_OFF) return landscape(q);
  if (shape == ICON_SHOP) return bag(q);
  if (shape == ICON_RESTART) return restart(q);
  if (shape == ICON_SKIP) return fastForward(q);
  if (shape == ICON_BACK) return arrowLeft(q);
  if (shape == ICON_CLOSE) return crossMark(q, 0.24, 0.08);
  if (shape == ICON_TWITTER) return bird(q / 1.25 + vec2(0.03, 0.0)) * 1.25;
  if (shape == ICON_FACEBOOK) return letterF(q);
  if (shape == ICON_INSTAGRAM) return camera(q);
  return play(q);  // ICON_YOUTUBE
}

// The distance `d` (at `q`) moved by `offset`, from its slope across the pixel: exact along straight
// edges and within a fraction of a pixel along these curves. The marks' shadows sit a pixel or two below
// them; a second evaluation of every mark for them doubled the code a software rasteriser compiles
// before the first menu frame can show.
float ShiftedDistance(float d, vec2 q, vec2 offset) {
  mat2 perPixel = mat2(dFdx(q), dFdy(q));
  float det = determinant(perPixel);
  if (abs(det) < 1e-12) return d;
  vec2 slope = inverse(transpose(perPixel)) * vec2(dFdx(d), dFdy(d));
  return d + dot(slope, offset);
}

vec4 icon(int shape, vec2 p, vec2 halfSize, vec3 tint) {
  float R = min(halfSize.x, halfSize.y);
  vec3 color = tint;
  bool dimmed = shape == ICON_QUALITY_OFF;
  if (dimmed) color = mix(color, vec3(luma(color)), 0.6) * 0.8;
  vec2 center;
  float faceR;
  vec4 c = badge(p, R, color, center, faceR);
  vec2 q = (p - center) / faceR;
  vec2 qs = q + vec2(0.0, 0.05);
  vec3 ink = luma(color) > 0.72 ? NAVY : vec3(1.0);
  if (dimmed) ink = mix(ink, color, 0.45);
  float d = iconMark(shape, q);
  c = mark(c, d, ShiftedDistance(d, q, qs - q), faceR, ink);
  if (shape == ICON_SOUND_OFF) {
    // Off: a red cross where the waves were.
    c = mark(c, crossMark(q - vec2(0.26, 0.0), 0.12, 0.05), crossMark(qs - vec2(0.26, 0.0), 0.12, 0.05), faceR, RED);
  } else if (shape == ICON_VIBRATION_OFF) {
    // Off: a red slash across the phone, cut free of it by a ring of the face's colour.
    float slash = sdSegment(q, vec2(-0.36, -0.36), vec2(0.36, 0.36));
    c = over(vec4(color, cover((slash - 0.11) * faceR) * c.a), c);
    c = mark(c, slash - 0.05, sdSegment(qs, vec2(-0.36, -0.36), vec2(0.36, 0.36)) - 0.05, faceR, RED);
  }
  if (dimmed) c.a *= 0.6;
  return c;
}

vec4 coin(vec2 p, vec2 halfSize, vec3 color) {
  float R = min(halfSize.x, halfSize.y);
  float r = length(p);
  vec4 c = vec4(0.0, 0.0, 0.05, 0.25 * soft(length(p - vec2(0.0, -0.08 * R)) - R * 0.95, R * 0.08));
  c = over(vec4(color * 0.72, cover(r - R * 0.96)), c);
  vec3 face = color * (1.0 + 0.12 * dot(p / R, normalize(vec2(-0.6, 0.8))));
  c = over(vec4(face, cover(r - R * 0.78)), c);
  c = over(vec4(color * 0.8, cover(abs(r - R * 0.64) - R * 0.035)), c);
  c = over(vec4(color * 0.82, cover((sdStar(p / R, 5.0, 0.4, 0.18) - 0.02) * R)), c);
  float shine = sdArc(p / R, radians(105.0), radians(55.0), 0.7, 0.045);
  return over(vec4(vec3(1.0), 0.55 * cover(shine * R)), c);
}

vec4 Picture(vec2 p, vec2 halfSize, vec3 color) {
  if (PICTURE == ICON_COIN) return coin(p, halfSize, color);
  return icon(PICTURE, p, halfSize, color);
}
