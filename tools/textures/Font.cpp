// Font: the glyph table and text rasterisation. Glyph rows are strings, '#' for a lit cell,
// rows separated by '|'; seven rows reach the baseline, two more hold descenders. Characters
// outside the table draw as blanks, so a typo shows as a gap rather than a crash.
#include "Font.h"

#include "Noise.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace tools::tex {

namespace {

// Each glyph is five cells wide and advances six, leaving one blank column between neighbours;
// nine rows are seven above the baseline plus two for descenders.
constexpr int glyphWidth = 5, glyphRows = 9, advance = 6;

const std::map<char, const char*>& glyphs()
{
    // The function-local static is built once, on the first call, and then shared by every lookup.
    static const std::map<char, const char*> table = {
        {'A', " ### |#   #|#   #|#####|#   #|#   #|#   #"},
        {'B', "#### |#   #|#   #|#### |#   #|#   #|#### "},
        {'C', " ### |#   #|#    |#    |#    |#   #| ### "},
        {'D', "#### |#   #|#   #|#   #|#   #|#   #|#### "},
        {'E', "#####|#    |#    |#### |#    |#    |#####"},
        {'F', "#####|#    |#    |#### |#    |#    |#    "},
        {'G', " ### |#   #|#    |# ###|#   #|#   #| ####"},
        {'H', "#   #|#   #|#   #|#####|#   #|#   #|#   #"},
        {'I', " ### |  #  |  #  |  #  |  #  |  #  | ### "},
        {'J', "  ###|   # |   # |   # |   # |#  # | ##  "},
        {'K', "#   #|#  # |# #  |##   |# #  |#  # |#   #"},
        {'L', "#    |#    |#    |#    |#    |#    |#####"},
        {'M', "#   #|## ##|# # #|# # #|#   #|#   #|#   #"},
        {'N', "#   #|#   #|##  #|# # #|#  ##|#   #|#   #"},
        {'O', " ### |#   #|#   #|#   #|#   #|#   #| ### "},
        {'P', "#### |#   #|#   #|#### |#    |#    |#    "},
        {'Q', " ### |#   #|#   #|#   #|# # #|#  # | ## #"},
        {'R', "#### |#   #|#   #|#### |# #  |#  # |#   #"},
        {'S', " ####|#    |#    | ### |    #|    #|#### "},
        {'T', "#####|  #  |  #  |  #  |  #  |  #  |  #  "},
        {'U', "#   #|#   #|#   #|#   #|#   #|#   #| ### "},
        {'V', "#   #|#   #|#   #|#   #|#   #| # # |  #  "},
        {'W', "#   #|#   #|#   #|# # #|# # #|# # #| # # "},
        {'X', "#   #|#   #| # # |  #  | # # |#   #|#   #"},
        {'Y', "#   #|#   #| # # |  #  |  #  |  #  |  #  "},
        {'Z', "#####|    #|   # |  #  | #   |#    |#####"},
        {'a', "     |     | ### |    #| ####|#   #| ####"},
        {'b', "#    |#    |#### |#   #|#   #|#   #|#### "},
        {'c', "     |     | ####|#    |#    |#    | ####"},
        {'d', "    #|    #| ####|#   #|#   #|#   #| ####"},
        {'e', "     |     | ### |#   #|#####|#    | ####"},
        {'f', "  ## | #   | #   |#### | #   | #   | #   "},
        {'g', "     |     | ####|#   #|#   #|#   #| ####|    #| ### "},
        {'h', "#    |#    |#### |#   #|#   #|#   #|#   #"},
        {'i', "  #  |     | ##  |  #  |  #  |  #  | ### "},
        {'j', "   # |     |  ## |   # |   # |   # |   # |#  # | ##  "},
        {'k', "#    |#    |#  # |# #  |##   |# #  |#  # "},
        {'l', " ##  |  #  |  #  |  #  |  #  |  #  | ### "},
        {'m', "     |     |## # |# # #|# # #|# # #|#   #"},
        {'n', "     |     |#### |#   #|#   #|#   #|#   #"},
        {'o', "     |     | ### |#   #|#   #|#   #| ### "},
        {'p', "     |     |#### |#   #|#   #|#   #|#### |#    |#    "},
        {'q', "     |     | ####|#   #|#   #|#   #| ####|    #|    #"},
        {'r', "     |     |# ## |##   |#    |#    |#    "},
        {'s', "     |     | ####|#    | ### |    #|#### "},
        {'t', " #   | #   |#### | #   | #   | #  #|  ## "},
        {'u', "     |     |#   #|#   #|#   #|#   #| ####"},
        {'v', "     |     |#   #|#   #|#   #| # # |  #  "},
        {'w', "     |     |#   #|#   #|# # #|# # #| # # "},
        {'x', "     |     |#   #| # # |  #  | # # |#   #"},
        {'y', "     |     |#   #|#   #|#   #|#   #| ####|    #| ### "},
        {'z', "     |     |#####|   # |  #  | #   |#####"},
        {'0', " ### |#   #|#  ##|# # #|##  #|#   #| ### "},
        {'1', "  #  | ##  |  #  |  #  |  #  |  #  | ### "},
        {'2', " ### |#   #|    #|   # |  #  | #   |#####"},
        {'3', "#####|   # |  #  |   # |    #|#   #| ### "},
        {'4', "   # |  ## | # # |#  # |#####|   # |   # "},
        {'5', "#####|#    |#### |    #|    #|#   #| ### "},
        {'6', "  ## | #   |#    |#### |#   #|#   #| ### "},
        {'7', "#####|    #|   # |  #  | #   | #   | #   "},
        {'8', " ### |#   #|#   #| ### |#   #|#   #| ### "},
        {'9', " ### |#   #|#   #| ####|    #|   # | ##  "},
        {':', "     |     |  #  |     |     |  #  |     "},
        {'/', "    #|    #|   # |  #  | #   |#    |#    "},
        {'.', "     |     |     |     |     |     |  #  "},
        {',', "     |     |     |     |     |  #  |  #  | #   "},
        {'!', "  #  |  #  |  #  |  #  |  #  |     |  #  "},
        {'\'', "  #  |  #  |     |     |     |     |     "},
        {'-', "     |     |     | ### |     |     |     "},
        {'+', "     |  #  |  #  |#####|  #  |  #  |     "},
        {'&', " ##  |#  # |# #  | #   |# # #|#  # | ## #"},
        {'(', "   # |  #  | #   | #   | #   |  #  |   # "},
        {')', " #   |  #  |   # |   # |   # |  #  | #   "},
        {'?', " ### |#   #|    #|   # |  #  |     |  #  "},
        {'_', "     |     |     |     |     |     |#####"},
    };
    return table;
}

// Reports whether cell (column, row) of character c is lit, by walking the row strings of its
// glyph.
bool lit(char c, int column, int row)
{
    const auto found = glyphs().find(c);
    // Unknown characters and columns outside 0 to 4 read as unlit, which is how characters missing
    // from the table come out as blanks.
    if (found == glyphs().end() || column < 0 || column >= glyphWidth)
        return false;
    const char* p = found->second;
    // Skips `row` separators to reach the start of the wanted row. If the glyph has fewer rows,
    // for example a seven-row 'A' asked for row 8, strchr finds no more '|' and p stays null.
    for (int r = 0; r < row && p; ++r) {
        p = std::strchr(p, '|');
        if (p)
            ++p;
    }
    // strcspn measures the current row up to the next '|' or the string's end. This keeps
    // p[column] inside that row, so a short row reads as unlit instead of reading into the next
    // one.
    return p && int(std::strcspn(p, "|")) > column && p[column] == '#';
}

} // namespace

float textWidth(const std::string& text, float scale)
{
    // The last glyph's trailing gap column is not counted. For example, "Hi" at scale 2 is (2 × 6
    // − 1) × 2 = 22 pixels, and empty text is 0.
    return text.empty() ? 0.0f : float(int(text.size()) * advance - 1) * scale;
}

Raster textMask(const std::string& text, float scale, int pad)
{
    // The text as a grid of font cells with one empty cell around it, so edges fade out.
    const int columns = int(text.size()) * advance + 1, rows = glyphRows + 2;
    // For n characters the grid has 6n + 1 columns. The last glyph ends at column 6n − 1, so
    // column 6n and column 0 are the empty border, as are rows 0 and 10.
    Raster cells(columns, rows, 1);
    for (size_t i = 0; i < text.size(); ++i)
        for (int r = 0; r < glyphRows; ++r)
            for (int c = 0; c < glyphWidth; ++c)
                if (lit(text[i], c, r))
                    cells.at(1 + int(i) * advance + c, 1 + r)[0] = 1.0f;
    // Rounded up so partial cells still get a pixel. For empty text this is 2 × pad, which can be
    // zero, hence the max(1, …) that follows.
    const int width = int(std::ceil(textWidth(text, scale))) + 2 * pad;
    const int height = int(std::ceil(float(glyphRows) * scale)) + 2 * pad;
    Raster mask(std::max(1, width), std::max(1, height), 1);
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x) {
            // Cell-centre coordinates of this pixel; cell (1, 1) is the first glyph cell.
            const float cx = (float(x - pad) + 0.5f) / scale + 1.0f - 0.5f;
            const float cy = (float(y - pad) + 0.5f) / scale + 1.0f - 0.5f;
            // ix and iy pick the upper-left of the four cells around the point, and fx and fy are
            // the weights toward the next cell. At scale 2 with pad 0, x = 0 gives cx = 0.75: a
            // quarter of border cell 0 and three quarters of cell 1.
            const int ix = int(std::floor(cx)), iy = int(std::floor(cy));
            const float fx = cx - float(ix), fy = cy - float(iy);
            auto cell = [&](int px, int py) {
                // Samples past the grid's edges count as empty, so pixels in the padding blend
                // toward zero.
                return px < 0 || py < 0 || px >= columns || py >= rows ? 0.0f : cells.at(px, py)[0];
            };
            const float top = mix(cell(ix, iy), cell(ix + 1, iy), fx);
            const float bottom = mix(cell(ix, iy + 1), cell(ix + 1, iy + 1), fx);
            // Bilinear blend of the four neighbouring cells. This is what turns square cells into
            // rounded strokes once thresholded.
            const float value = mix(top, bottom, fy);
            // The threshold below one half keeps diagonal strokes joined; the ramp width is one
            // output pixel, which antialiases the edge at every scale.
            const float ramp = 0.6f / scale;
            // At scale 4, for example, the ramp is 0.15, so coverage rises from 0 at a blended
            // value of 0.25 to 1 at 0.55.
            mask.at(x, y)[0] = smoothstep(0.4f - ramp, 0.4f + ramp, value);
        }
    return mask;
}

void blur(Raster& raster, int radius)
{
    // Radius zero or less leaves the raster untouched.
    if (radius <= 0)
        return;
    // The copy gives temp the same size and channel count. Each line's averages are written there
    // first so every window reads unmodified source values.
    Raster temp = raster;
    // Each pass blurs horizontally and then vertically. Repeating the pair three times is what
    // shapes the result toward a Gaussian.
    for (int pass = 0; pass < 3; ++pass)
        for (int axis = 0; axis < 2; ++axis) {
            const int length = axis == 0 ? raster.width : raster.height;
            const int lines = axis == 0 ? raster.height : raster.width;
            for (int line = 0; line < lines; ++line)
                for (int c = 0; c < raster.channels; ++c) {
                    auto at = [&](Raster& r, int i) -> float& {
                        // Indices outside the line clamp to its first or last element, so edge
                        // values are repeated rather than faded to zero.
                        const int k = std::min(length - 1, std::max(0, i));
                        return axis == 0 ? r.at(k, line)[c] : r.at(line, k)[c];
                    };
                    float sum = 0;
                    // Primes the running sum with the window centred on element 0. With radius 1
                    // that is elements −1, 0 and 1, where −1 clamps to 0.
                    for (int i = -radius; i <= radius; ++i)
                        sum += at(raster, i);
                    for (int i = 0; i < length; ++i) {
                        at(temp, i) = sum / float(2 * radius + 1);
                        // Slides the window one step: the element entering at i + radius + 1 is
                        // added and the one leaving at i − radius is removed. Each output
                        // therefore costs constant time whatever the radius.
                        sum += at(raster, i + radius + 1) - at(raster, i - radius);
                    }
                    for (int i = 0; i < length; ++i)
                        at(raster, i) = at(temp, i);
                }
        }
}

void drawText(Raster& target, const std::string& text, float cx, float cy, float scale,
              Colour colour, float opacity, float glow)
{
    // The padding grows with scale so the halo has room. For example, scale 5 gives a pad of 15
    // pixels and, below, a blur radius of 6.
    const int pad = glow > 0 ? int(scale * 3.0f) : 0;
    const Raster mask = textMask(text, scale, pad);
    // Copied even without glow; with glow 0 the halo term added later is zero.
    Raster halo = mask;
    if (glow > 0)
        blur(halo, int(scale * 1.2f));
    // Centre on the cap height (the first seven rows), not the descenders.
    const int x0 = int(std::lround(cx - float(mask.width) / 2.0f));
    // Seven cap rows span 7 × scale pixels, so 3.5 × scale is their middle. The pad is subtracted
    // because the mask's first glyph row starts pad pixels down.
    const int y0 = int(std::lround(cy - 3.5f * scale)) - pad;
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x) {
            const int tx = x0 + x, ty = y0 + y;
            // Parts of the text that fall outside the target are clipped pixel by pixel.
            if (tx < 0 || ty < 0 || tx >= target.width || ty >= target.height)
                continue;
            Colour c = target.colour(tx, ty);
            c = mix(c, colour, mask.at(x, y)[0] * opacity);
            // The glow is added rather than mixed, so it brightens the pixel on top of the painted
            // text.
            c = c + colour * (glow * halo.at(x, y)[0]);
            target.setColour(tx, ty, c);
        }
}

void stencilText(Raster& target, const std::string& text, float u, float v, float scale,
                 Colour colour, float opacity)
{
    // No pad: a stencil has no glow.
    const Raster mask = textMask(text, scale);
    // u and v are fractions of the target's size, turned into pixels before centring the mask the
    // same way drawText does.
    const int x0 = int(std::lround(u * float(target.width) - float(mask.width) / 2.0f));
    const int y0 = int(std::lround(v * float(target.height) - 3.5f * scale));
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x) {
            const int tx = x0 + x, ty = y0 + y;
            if (tx < 0 || ty < 0 || tx >= target.width || ty >= target.height)
                continue;
            // Wear is sampled at the target pixel's tile position, not the mask's. The worn
            // patches therefore stay fixed on the material wherever the text is placed.
            const float su = float(tx) / float(target.width), sv = float(ty) / float(target.height);
            const float wear = smoothstep(0.25f, 0.6f, 0.5f + 0.5f * fbm(su, sv, 24, 3, 77));
            // Full wear removes at most half the paint, so worn patches fade rather than vanish.
            const float paint = mask.at(x, y)[0] * opacity * (1.0f - 0.5f * wear);
            target.setColour(tx, ty, mix(target.colour(tx, ty), colour, paint));
        }
}

} // namespace tools::tex
