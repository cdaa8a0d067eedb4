#include "platform/gl/UiRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include <epoxy/gl.h>

#include "platform/Log.h"
#include "platform/Runtime.h"
#include "platform/Scene.h"
#include "platform/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiSystem.h"

namespace isle {

namespace {

// The shader keeps to the common ground of GLSL 3.30 core and GLSL ES 3.00; only the first line differs.
constexpr const char* VERTEX_SHADER = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aLocal;
layout(location = 2) in vec2 aHalf;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aParams;
uniform vec2 uViewport;
out vec2 vLocal;
flat out vec2 vHalf;
flat out vec4 vColor;
flat out vec4 vParams;
void main() {
  vLocal = aLocal;
  vHalf = aHalf;
  vColor = aColor;
  vParams = aParams;
  gl_Position = vec4(aPosition / uViewport * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Shapes are signed distances in pixels (negative inside); coverage is the distance clamped over one pixel,
// which antialiases every edge at any size. Icon marks are laid out in units of the badge's radius.
constexpr const char* FRAGMENT_SHADER = R"(
uniform sampler2D uAtlas;
uniform vec2 uAtlasSize;
in vec2 vLocal;
flat in vec2 vHalf;
flat in vec4 vColor;
flat in vec4 vParams;
out vec4 fragColor;

const float PI = 3.14159265;
const vec3 NAVY = vec3(0.13, 0.18, 0.31);
const vec3 RED = vec3(0.93, 0.30, 0.28);
const vec3 GOLD = vec3(1.0, 0.74, 0.16);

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
// A ring of radius r and half-thickness t from angle a0 counter-clockwise over `span` radians.
float sdArc(vec2 p, float a0, float span, float r, float t) {
  float a = mod(atan(p.y, p.x) - a0, 2.0 * PI);
  if (a <= span) return abs(length(p) - r) - t;
  return min(length(p - r * dir(a0)), length(p - r * dir(a0 + span))) - t;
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

float iconMark(int shape, vec2 q) {
  if (shape == ICON_SETTINGS) return gear(q);
  if (shape == ICON_SOUND_ON) return min(speaker(q + vec2(0.1, 0.0)),
                              min(sdArc(q - vec2(-0.03, 0.0), -0.75, 1.5, 0.2, 0.045),
                                  sdArc(q - vec2(-0.03, 0.0), -0.75, 1.5, 0.36, 0.045)));
  if (shape == ICON_SOUND_OFF) return speaker(q + vec2(0.12, 0.0));
  if (shape == ICON_VIBRATION_ON) return min(phone(q), buzz(q));
  if (shape == ICON_VIBRATION_OFF) return phone(q);
  if (shape == ICON_QUALITY_ON || shape == ICON_QUALITY_OFF) return sdStar(q - vec2(0.0, -0.03), 5.0, 0.45, 0.2) - 0.02;
  if (shape == ICON_SHOP) return bag(q);
  if (shape == ICON_RESTART) return restart(q);
  if (shape == ICON_SKIP) return fastForward(q);
  if (shape == ICON_BACK) return arrowLeft(q);
  if (shape == ICON_CLOSE) return crossMark(q, 0.24, 0.08);
  if (shape == ICON_BIRD) return bird(q / 1.25 + vec2(0.03, 0.0)) * 1.25;
  if (shape == ICON_LETTER_F) return letterF(q);
  if (shape == ICON_CAMERA) return camera(q);
  return play(q);
}

vec4 icon(int shape, vec2 p, vec3 tint) {
  float R = min(vHalf.x, vHalf.y);
  vec3 color = tint;
  bool dimmed = shape == ICON_QUALITY_OFF;
  if (dimmed) color = mix(color, vec3(luma(color)), 0.6) * 0.8;
  vec2 center;
  float faceR;
  vec4 c = badge(p, R, color, center, faceR);
  vec2 q = (p - center) / faceR;
  vec2 qs = q + vec2(0.0, 0.05);
  vec3 ink = luma(color) > 0.72 ? NAVY : vec3(1.0);
  if (shape == ICON_QUALITY_ON && luma(color) > 0.72) ink = GOLD;
  if (dimmed) ink = mix(ink, color, 0.45);
  c = mark(c, iconMark(shape, q), iconMark(shape, qs), faceR, ink);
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

vec4 coin(vec2 p, vec3 color) {
  float R = min(vHalf.x, vHalf.y);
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

vec4 sliderHandle(vec2 p, float hue) {
  float R = min(vHalf.x, vHalf.y);
  float r = length(p);
  vec4 c = vec4(0.0, 0.0, 0.05, 0.3 * soft(length(p - vec2(0.0, -0.1 * R)) - R * 0.92, R * 0.1));
  c = over(vec4(NAVY, cover(r - R * 0.92)), c);
  c = over(vec4(vec3(1.0), cover(r - R * 0.84)), c);
  vec3 inner = hue >= 0.0 ? hsv(hue, 0.8, 1.0) : vec3(0.85);
  return over(vec4(inner, cover(r - R * 0.58)), c);
}

void main() {
  int shape = int(vParams.x + 0.5);
  vec2 p = vLocal;
  float radius = vParams.y;
  vec4 c;
  if (shape == TEXT) {
    c = vec4(vColor.rgb, texture(uAtlas, vLocal / uAtlasSize).r);
  } else if (shape == RECT) {
    c = vec4(vColor.rgb, cover(sdBox(p, vHalf, 0.0)));
  } else if (shape == ROUNDED || shape == PILL) {
    c = vec4(vColor.rgb, cover(sdBox(p, vHalf, radius)));
  } else if (shape == CIRCLE) {
    c = vec4(vColor.rgb, cover(length(p) - min(vHalf.x, vHalf.y)));
  } else if (shape == BUTTON || shape == BUTTON_AD) {
    c = button(p, vColor.rgb, radius, vParams.w, shape == BUTTON_AD);
  } else if (shape == HUE_STRIP) {
    float t = clamp((p.x + vHalf.x) / (2.0 * vHalf.x), 0.0, 1.0);
    vec3 strip = hsv(t, 0.8, 1.0) * vColor.rgb;
    float d = sdBox(p, vHalf, radius);
    float rim = vParams.w;
    c = over(vec4(vec3(1.0), 0.9 * cover(abs(d + rim) - rim)), vec4(strip, cover(d)));
  } else if (shape == SLIDER_HANDLE) {
    c = sliderHandle(p, vParams.w);
  } else if (shape == ICON_COIN) {
    c = coin(p, vColor.rgb);
  } else {
    c = icon(shape, p, vColor.rgb);
  }
  fragColor = vec4(c.rgb, c.a * vColor.a);
}
)";

/// The shape ids as GLSL constants, from the one enumeration both sides use.
std::string ShapeConstants() {
  const std::pair<const char*, UiShape> shapes[] = {
      {"RECT", UiShape::RECT}, {"ROUNDED", UiShape::ROUNDED}, {"PILL", UiShape::PILL},
      {"CIRCLE", UiShape::CIRCLE}, {"BUTTON", UiShape::BUTTON}, {"BUTTON_AD", UiShape::BUTTON_AD},
      {"HUE_STRIP", UiShape::HUE_STRIP}, {"SLIDER_HANDLE", UiShape::SLIDER_HANDLE}, {"TEXT", UiShape::TEXT},
      {"ICON_SETTINGS", UiShape::ICON_SETTINGS}, {"ICON_SOUND_ON", UiShape::ICON_SOUND_ON},
      {"ICON_SOUND_OFF", UiShape::ICON_SOUND_OFF}, {"ICON_VIBRATION_ON", UiShape::ICON_VIBRATION_ON},
      {"ICON_VIBRATION_OFF", UiShape::ICON_VIBRATION_OFF}, {"ICON_QUALITY_ON", UiShape::ICON_QUALITY_ON},
      {"ICON_QUALITY_OFF", UiShape::ICON_QUALITY_OFF}, {"ICON_SHOP", UiShape::ICON_SHOP},
      {"ICON_COIN", UiShape::ICON_COIN}, {"ICON_RESTART", UiShape::ICON_RESTART}, {"ICON_SKIP", UiShape::ICON_SKIP},
      {"ICON_BACK", UiShape::ICON_BACK}, {"ICON_CLOSE", UiShape::ICON_CLOSE}, {"ICON_BIRD", UiShape::ICON_BIRD},
      {"ICON_LETTER_F", UiShape::ICON_LETTER_F}, {"ICON_CAMERA", UiShape::ICON_CAMERA},
      {"ICON_PLAY", UiShape::ICON_PLAY}};
  std::string text;
  for (const auto& [name, shape] : shapes) {
    text += "const int " + std::string(name) + " = " + std::to_string(static_cast<int>(shape)) + ";\n";
  }
  return text;
}

GLuint Compile(GLenum kind, const char* source, std::string& error) {
  const char* version = epoxy_is_desktop_gl() ? "#version 330 core\n" : "#version 300 es\nprecision highp float;\n";
  const std::string constants = ShapeConstants();
  const char* sources[] = {version, constants.c_str(), source};
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 3, sources, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    GLchar log[2048] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    error = std::string(kind == GL_VERTEX_SHADER ? "UI vertex shader: " : "UI fragment shader: ") + log;
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

bool EndsWith(const std::string& text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

Color Darken(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// Label drop shadows: straight down, about a sixteenth of the text's height, dark and see-through.
constexpr Color TEXT_SHADOW{0.04f, 0.06f, 0.14f, 0.5f};
constexpr float TEXT_SHADOW_DROP = 0.06f;
constexpr float PRESSED_DARKEN = 0.86f;

}  // namespace

UiRenderer::UiRenderer() = default;

UiRenderer::~UiRenderer() { Unload(); }

bool UiRenderer::Load(const std::string& fontPath) {
  Unload();
  error_.clear();
  if (!epoxy_is_desktop_gl() ? epoxy_gl_version() < 30 : epoxy_gl_version() < 33) {
    error_ = "the UI needs OpenGL 3.3 or OpenGL ES 3.0; this context has version " +
             std::to_string(epoxy_gl_version() / 10) + "." + std::to_string(epoxy_gl_version() % 10);
    return false;
  }
  if (!atlas_.Load(fontPath.empty() ? std::string(ISLE_SYSTEM_FONT) : fontPath, &error_)) return false;

  const GLuint vs = Compile(GL_VERTEX_SHADER, VERTEX_SHADER, error_);
  if (vs == 0) return false;
  const GLuint fs = Compile(GL_FRAGMENT_SHADER, FRAGMENT_SHADER, error_);
  if (fs == 0) {
    glDeleteShader(vs);
    return false;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (linked != GL_TRUE) {
    GLchar log[2048] = {};
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    error_ = std::string("UI shader link: ") + log;
    glDeleteProgram(program);
    return false;
  }
  program_ = program;
  uViewport_ = glGetUniformLocation(program, "uViewport");
  uAtlasSize_ = glGetUniformLocation(program, "uAtlasSize");
  uAtlas_ = glGetUniformLocation(program, "uAtlas");

  GLuint vao = 0;
  GLuint vbo = 0;
  glGenVertexArrays(1, &vao);
  glGenBuffers(1, &vbo);
  vao_ = vao;
  vbo_ = vbo;
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  constexpr auto stride = static_cast<GLsizei>(sizeof(Vertex));
  auto attribute = [](GLuint index, GLint count, std::size_t offset) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, count, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(static_cast<std::uintptr_t>(offset)));
  };
  attribute(0, 2, offsetof(Vertex, position));
  attribute(1, 2, offsetof(Vertex, local));
  attribute(2, 2, offsetof(Vertex, half));
  attribute(3, 4, offsetof(Vertex, color));
  attribute(4, 4, offsetof(Vertex, shape));
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  loaded_ = true;
  return true;
}

void UiRenderer::Unload() {
  if (program_ != 0) glDeleteProgram(program_);
  if (vao_ != 0) {
    const GLuint vao = vao_;
    glDeleteVertexArrays(1, &vao);
  }
  if (vbo_ != 0) {
    const GLuint vbo = vbo_;
    glDeleteBuffers(1, &vbo);
  }
  program_ = vao_ = vbo_ = 0;
  atlas_.Unload();
  vertices_.clear();
  loaded_ = false;
}

void UiRenderer::Render(Scene& scene, glm::ivec2 viewportPixels) {
  if (!loaded_ || viewportPixels.x <= 0 || viewportPixels.y <= 0) return;
  // Making room in a full atlas drops the glyphs already placed in this frame's quads: build again once.
  if (!BuildVertices(scene, viewportPixels)) BuildVertices(scene, viewportPixels);
  atlas_.Upload();

  glViewport(0, 0, viewportPixels.x, viewportPixels.y);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Straight alpha over whatever is there, keeping the framebuffer's alpha meaningful for screenshots.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  if (vertices_.empty()) return;

  glUseProgram(program_);
  glUniform2f(uViewport_, static_cast<float>(viewportPixels.x), static_cast<float>(viewportPixels.y));
  glUniform2f(uAtlasSize_, static_cast<float>(atlas_.size().x), static_cast<float>(atlas_.size().y));
  glUniform1i(uAtlas_, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, atlas_.texture());
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(),
               GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glUseProgram(0);
}

bool UiRenderer::BuildVertices(Scene& scene, glm::ivec2 viewportPixels) {
  vertices_.clear();
  const std::uint32_t generation = atlas_.generation();
  Frame frame;
  frame.viewport = glm::vec2(viewportPixels);
  const auto& objects = scene.objects();
  for (std::size_t i = 0; i < objects.size(); ++i) {
    if (objects[i]->parent() == nullptr) Visit(*objects[i], nullptr, glm::vec2(1.0f), frame);
  }
  return atlas_.generation() == generation;
}

void UiRenderer::Visit(SceneObject& object, const Canvas* canvas, glm::vec2 scale, Frame& frame) {
  // The same walk as hit testing: a hidden object hides everything under it.
  if (!object.activeSelf() || object.isDestroying()) return;
  if (object.localScale.x == 0.0f || object.localScale.y == 0.0f) return;
  if (const Canvas* own = object.GetComponent<Canvas>()) {
    // A canvas is the whole screen: its own transform does not scale what it holds.
    canvas = own;
    scale = glm::vec2(1.0f);
    frame.canvasScale = own->ScaleFactor(frame.viewport);
  } else if (canvas != nullptr) {
    scale *= glm::abs(glm::vec2(object.localScale.x, object.localScale.y));
  }
  if (canvas != nullptr) DrawObject(object, scale, frame);
  for (std::size_t i = 0; i < object.children().size(); ++i) {
    Visit(*object.children()[i], canvas, scale, frame);
    // A nested canvas changed the scale for its subtree only.
    if (canvas != nullptr) frame.canvasScale = canvas->ScaleFactor(frame.viewport);
  }
}

void UiRenderer::DrawObject(SceneObject& object, glm::vec2 scale, Frame& frame) {
  const Image* image = object.GetComponent<Image>();
  const Label* label = object.GetComponent<Label>();
  const Slider* slider = object.GetComponent<Slider>();
  const bool drawsImage = image != nullptr && image->enabled() && image->color.a > 0.0f;
  const bool drawsLabel = label != nullptr && label->enabled() && label->color.a > 0.0f && !label->text.empty();
  const bool drawsSlider = slider != nullptr && slider->enabled();
  if (!drawsImage && !drawsLabel && !drawsSlider) return;

  const Rect rect = RectTransform::CanvasRectOf(object, frame.viewport);
  const glm::vec2 min = rect.min() * frame.canvasScale;
  const glm::vec2 max = rect.max() * frame.canvasScale;
  const glm::vec2 size = max - min;
  if (size.x <= 0.0f || size.y <= 0.0f) return;
  const glm::vec2 center = (min + max) * 0.5f;
  const glm::vec2 half = size * 0.5f;
  const float shortSide = std::min(size.x, size.y);
  const float unit = frame.canvasScale * std::min(scale.x, scale.y);

  if (drawsImage) {
    const auto [shape, known] = UiShapeForSprite(image->sprite);
    if (!known) {
      Report(object.scene(), "UI: unknown sprite '" + image->sprite + "' on '" + object.name() +
                                 "', drawn as a rounded rectangle");
    }
    Color color = image->color;
    if (const Button* button = object.GetComponent<Button>()) {
      if (frame.ui == nullptr) frame.ui = &object.scene().runtime().Shared<UiSystem>();
      if (frame.ui->pressedButton() == button) color = Darken(color, PRESSED_DARKEN);
    }
    switch (shape) {
      case UiShape::RECT:
        PushQuad(center, half, 1.0f, color, shape, 0.0f, unit, 0.0f);
        break;
      case UiShape::ROUNDED:
        PushQuad(center, half, 1.0f, color, shape, std::min(0.5f * shortSide, 34.0f * unit), unit, 0.0f);
        break;
      case UiShape::PILL:
        PushQuad(center, half, 1.0f, color, shape, 0.5f * shortSide, unit, 0.0f);
        break;
      case UiShape::HUE_STRIP:
        // A light rim, so that the strip reads on a panel of any colour.
        PushQuad(center, half, 1.0f, color, shape, 0.5f * shortSide, unit, std::max(0.75f, 3.0f * unit));
        break;
      case UiShape::CIRCLE:
        PushQuad(center, half, 1.0f, color, shape, 0.5f * shortSide, unit, 0.0f);
        break;
      case UiShape::BUTTON:
      case UiShape::BUTTON_AD: {
        const float lip = std::min(0.12f * size.y, 14.0f * unit);
        const float badge = shape == UiShape::BUTTON_AD ? size.y * 0.3f : 0.0f;
        PushQuad(center, half, std::max(lip * 3.0f, badge) + 1.0f, color, shape,
                 std::min(0.5f * shortSide, 44.0f * unit), unit, lip);
        break;
      }
      default:
        // Icons and the coin: a badge with a shadow that reaches a little past the rectangle.
        PushQuad(center, half, 0.25f * shortSide + 1.0f, color, shape, 0.0f, unit, 0.0f);
        break;
    }
  }
  if (drawsSlider) {
    const float handleRadius = 0.62f * size.y;
    const glm::vec2 at{min.x + slider->value() * size.x, center.y};
    const bool hue = drawsImage && image->sprite == "hue_strip";
    const Color handleColor{1.0f, 1.0f, 1.0f, drawsImage ? image->color.a : 1.0f};
    PushQuad(at, glm::vec2(handleRadius), 0.3f * handleRadius + 1.0f, handleColor, UiShape::SLIDER_HANDLE, 0.0f,
             unit, hue ? slider->value() : -1.0f);
  }
  if (drawsLabel) PushLabel(object, min, max, scale, frame);
}

void UiRenderer::PushLabel(const SceneObject& object, glm::vec2 rectMin, glm::vec2 rectMax, glm::vec2 scale,
                           const Frame& frame) {
  const Label& label = *object.GetComponent<Label>();
  const float pixelSize = label.fontSize * frame.canvasScale * scale.y;
  if (!(pixelSize >= 1.0f)) return;
  const int bucket = TextAtlas::BucketFor(pixelSize);
  const std::u32string text = TextAtlas::DecodeUtf8(label.text);

  std::vector<std::u32string_view> lines;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find(U'\n', start);
    lines.emplace_back(std::u32string_view(text).substr(start, end == std::u32string::npos ? end : end - start));
    if (end == std::u32string::npos) break;
    start = end + 1;
  }
  // Bucket pixels to screen pixels; a widget squashed in x squashes its text in x too.
  float k = pixelSize / static_cast<float>(bucket);
  const float stretch = scale.y > 0.0f ? scale.x / scale.y : 1.0f;
  float widest = 0.0f;
  std::vector<float> widths;
  for (const auto& line : lines) {
    widths.push_back(atlas_.LineWidth(bucket, line));
    widest = std::max(widest, widths.back());
  }
  const float rectWidth = rectMax.x - rectMin.x;
  if (widest * k * stretch > rectWidth && widest > 0.0f) k = rectWidth / (widest * stretch);
  const float kx = k * stretch;
  // At the bucket's own size, whole pixels keep the glyphs exactly as rasterised.
  const bool snap = std::abs(kx - 1.0f) < 0.01f && std::abs(k - 1.0f) < 0.01f;

  const TextAtlas::Metrics& metrics = atlas_.MetricsOf(bucket);
  const float lineSkip = metrics.lineSkip * k;
  const float capHeight = metrics.capHeight * k;
  const float blockHeight = static_cast<float>(lines.size() - 1) * lineSkip + capHeight;
  const float centerY = (rectMin.y + rectMax.y) * 0.5f;
  const float firstBaseline = centerY + blockHeight * 0.5f - capHeight;

  const bool withShadow = !EndsWith(object.name(), "Shadow");
  // Not rounded to whole pixels: the shadow keeps its place relative to the text at every window size.
  const glm::vec2 shadowOffset{0.0f, -std::max(1.0f, TEXT_SHADOW_DROP * pixelSize)};
  Color shadowColor = TEXT_SHADOW;
  shadowColor.a *= label.color.a;

  // Shadows of the whole label first, so that no glyph's shadow falls on its neighbour.
  for (int pass = withShadow ? 0 : 1; pass < 2; ++pass) {
    for (std::size_t n = 0; n < lines.size(); ++n) {
      const float width = widths[n] * kx;
      float x = label.align == Label::Align::LEFT    ? rectMin.x
                : label.align == Label::Align::RIGHT ? rectMax.x - width
                                                     : (rectMin.x + rectMax.x - width) * 0.5f;
      float baseline = firstBaseline - static_cast<float>(n) * lineSkip;
      if (snap) {
        x = std::round(x);
        baseline = std::round(baseline);
      }
      char32_t previous = 0;
      for (char32_t c : lines[n]) {
        if (previous != 0) x += atlas_.Kerning(bucket, previous, c) * kx;
        const TextAtlas::Glyph glyph = atlas_.GetGlyph(bucket, c);
        if (glyph.size.x > 0) {
          const glm::vec2 topLeft{x + glyph.bearing.x * kx, baseline + glyph.bearing.y * k};
          glm::vec2 lo{topLeft.x, topLeft.y - static_cast<float>(glyph.size.y) * k};
          glm::vec2 hi{topLeft.x + static_cast<float>(glyph.size.x) * kx, topLeft.y};
          if (pass == 0) {
            PushGlyph(lo + shadowOffset, hi + shadowOffset, glyph.texel, glyph.size, shadowColor);
          } else {
            PushGlyph(lo, hi, glyph.texel, glyph.size, label.color);
          }
        }
        x += glyph.advance * kx;
        previous = c;
      }
    }
  }
}

void UiRenderer::PushQuad(glm::vec2 center, glm::vec2 half, float margin, const Color& color, UiShape shape,
                          float radius, float unit, float extra) {
  const glm::vec2 reach = half + glm::vec2(margin);
  const glm::vec2 corners[6] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
  for (const glm::vec2& corner : corners) {
    const glm::vec2 local = corner * reach;
    vertices_.push_back(Vertex{center + local, local, half, color, static_cast<float>(shape), radius, unit, extra});
  }
}

void UiRenderer::PushGlyph(glm::vec2 min, glm::vec2 max, glm::ivec2 texel, glm::ivec2 size, const Color& color) {
  const glm::vec2 t0(texel);
  const glm::vec2 t1 = t0 + glm::vec2(size);
  // Atlas rows run top to bottom, screen y runs up.
  const Vertex a{{min.x, min.y}, {t0.x, t1.y}, {}, color, static_cast<float>(UiShape::TEXT), 0, 0, 0};
  const Vertex b{{max.x, min.y}, {t1.x, t1.y}, {}, color, static_cast<float>(UiShape::TEXT), 0, 0, 0};
  const Vertex c{{max.x, max.y}, {t1.x, t0.y}, {}, color, static_cast<float>(UiShape::TEXT), 0, 0, 0};
  const Vertex d{{min.x, max.y}, {t0.x, t0.y}, {}, color, static_cast<float>(UiShape::TEXT), 0, 0, 0};
  vertices_.insert(vertices_.end(), {a, b, c, a, c, d});
}

void UiRenderer::Report(Scene& scene, const std::string& line) {
  if (reported_.insert(line).second) scene.runtime().log().Write(line);
}

}  // namespace isle
