/*
 * Decodes an image file into four bytes a pixel, whatever channels it holds; a failure sets the
 * error and leaves the image untouched.
 */
#include "engine/render/Png.h"

#include <stb_image.h>

namespace td {

bool LoadPng(const std::string& path, PixelImage& image, std::string& error) {
  int w = 0, h = 0, channels = 0;
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
  if (!data) {
    error = path + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "cannot read the image");
    return false;
  }
  image.width = w;
  image.height = h;
  // Widened before multiplying, so the byte count is not computed in int.
  image.rgba.assign(data, data + static_cast<size_t>(w) * h * 4);
  stbi_image_free(data);
  return true;
}

}  // namespace td
