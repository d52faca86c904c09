// Meshes and figures: the material's pattern, the directional light over a sky-and-bounce
// ambient, and fog toward the horizon colour.
in vec3 vNormal;
in vec3 vWorld;
in vec4 vColor;
in vec2 vPattern;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform float uAmbient;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform vec2 uFog;
uniform int uPattern;
uniform vec2 uOffset;
uniform float uPatternScale;
uniform vec4 uSecond;
uniform int uUnlit;
out vec4 fragColor;
void main() {
  vec3 base = vColor.rgb;
  vec2 t = vPattern / uPatternScale + uOffset;
  vec3 second = uSecond.a > 0.0 ? uSecond.rgb : base * 0.86;
  if (uPattern == 1) {
    base = mix(base, second, step(0.5, fract(t.y)));
  } else if (uPattern == 2) {
    base = mix(base, second, mod(floor(t.x) + floor(t.y), 2.0));
  } else if (uPattern == 3) {
    float w = sin(t.x * 3.1 + t.y * 1.7) * 0.5 + sin(t.y * 4.3 - t.x * 1.3) * 0.5;
    base = mix(base, uSecond.a > 0.0 ? uSecond.rgb : vec3(1.0), smoothstep(0.55, 0.95, w) * 0.45);
  }
  vec3 n = normalize(vNormal);
  float diffuse = max(dot(n, -uLightDir), 0.0);
  // Sky light from above, bounce from below: sides stay readable in the shade.
  float hemi = 0.88 + 0.12 * n.y;
  vec3 lit = uUnlit == 1 ? base : base * (uAmbient * hemi + (1.0 - uAmbient) * diffuse * uLightColor);
  float d = distance(vWorld, uCameraPos);
  float fog = uFog.y > uFog.x ? clamp((d - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0) : 0.0;
  fragColor = vec4(mix(lit, uFogColor, fog), vColor.a);
}
