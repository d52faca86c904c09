in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
uniform vec2 uTexel;
out vec4 fragColor;
void main() {
  // The atlas holds coverage in its red channel (CanvasDraw.cpp).
  float a = texture(uAtlas, vUv).r;
  // An outline from the glyph's neighbourhood in the atlas (the glyphs are padded for it).
  float o = 0.0;
  for (int i = 0; i < 8; ++i) {
    float ang = float(i) * 0.7853982;
    o = max(o, texture(uAtlas, vUv + vec2(cos(ang), sin(ang)) * uTexel * 2.5).r);
  }
  vec3 outline = vColor.rgb * 0.18;
  float alpha = max(a, o * 0.85) * vColor.a;
  if (alpha <= 0.01) discard;
  fragColor = vec4(mix(outline, vColor.rgb, a), alpha);
}
