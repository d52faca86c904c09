// A soft disc on the ground, from a figure's instance record (FigureInstance in
// SceneBatches.h): its feet are the translation in the rows' last column, its radius and
// darkness the pose vector's z and w. Meshes with a blob shadow write a record of the same form.
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 aRow0;
layout(location = 4) in vec4 aRow1;
layout(location = 5) in vec4 aRow2;
layout(location = 7) in vec4 aPose;
uniform mat4 uViewProjection;
out vec2 vLocal;
out float vAlpha;
void main() {
  vLocal = aPosition.xz * 2.0;
  vAlpha = aPose.w;
  float across = aPose.z * 2.0;
  vec3 world = vec3(aRow0.w + aPosition.x * across, aRow1.w + 0.015, aRow2.w + aPosition.z * across);
  gl_Position = uViewProjection * vec4(world, 1.0);
}
