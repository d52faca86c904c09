// No discard: outside the disc the alpha is zero and the blend leaves the ground as it was,
// while a discard would cost the early depth test on every fragment.
in vec2 vLocal;
in float vAlpha;
out vec4 fragColor;
void main() {
  float r = length(vLocal);
  float a = (1.0 - smoothstep(0.35, 1.0, r)) * vAlpha;
  fragColor = vec4(0.05, 0.08, 0.18, a);
}
