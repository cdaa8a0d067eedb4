// Light, fog and shadow terms shared by the lit vertex stages (parts and water), GLSL 3.30 core and GLSL ES
// 3.00 alike. The shadow map and the blob spots are compiled in or out (SHADOW_MAP, N_BLOBS) rather than
// switched by uniforms: shader cores run both sides of a branch for mixed pixels, and a software rasteriser
// always does.
//
// Lighting is worked out per vertex: the meshes are low-poly with near-flat facets, so per-pixel lighting
// would look the same and cost several times more on a phone (or a software rasteriser). The vertex stage
// hands over the colour lit and fogged as if nothing cast a shadow, and what a shadow would take away, so
// pixels do little more than look up the shadows.
uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;
uniform float uShadowNormalOffset;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform float uShadowStrength;
uniform vec3 uCameraPos;
uniform vec3 uFogParams;  // start, 1 / (end - start), 1 when fog is on
uniform vec3 uFogColor;
uniform float uWaterLevel;
uniform vec3 uThroughWater;  // the water's colour over what lies under it

float ReceivesShadowMap(float flags) { return step(1.0, mod(flags + 0.25, 2.0)); }
float ReceivesBlob(float flags) { return step(2.0, mod(flags + 0.25, 4.0)); }
float EdgeLit(float flags) { return step(3.5, flags); }
float FogAmount(vec3 p) {
  return clamp((length(p - uCameraPos) - uFogParams.x) * uFogParams.y, 0.0, 1.0) * uFogParams.z;
}
// Half-Lambert wrap: light creeps round the shapes and nothing lit goes flat, the soft toy look.
float Wrap(float ndl) {
  float w = ndl * 0.5 + 0.5;
  return w * w;
}
// Faces turned from the light count as in their own shadow, so cast and self shadows have the same depth.
float Facing(float ndl) { return smoothstep(-0.05, 0.3, ndl); }
// Ambient from the sky above is a little stronger than from below.
vec3 Ambient(float up) { return uAmbient * (0.82 + 0.22 * up); }

out vec4 vColor;       // lit and fogged as if nothing cast a shadow; alpha
#ifdef UNDERWATER
out vec4 vUnder;       // the colour seen through the water, fogged; how deep under the surface
#endif
#ifdef SHADOW_MAP
out vec3 vShadowCoord;
out vec4 vShadowLoss;  // what a full shadow takes away; how far the face turns to the light
#endif
#if N_BLOBS > 0
out vec4 vBlob;        // world position; how strongly a spot shows here
#endif
