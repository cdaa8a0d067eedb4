// A UI quad: the shape's own pixel coordinates and its parameters pass through unchanged.
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aLocal;
layout(location = 2) in vec2 aHalf;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aParams;
uniform vec2 uViewport;
out vec2 vLocal;
flat out vec2 vHalf;
flat out vec4 vColor;
flat out vec4 vParams;
void main() {
  vLocal = aLocal;
  vHalf = aHalf;
  vColor = aColor;
  vParams = aParams;
  gl_Position = vec4(aPosition / uViewport * 2.0 - 1.0, 0.0, 1.0);
}
