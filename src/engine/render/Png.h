#pragma once
// Reading a PNG back into pixels: screenshot checks and tools. (Writing is the window's.)

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/Color.h"

namespace td {

struct PixelImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // rows top-down

  // The pixel at (x, y), y down from the top; channels 0..1.
  Color at(int x, int y) const {
    size_t i = (static_cast<size_t>(y) * width + x) * 4;
    return {rgba[i] / 255.0f, rgba[i + 1] / 255.0f, rgba[i + 2] / 255.0f, rgba[i + 3] / 255.0f};
  }
};

bool LoadPng(const std::string& path, PixelImage& image, std::string& error);

}  // namespace td
