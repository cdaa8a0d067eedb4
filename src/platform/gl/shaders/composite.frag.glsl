// The resolved multisampled layer, texel for pixel. With LAYER_DEPTH its depth goes too, so that what is
// drawn after it (the effects, single-sampled) is hidden behind the parts; where the layer holds nothing
// the depth is put just behind everything but the sky: the water, the only thing under it, is drawn there
// (see water.vert.glsl).
uniform sampler2D uLayer;
#ifdef LAYER_DEPTH
uniform sampler2D uLayerDepth;
#endif
layout(location = 0) out vec4 fragColor;
void main() {
  ivec2 at = ivec2(gl_FragCoord.xy);
  fragColor = texelFetch(uLayer, at, 0);
#ifdef LAYER_DEPTH
  gl_FragDepth = min(texelFetch(uLayerDepth, at, 0).r, 0.9999995);
#endif
}
