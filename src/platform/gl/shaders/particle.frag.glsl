in vec2 vCorner;
in vec4 vColor;
in float vAboveWater;
layout(location = 0) out vec4 fragColor;
void main() {
  // Soft round sprites (streaks are the same stretched), fading out from the middle so that big ones
  // (gas) read as haze; what has gone under the water is hidden by it.
  float edge = max(1.0 - dot(vCorner, vCorner), 0.0);
  float a = vColor.a * edge * edge * step(0.0, vAboveWater);
  // Premultiplied: an alpha of 0 with a colour would add light, which no effect uses yet.
  fragColor = vec4(vColor.rgb * a, a);
}
