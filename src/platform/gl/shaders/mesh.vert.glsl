// Every MeshRenderer and particle: one instance each, its model matrix and colour.
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 aModel;
layout(location = 6) in vec4 aColor;
uniform mat4 uViewProjection;
out vec3 vNormal;
out vec3 vWorld;
out vec4 vColor;
out vec2 vPattern;
void main() {
  vec3 scale = vec3(length(aModel[0].xyz), length(aModel[1].xyz), length(aModel[2].xyz));
  vec4 world = aModel * vec4(aPosition, 1.0);
  // The inverse transpose of a rotation-and-scale matrix is R * S^-1: n / s^2 through the model.
  vNormal = mat3(aModel) * (aNormal / max(scale * scale, vec3(1e-8)));
  vWorld = world.xyz;
  vColor = aColor;
  // Pattern coordinates: the surface's own position in world-sized units, on the plane the
  // face lies in (top and bottom: x and z; sides: x or z, and y).
  vec3 p = aPosition * scale;
  vec3 n = abs(aNormal);
  vPattern = n.y > 0.5 ? p.xz : (n.x > 0.5 ? p.zy : p.xy);
  gl_Position = uViewProjection * world;
}
