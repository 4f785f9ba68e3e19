// Image writers for the content generators: 8-bit PNG (grey, grey+alpha, RGB, RGBA) through libpng
// and JPEG (grey or RGB) through libjpeg, the mirrors of the engine's PNGLoader and JPEGLoader.
// Rows are given top-down, as images are drawn; the engine's readers store them bottom-up.
// Output is byte-for-byte deterministic: no time chunk, fixed compression settings.
#pragma once

#include <cstdint>
#include <string>

namespace tools {

// pixels: width × height × channels bytes, tightly packed, top row first. channels 1 to 4.
// False (with a line on stderr) when the arguments are out of range or the file cannot be written.
bool writePNG(const std::string& path, int width, int height, int channels, const uint8_t* pixels);

// channels 1 (grey) or 3 (RGB); quality 1 to 100. JPEG has no alpha: 2 or 4 channels are refused.
bool writeJPEG(const std::string& path, int width, int height, int channels, const uint8_t* pixels,
               int quality = 92);

} // namespace tools
