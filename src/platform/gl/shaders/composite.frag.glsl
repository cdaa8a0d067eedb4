// The resolved multisampled layer, texel for pixel.
uniform sampler2D uLayer;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = texelFetch(uLayer, ivec2(gl_FragCoord.xy), 0); }
