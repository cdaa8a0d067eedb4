// The UI's pixels. One build per kind of widget (UI_FLAT for text and plain shapes, UI_BUTTON,
// UI_HUE_STRIP, UI_HANDLE, UI_PICTURE, UI_CACHED), so that each pixel runs only its own shape's code: a
// software rasteriser runs both sides of every branch. The pictures share one build (each one alone would
// cost its own compile at start-up), the picture's number coming with the quad; it runs every picture's
// code at each pixel, so it draws each picture once into a cache, and UI_CACHED draws them from there.
uniform sampler2D uAtlas;
uniform vec2 uAtlasSize;
#if defined(UI_CACHED)
uniform sampler2D uPictures;  // premultiplied; vLocal is in its texels
uniform vec2 uPicturesSize;
#endif
in vec2 vLocal;
flat in vec2 vHalf;
flat in vec4 vColor;
flat in vec4 vParams;
out vec4 fragColor;

#include "ui_shapes.glsl"

#if defined(UI_BUTTON)
vec4 button(vec2 p, vec3 color, float radius, float lip, bool adBadge) {
  vec2 h = vHalf;
  vec4 c = vec4(0.0, 0.0, 0.05, 0.3 * soft(sdBox(p - vec2(0.0, -lip * 0.9), h, radius), lip * 1.3));
  c = over(vec4(color * 0.7, cover(sdBox(p, h, radius))), c);
  vec2 faceHalf = vec2(h.x, h.y - lip * 0.5);
  vec2 faceCenter = vec2(0.0, lip * 0.5);
  float t = clamp((p.y - faceCenter.y) / faceHalf.y, -1.0, 1.0);
  vec3 face = color * (1.0 + 0.06 * t);
  c = over(vec4(face, cover(sdBox(p - faceCenter, faceHalf, radius))), c);
  // A sheen that brightens the face towards its top, kept inside its rim.
  float inner = sdBox(p - faceCenter, faceHalf - vec2(lip * 0.5), max(radius - lip * 0.5, 0.0));
  float rise = smoothstep(faceCenter.y - faceHalf.y * 0.2, faceCenter.y + faceHalf.y, p.y);
  c = over(vec4(vec3(1.0), 0.16 * rise * soft(inner, lip * 0.5)), c);
  if (adBadge) {
    float br = h.y * 0.52;
    vec2 bc = vec2(h.x - br * 0.55, h.y - br * 0.35);
    vec2 bp = p - bc;
    c = over(vec4(0.0, 0.0, 0.05, 0.3 * soft(length(bp + vec2(0.0, br * 0.12)) - br, br * 0.12)), c);
    c = over(vec4(vec3(1.0), cover(length(bp) - br)), c);
    vec2 q = bp / br;
    c = over(vec4(color * 0.9, cover(play(q * 1.25) * br / 1.25)), c);
  }
  return c;
}
#endif

#if defined(UI_HANDLE)
vec4 sliderHandle(vec2 p, float hue) {
  float R = min(vHalf.x, vHalf.y);
  float r = length(p);
  vec4 c = vec4(0.0, 0.0, 0.05, 0.3 * soft(length(p - vec2(0.0, -0.1 * R)) - R * 0.92, R * 0.1));
  c = over(vec4(NAVY, cover(r - R * 0.92)), c);
  c = over(vec4(vec3(1.0), cover(r - R * 0.84)), c);
  vec3 inner = hue >= 0.0 ? hsv(hue, 0.8, 1.0) : vec3(0.85);
  return over(vec4(inner, cover(r - R * 0.58)), c);
}
#endif

#if defined(UI_PICTURE)
#include "ui_picture.glsl"
#endif

void main() {
  vec2 p = vLocal;
  float radius = vParams.y;
#if defined(UI_FLAT)
  // Glyphs from the atlas, rectangles (radius 0), rounded rectangles, pills; a circle is the largest one in
  // its rectangle. Both sides are cheap, and labels on panels then go out in one draw.
  float circle = step(abs(vParams.x - float(CIRCLE)), 0.5);
  float glyph = step(abs(vParams.x - float(TEXT)), 0.5);
  float d = mix(sdBox(p, vHalf, radius), length(p) - min(vHalf.x, vHalf.y), circle);
  vec4 c = vec4(vColor.rgb, mix(cover(d), texture(uAtlas, vLocal / uAtlasSize).r, glyph));
#elif defined(UI_BUTTON)
  vec4 c = button(p, vColor.rgb, radius, vParams.w, BADGE);
#elif defined(UI_HUE_STRIP)
  float t = clamp((p.x + vHalf.x) / (2.0 * vHalf.x), 0.0, 1.0);
  // Two rounds of the hues: light ones on the left, deep ones on the right (Shop::ColorAt).
  vec3 strip = (t < 0.5 ? hsv(t * 2.0, 0.4, 1.0) : hsv(t * 2.0 - 1.0, 0.85, 0.75)) * vColor.rgb;
  float d = sdBox(p, vHalf, radius);
  float rim = vParams.w;
  vec4 c = over(vec4(vec3(1.0), 0.9 * cover(abs(d + rim) - rim)), vec4(strip, cover(d)));
#elif defined(UI_HANDLE)
  vec4 c = sliderHandle(p, vParams.w);
#elif defined(UI_PICTURE)
  picture = int(vParams.w + 0.5);
  vec4 c = Picture(p, vHalf, vColor.rgb);
#elif defined(UI_CACHED)
  vec4 t = texture(uPictures, vLocal / uPicturesSize);
  vec4 c = vec4(t.a > 0.0 ? t.rgb / t.a : vec3(0.0), t.a);
#endif
  fragColor = vec4(c.rgb, c.a * vColor.a);
}
