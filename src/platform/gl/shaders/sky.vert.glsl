// The sky is a screen-filling grid of SKY_COLUMNS x SKY_ROWS quads whose corners work out the gradient: its
// pixels only pass a colour on. A camera that does not roll sees the gradient change up the screen, so rows
// carry it well.
uniform mat4 uInvViewProjRotation;  // clip space to directions, the camera's position left out
uniform vec3 uHorizon;
uniform vec3 uTint;
uniform vec3 uZenith;
out vec3 vColor;
void main() {
  int quad = gl_VertexID / 6;
  int corner = gl_VertexID - quad * 6;  // two triangles: (0,0) (1,0) (1,1), (0,0) (1,1) (0,1)
  int row = quad / SKY_COLUMNS;
  int column = quad - row * SKY_COLUMNS;
  int cx = (corner == 1 || corner == 2 || corner == 4) ? 1 : 0;
  int cy = (corner == 2 || corner == 4 || corner == 5) ? 1 : 0;
  vec2 p = vec2(float(column + cx) / float(SKY_COLUMNS), float(row + cy) / float(SKY_ROWS)) * 2.0 - 1.0;
  vec4 far = uInvViewProjRotation * vec4(p, 1.0, 1.0);
  float e = normalize(far.xyz / far.w).y;
  // The horizon is the fog's colour, so the water melts into it; above it the tint takes over quickly and
  // leans toward the camera's background colour high up. Below it, past the water's end, is fog.
  vColor = mix(mix(uHorizon, uTint, smoothstep(0.0, 0.22, e)), uZenith, smoothstep(0.22, 0.9, e));
  gl_Position = vec4(p, 1.0, 1.0);
}
