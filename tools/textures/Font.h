// A small bitmap font defined in code (5 × 7 cells with two descender rows) and the text
// rendering the pictures use: glyph cells are sampled bilinearly and thresholded, which rounds
// the pixel shapes into smooth strokes at any scale.
#pragma once

#include "Raster.h"

#include <string>

namespace tools::tex {

// Coverage (one channel, 0 to 1) of one line of text, scale pixels per font cell, with a margin
// of `pad` pixels on every side (room for a glow).
Raster textMask(const std::string& text, float scale, int pad = 0);

// Width in pixels of a line at that scale, without padding.
float textWidth(const std::string& text, float scale);

// Paints a line centred at (cx, cy) in pixels: colour mixed in by coverage × opacity, plus an
// additive glow (a blurred copy, glow × colour) when glow > 0.
void drawText(Raster& target, const std::string& text, float cx, float cy, float scale,
              Colour colour, float opacity = 1.0f, float glow = 0.0f);

// A painted stencil mark on a material, centred at (u, v) in tile units; the paint wears off
// in patches.
void stencilText(Raster& target, const std::string& text, float u, float v, float scale,
                 Colour colour, float opacity);

// Three box passes of the given radius: close to a Gaussian; edges clamp.
void blur(Raster& raster, int radius);

} // namespace tools::tex
