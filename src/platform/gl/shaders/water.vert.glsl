// The water, drawn behind everything, only where nothing else is, and opaque: it mixes in the deep under it
// itself.
#include "instance_inputs.glsl"
#include "vertex_lighting.glsl"

uniform vec4 uWaterColor;
uniform vec4 uSpecularColor;
uniform vec3 uDeep;
uniform float uTime;
uniform float uLightIntensity;

void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vec4 world = model * vec4(aBase + aRound * iParams.xyz, 1.0);
  // A few slow crossing swells tilt the normal, so the light on the water shimmers; the surface stays flat.
  vec2 q = world.xz;
  float t = uTime;
  vec2 slope = vec2(0.7, 0.3) * cos(dot(q, vec2(0.7, 0.3)) * 1.3 + t * 1.1) * 0.07;
  slope += vec2(-0.4, 0.9) * cos(dot(q, vec2(-0.4, 0.9)) * 1.9 + t * 1.5) * 0.06;
  slope += vec2(0.2, -1.0) * cos(dot(q, vec2(0.2, -1.0)) * 3.1 + t * 2.3) * 0.04;
  vec3 n = normalize(vec3(-slope.x, 1.0, -slope.y));
  vec3 toEye = normalize(uCameraPos - world.xyz);

  float highlight = pow(max(dot(n, normalize(uToLight + toEye)), 0.0), 24.0);
  float sheen = pow(1.0 - max(dot(n, toEye), 0.0), 4.0);
  float alpha = clamp(uWaterColor.a + sheen * 0.25, 0.0, 1.0);
  // Water takes less diffuse light than solid ground: it looks deep, not painted.
  vec3 direct = uWaterColor.rgb * uLightColor * Wrap(dot(n, uToLight)) * 0.6 +
                uSpecularColor.rgb * highlight * uLightIntensity * 0.9;
  vec3 lit = mix(uDeep, uWaterColor.rgb * Ambient(1.0) + direct, alpha) + uSpecularColor.rgb * sheen * 0.45;
  // The swells' slopes shade the surface in moving bands, so that any water, whatever its colour and
  // highlight (a dark one on toxic water), reads as a liquid and not as a lawn.
  lit *= 1.0 + 1.0 * (slope.x - slope.y);
  // The surface ends somewhere: melt it into the fog well before its edge, whatever the fog distances.
  float edge = smoothstep(0.15, 0.45, max(abs(aBase.x), abs(aBase.z))) * uFogParams.z;
  float fog = max(FogAmount(world.xyz), edge);
  vColor = vec4(mix(lit, uFogColor, fog), 1.0);
#ifdef SHADOW_MAP
  vShadowCoord = (uShadowMatrix * vec4(world.xyz + vec3(0.0, uShadowNormalOffset, 0.0), 1.0)).xyz;
  vShadowLoss = vec4(direct * (alpha * uShadowStrength * (1.0 - fog) * ReceivesShadowMap(iParams.w)), 1.0);
#endif
#if N_BLOBS > 0
  vBlob = vec4(world.xyz, (1.0 - fog) * ReceivesBlob(iParams.w));
#endif
  gl_Position = uViewProj * world;
  // Behind everything but the sky: it shows only where nothing else was drawn.
  gl_Position.z = gl_Position.w * 0.999999;
}
