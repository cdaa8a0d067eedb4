// Signed distances in pixels (negative inside) and the colour helpers the UI's pictures are drawn with;
// coverage is the distance clamped over one pixel, which antialiases every edge at any size. A game's own
// pictures (see UiSpriteSet) build on these.
const float PI = 3.14159265;
const vec3 NAVY = vec3(0.13, 0.18, 0.31);

float cover(float d) { return clamp(0.5 - d, 0.0, 1.0); }
float soft(float d, float blur) { return 1.0 - smoothstep(-blur, blur, d); }
vec4 over(vec4 top, vec4 bottom) {
  float a = top.a + bottom.a * (1.0 - top.a);
  vec3 c = (top.rgb * top.a + bottom.rgb * bottom.a * (1.0 - top.a)) / max(a, 1e-5);
  return vec4(c, a);
}
float cross2(vec2 a, vec2 b) { return a.x * b.y - a.y * b.x; }
vec2 dir(float angle) { return vec2(cos(angle), sin(angle)); }

float sdBox(vec2 p, vec2 halfSize, float r) {
  r = min(r, min(halfSize.x, halfSize.y));
  vec2 q = abs(p) - halfSize + r;
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
float sdSegment(vec2 p, vec2 a, vec2 b) {
  vec2 pa = p - a;
  vec2 ba = b - a;
  float h = clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0);
  return length(pa - ba * h);
}
float sdTriangle(vec2 p, vec2 a, vec2 b, vec2 c) {
  float d = min(min(sdSegment(p, a, b), sdSegment(p, b, c)), sdSegment(p, c, a));
  float s1 = cross2(b - a, p - a);
  float s2 = cross2(c - b, p - b);
  float s3 = cross2(a - c, p - c);
  bool inside = (s1 >= 0.0 && s2 >= 0.0 && s3 >= 0.0) || (s1 <= 0.0 && s2 <= 0.0 && s3 <= 0.0);
  return inside ? -d : d;
}
// A ring of radius r and half-thickness t from angle a0 counter-clockwise over `span` radians (up to a full
// turn). Turned so that the arc's middle points up, it is the same on both sides: a point is beside the ring
// within half the span of the middle, else nearest an end. No angle is taken of the point: with constant
// angles the turn is folded away, where an arctangent per arc was a long run of code for a software
// rasteriser to compile and run for every picture's pixels.
float sdArc(vec2 p, float a0, float span, float r, float t) {
  vec2 middle = dir(a0 + 0.5 * span);
  vec2 q = vec2(abs(cross2(middle, p)), dot(middle, p));
  vec2 end = vec2(sin(0.5 * span), cos(0.5 * span));
  float d = end.y * q.x > end.x * q.y ? length(q - r * end) : abs(length(q) - r);
  return d - t;
}
// A star with n points: outer radius ro, inner radius ri, one point straight up.
float sdStar(vec2 p, float n, float ro, float ri) {
  float sector = PI / n;
  float a = atan(p.x, p.y);
  a = abs(mod(a + sector, 2.0 * sector) - sector);
  vec2 q = length(p) * vec2(sin(a), cos(a));
  vec2 tip = vec2(0.0, ro);
  vec2 valley = ri * vec2(sin(sector), cos(sector));
  float d = sdSegment(q, tip, valley);
  return cross2(valley - tip, q - tip) < 0.0 ? -d : d;
}
vec3 hsv(float h, float s, float v) {
  vec3 rgb = clamp(abs(mod(h * 6.0 + vec3(0.0, 4.0, 2.0), 6.0) - 3.0) - 1.0, 0.0, 1.0);
  return v * mix(vec3(1.0), rgb, s);
}
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }

// A play triangle, in badge units (radius 1, y up).
float play(vec2 q) { return sdTriangle(q, vec2(-0.14, 0.24), vec2(-0.14, -0.24), vec2(0.26, 0.0)) - 0.05; }

// A round button face with a darker bottom edge and a soft shadow; returns the colour and the face's
// centre and radius for the mark.
vec4 badge(vec2 p, float R, vec3 color, out vec2 faceCenter, out float faceRadius) {
  float lip = R * 0.1;
  faceRadius = R - lip * 0.5;
  faceCenter = vec2(0.0, lip * 0.5);
  float shadowD = length(p - vec2(0.0, -lip * 1.3)) - faceRadius;
  vec4 c = vec4(0.0, 0.0, 0.05, 0.28 * soft(shadowD, R * 0.1));
  float baseD = length(p - vec2(0.0, -lip * 0.5)) - faceRadius;
  c = over(vec4(color * 0.72, cover(baseD)), c);
  float faceD = length(p - faceCenter) - faceRadius;
  vec3 face = color * (1.0 + 0.07 * (p.y - faceCenter.y) / faceRadius);
  return over(vec4(face, cover(faceD)), c);
}
// A mark drawn over a face, with a faint shadow under it when it is light.
vec4 mark(vec4 base, float dUnits, float dShadowUnits, float R, vec3 color) {
  float shade = luma(color) > 0.6 ? 0.22 : 0.0;
  vec4 c = over(vec4(0.0, 0.0, 0.05, shade * cover(dShadowUnits * R)), base);
  return over(vec4(color, cover(dUnits * R)), c);
}
