// The scene's target laid over the window: with COPY texel for pixel, otherwise scaled by bilinear
// filtering. With EDGE_FILTER, drawn over the copy, edges are smoothed by looking at the picture itself:
// where the brightness changes sharply, the pixel is blended along the edge (across the gradient's
// perpendicular), as multisampling would have. Flat pixels, most of them, are discarded and keep the copy's
// colour; a software rasteriser skips the rest of the shader for a block of pixels that all are.
uniform sampler2D uScene;
uniform vec2 uWindowToScene;  // window pixel to texture coordinate
uniform vec2 uTexel;          // one texel of the scene's target
// A plain colour over the whole picture (straight alpha; 0 for none): the screens' dimming, blended here
// rather than in a pass of its own over every pixel.
uniform vec4 uVeil;
layout(location = 0) out vec4 fragColor;

#ifdef EDGE_FILTER
// Contrast below which nothing is smoothed: absolute (dark areas) and relative to the brightest neighbour.
const float EDGE_MIN = 1.0 / 24.0;
const float EDGE_RELATIVE = 1.0 / 8.0;
// How far along the edge the blend may reach, in texels.
const float SPAN = 6.0;

float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
vec3 At(vec2 uv) { return texture(uScene, uv).rgb; }
#endif

void main() {
  vec2 uv = gl_FragCoord.xy * uWindowToScene;
#ifdef EDGE_FILTER
  // The four diagonal neighbours and the pixel itself, fetched unfiltered: every pixel the filter covers
  // takes these five, and a software rasteriser pays several times more for a filtered tap.
  ivec2 at = ivec2(gl_FragCoord.xy);
  float nw = Luma(texelFetch(uScene, at + ivec2(-1, 1), 0).rgb);
  float ne = Luma(texelFetch(uScene, at + ivec2(1, 1), 0).rgb);
  float sw = Luma(texelFetch(uScene, at + ivec2(-1, -1), 0).rgb);
  float se = Luma(texelFetch(uScene, at + ivec2(1, -1), 0).rgb);
  float m = Luma(texelFetch(uScene, at, 0).rgb);
  float lo = min(m, min(min(nw, ne), min(sw, se)));
  float hi = max(m, max(max(nw, ne), max(sw, se)));
  if (hi - lo < max(EDGE_MIN, hi * EDGE_RELATIVE)) discard;
  // Along the edge: perpendicular to the brightness gradient.
  vec2 along = vec2(-((nw + ne) - (sw + se)), (nw + sw) - (ne + se));
  float reduce = max((nw + ne + sw + se) * (0.25 / 8.0), 1.0 / 128.0);
  float shortest = min(abs(along.x), abs(along.y)) + reduce;
  along = clamp(along / shortest, vec2(-SPAN), vec2(SPAN)) * uTexel;
  vec3 near = 0.5 * (At(uv - along * (1.0 / 6.0)) + At(uv + along * (1.0 / 6.0)));
  vec3 far = near * 0.5 + 0.25 * (At(uv - along * 0.5) + At(uv + along * 0.5));
  float farLuma = Luma(far);
  // The wide blend crossed another edge: keep the narrow one.
  fragColor = vec4(mix((farLuma < lo || farLuma > hi) ? near : far, uVeil.rgb, uVeil.a), 1.0);
#elif defined(COPY)
  fragColor = vec4(mix(texelFetch(uScene, ivec2(gl_FragCoord.xy), 0).rgb, uVeil.rgb, uVeil.a), 1.0);
#else
  fragColor = vec4(mix(texture(uScene, uv).rgb, uVeil.rgb, uVeil.a), 1.0);
#endif
}
