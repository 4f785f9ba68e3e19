// Small PNG and JPEG files made by the tests themselves with libpng and libjpeg, so every image
// the loader tests read is one whose pixels the test knows row by row.
#pragma once

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

struct PNGImage {
    int width = 1;
    int height = 1;
    int colourType = PNG_COLOR_TYPE_GRAY;
    int bitDepth = 8;
    std::vector<uint8_t> rows;           // file order (top row first), packed as libpng takes them
    std::vector<png_color> palette;
    std::vector<uint8_t> transparency;   // the tRNS chunk's bytes; none when empty
    bool interlaced = false;
};

std::vector<uint8_t> encodePNG(const PNGImage& image);

// components 1 (grey) or 3 (RGB); pixels top row first. Quality 100 keeps flat areas exact
// within a step or two. Progressive files come in several scans.
std::vector<uint8_t> encodeJPEG(int width, int height, int components,
                                const std::vector<uint8_t>& pixels, bool progressive = false);

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// Rows given top first, returned bottom first: what a decoder stores for them.
std::vector<uint8_t> flipRows(const std::vector<uint8_t>& pixels, size_t rowBytes);
