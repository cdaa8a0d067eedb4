// The pixels of parts and water: the vertex colour less what the shadow map or the blob spots take away.
in vec4 vColor;
#ifdef UNDERWATER
in vec4 vUnder;
uniform float uWaterAlpha;
#endif
#ifdef SHADOW_MAP
in vec3 vShadowCoord;
in vec4 vShadowLoss;
uniform sampler2DShadow uShadowMap;
uniform vec2 uShadowTap;
#endif
#if N_BLOBS > 0
in vec4 vBlob;
uniform vec4 uBlobs[N_BLOBS];      // centre, radius
uniform vec4 uBlobShape[N_BLOBS];  // opacity, reach below the object
#endif
layout(location = 0) out vec4 fragColor;

#ifdef SHADOW_MAP
float ShadowMapVisibility(vec3 c) {
  // Filtered taps on a rotated grid: each is itself a 2x2 comparison, so edges come out soft. The water,
  // where most pixels are, takes two.
  float sum = texture(uShadowMap, vec3(c.xy + vec2(-0.94, -0.34) * uShadowTap, c.z));
  sum += texture(uShadowMap, vec3(c.xy + vec2(0.94, 0.34) * uShadowTap, c.z));
#if SHADOW_TAPS == 4
  sum += texture(uShadowMap, vec3(c.xy + vec2(0.34, -0.94) * uShadowTap, c.z));
  sum += texture(uShadowMap, vec3(c.xy + vec2(-0.34, 0.94) * uShadowTap, c.z));
#endif
  // Outside the map nothing casts: lit. (GLES has no border colour to say so.)
  vec3 inside = step(vec3(0.0), c) * step(c, vec3(1.0));
  return mix(1.0, sum * (1.0 / float(SHADOW_TAPS)), inside.x * inside.y * inside.z);
}
#endif

#if N_BLOBS > 0
float BlobDarkness(vec3 p) {
  float dark = 0.0;
  for (int i = 0; i < N_BLOBS; ++i) {
    vec3 d = uBlobs[i].xyz - p;
    float spot = 1.0 - smoothstep(0.35, 1.0, length(d.xz) / uBlobs[i].w);
    float fade = clamp(1.0 - d.y / uBlobShape[i].y, 0.0, 1.0) * step(0.0, d.y);
    dark = max(dark, uBlobShape[i].x * spot * fade);
  }
  return dark;
}
#endif

void main() {
  vec3 c = vColor.rgb;
#ifdef SHADOW_MAP
  // Faces turned from the light are already as dark as a shadow makes them.
  c -= vShadowLoss.rgb * max(vShadowLoss.w - ShadowMapVisibility(vShadowCoord), 0.0);
#endif
#if N_BLOBS > 0
  c *= 1.0 - BlobDarkness(vBlob.xyz) * vBlob.w;
#endif
#ifdef UNDERWATER
  c = mix(c, vUnder.rgb, uWaterAlpha * step(0.0, vUnder.w));
#endif
  fragColor = vec4(c, vColor.a);
}
