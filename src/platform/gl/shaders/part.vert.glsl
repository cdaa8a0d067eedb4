// A mesh part. Parts under the water are tinted here as seen through it: exact for a camera above a flat
// surface (a ray that has passed under the surface cannot meet anything above it again), and it saves
// blending the water over most of the screen.
#include "instance_inputs.glsl"
#include "vertex_lighting.glsl"

// Readability at a phone's size: in dim light the pieces are lifted more than the world around them, and the
// faces seen side-on set every piece off from what lies behind it: a light edge on dark pieces, a darker
// one on pale pieces (which stand against a pale sky).
uniform float uExposure;
uniform vec3 uRimColor;

void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vec4 world = model * vec4(aBase + aRound * iParams.xyz, 1.0);
  vec3 n = normalize(mat3(iNormal0, iNormal1, iNormal2) * aNormal);
  float ndl = dot(n, uToLight);
  float facing = Facing(ndl);
  vec3 direct = iColor.rgb * uLightColor * Wrap(ndl);
  float rim = pow(1.0 - max(dot(n, normalize(uCameraPos - world.xyz)), 0.0), 3.0);
  direct *= uExposure;
  vec3 lit = iColor.rgb * Ambient(n.y) * uExposure + direct * (1.0 - uShadowStrength * (1.0 - facing));
  rim *= EdgeLit(iParams.w);
  float pale = smoothstep(0.5, 0.75, dot(iColor.rgb, vec3(0.299, 0.587, 0.114)));
  lit = lit * (1.0 - 0.4 * rim * pale) + uRimColor * (rim * (1.0 - pale));
  float fog = FogAmount(world.xyz);
  vColor = vec4(mix(lit, uFogColor, fog), iColor.a);
  vUnder = vec4(mix(uThroughWater, uFogColor, fog), uWaterLevel - world.y);
#ifdef SHADOW_MAP
  // Pushing the lookup out along the normal keeps lit faces from shadowing themselves.
  vShadowCoord = (uShadowMatrix * vec4(world.xyz + n * uShadowNormalOffset, 1.0)).xyz;
  vShadowLoss = vec4(direct * (uShadowStrength * (1.0 - fog) * ReceivesShadowMap(iParams.w)), facing);
#endif
#if N_BLOBS > 0
  // Only faces that look up catch a spot cast from straight above.
  vBlob = vec4(world.xyz, (1.0 - fog) * smoothstep(0.2, 0.7, n.y) * ReceivesBlob(iParams.w));
#endif
  gl_Position = uViewProj * world;
}
