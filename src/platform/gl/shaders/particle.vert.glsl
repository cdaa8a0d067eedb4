// Particles and trails: camera-facing quads made on the CPU, fogged and dimmed at night per vertex.
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aCorner;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform vec3 uFogParams;
uniform float uBrightness;
uniform float uWaterLevel;
out vec2 vCorner;
out vec4 vColor;
out float vAboveWater;
void main() {
  float fog = clamp((length(aPosition - uCameraPos) - uFogParams.x) * uFogParams.y, 0.0, 1.0) * uFogParams.z;
  vCorner = aCorner;
  vColor = vec4(mix(aColor.rgb * uBrightness, uFogColor, fog), aColor.a);
  vAboveWater = aPosition.y - uWaterLevel;
  gl_Position = uViewProj * vec4(aPosition, 1.0);
}
