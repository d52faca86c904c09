// 3D labels: glyph quads around the label's centre, turned to face the camera.
layout(location = 0) in vec3 aCenter;
layout(location = 1) in vec2 aCorner;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in float aOnTop;
uniform mat4 uViewProjection;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  vec4 clip = uViewProjection * vec4(aCenter + uCameraRight * aCorner.x + uCameraUp * aCorner.y, 1.0);
  if (aOnTop > 0.5) clip.z = -clip.w;
  gl_Position = clip;
}
