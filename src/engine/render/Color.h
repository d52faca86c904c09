#pragma once
// Colours of materials, labels and canvas shapes: linear 0..1 channels, straight alpha.

namespace td {

struct Color {
  float r = 0, g = 0, b = 0, a = 1;

  friend bool operator==(Color x, Color y) = default;
  // Each channel times `factor` (alpha kept): the darker edge of a button, a shaded side.
  Color scaled(float factor) const { return {r * factor, g * factor, b * factor, a}; }
  Color withAlpha(float alpha) const { return {r, g, b, alpha}; }
  static Color Lerp(Color x, Color y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
  }
  // 0xRRGGBB, as designers write colours.
  static constexpr Color Hex(unsigned rgb, float alpha = 1) {
    return {static_cast<float>((rgb >> 16) & 0xff) / 255.0f, static_cast<float>((rgb >> 8) & 0xff) / 255.0f, static_cast<float>(rgb & 0xff) / 255.0f, alpha};
  }
};

}  // namespace td
