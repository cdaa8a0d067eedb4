// Casters into the light's depth map: positions only.
layout(location = 0) in vec3 aBase;
layout(location = 1) in vec3 aRound;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 11) in vec4 iParams;
uniform mat4 uLightViewProj;
void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  gl_Position = uLightViewProj * model * vec4(aBase + aRound * iParams.xyz, 1.0);
}
