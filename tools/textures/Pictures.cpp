// The painted pictures: the skyline ring, the loading picture, the credit screens and the end
// text. The skyline and the loading picture share one townscape (roofs, gables, chimneys,
// towers, a keep, a church) so the town on the horizon is the one from the title.
#include "Textures.h"

#include "Font.h"
#include "Noise.h"

#include <algorithm>
#include <cmath>

namespace tools::tex {

namespace {

// A silhouette layer: per column the height of the roofline above the horizon (pixels), and the
// lit windows, which only the near layer has.
struct Window {
    int x, y, w, h;
    float brightness;
};

struct Layer {
    std::vector<float> top;
    std::vector<Window> windows;
};

// Buildings placed along a wrapped strip of `width` columns; scale multiplies every size.
Layer townLayer(int width, float scale, uint32_t seed, bool withWindows)
{
    Layer layer;
    layer.top.assign(size_t(width), 0.0f);
    auto raise = [&](int x, float h) {
        float& top = layer.top[size_t(wrapIndex(x, width))];
        top = std::max(top, h);
    };
    auto box = [&](float x0, float w, float h) {
        for (int x = int(std::floor(x0)); x < int(std::ceil(x0 + w)); ++x)
            raise(x, h);
    };
    auto gable = [&](float x0, float w, float wall, float roof) {
        for (int x = int(std::floor(x0)); x < int(std::ceil(x0 + w)); ++x) {
            const float k = 1.0f - std::fabs((float(x) + 0.5f - x0) / w * 2.0f - 1.0f);
            raise(x, wall + roof * k);
        }
    };
    float cursor = 0;
    int index = 0;
    while (cursor < float(width)) {
        auto r = [&](int k) { return hashUnit(seed, index, k); };
        const float pick = r(0);
        float w;
        float wallTop = 0;
        if (pick < 0.7f) { // house with a steep gable, sometimes a chimney
            w = (26 + 34 * r(1)) * scale;
            const float wall = (34 + 30 * r(2)) * scale;
            gable(cursor, w, wall, w * (0.55f + 0.45f * r(3)));
            if (r(4) < 0.5f)
                box(cursor + w * (0.2f + 0.5f * r(5)), 5 * scale, wall + w * 0.55f);
            wallTop = wall;
        } else if (pick < 0.83f) { // tower with a spire
            w = (18 + 12 * r(1)) * scale;
            const float body = (110 + 60 * r(2)) * scale;
            box(cursor, w, body);
            gable(cursor - 2 * scale, w + 4 * scale, body, (40 + 50 * r(3)) * scale);
            box(cursor + w / 2 - 0.75f * scale, 1.5f * scale, body + (46 + 52 * r(3)) * scale);
            wallTop = body;
        } else if (pick < 0.93f) { // keep with crenellations
            w = (50 + 24 * r(1)) * scale;
            const float body = (85 + 35 * r(2)) * scale;
            box(cursor, w, body);
            for (float m = 0; m + 4 * scale <= w; m += 9 * scale)
                box(cursor + m, 5 * scale, body + 6 * scale);
            wallTop = body;
        } else { // church: a long nave and a steeple
            w = (70 + 30 * r(1)) * scale;
            const float wall = (46 + 12 * r(2)) * scale;
            gable(cursor, w, wall, 30 * scale);
            const float sx = cursor + w * 0.72f, sw = 20 * scale, body = (120 + 40 * r(3)) * scale;
            box(sx, sw, body);
            gable(sx - 3 * scale, sw + 6 * scale, body, 70 * scale);
            wallTop = wall;
        }
        if (withWindows)
            for (float wy = 10 * scale; wy + 8 * scale < wallTop; wy += 16 * scale)
                for (float wx = cursor + 6 * scale; wx + 6 * scale < cursor + w; wx += 12 * scale) {
                    const float lit = hashUnit(seed + 1, int(wx), int(wy));
                    if (lit < 0.22f)
                        layer.windows.push_back({int(wx), int(wy), std::max(2, int(4 * scale)),
                                                 std::max(2, int(6 * scale)), 0.5f + 2.2f * lit});
                }
        // Always less than the width: a one-column gap between roofs reads as a crack of sky.
        cursor += w * (0.65f + 0.3f * hashUnit(seed, index, 9));
        ++index;
    }
    return layer;
}

// The dusk sky at height fraction f (0 top, 1 horizon) and column angle a (0 to 1 around).
Colour duskSky(float f, float glow)
{
    const Colour zenith = rgb(0.025f, 0.025f, 0.09f), high = rgb(0.09f, 0.07f, 0.22f);
    const Colour low = rgb(0.30f, 0.15f, 0.34f), horizon = rgb(0.88f, 0.44f, 0.20f);
    Colour c = mix(zenith, high, smoothstep(0.0f, 0.45f, f));
    c = mix(c, low, smoothstep(0.4f, 0.85f, f));
    return mix(c, mix(low, horizon, glow), smoothstep(0.7f, 1.0f, f));
}

// Paints sky, stars, clouds and both silhouette layers into an RGB raster whose horizon lies at
// row horizonY; columns wrap when `wrap` is set (the skyline ring).
void paintTown(Raster& image, int horizonY, float scale, float glowCentre, bool wrap)
{
    const int width = image.width;
    const int ringWidth = wrap ? width : 2048;
    const Layer farLayer = townLayer(ringWidth, scale * 0.62f, 555, false);
    const Layer nearLayer = townLayer(ringWidth, scale, 777, true);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < width; ++x) {
            const float u = (float(x) + 0.5f) / float(width);
            const float f = std::min(1.0f, (float(y) + 0.5f) / float(horizonY));
            const float around = wrap ? 0.5f + 0.5f * std::cos(6.2831853f * (u - glowCentre))
                                      : std::exp(-std::pow((u - glowCentre) * 2.2f, 2.0f));
            const float glow = 0.35f + 0.65f * around * around;
            Colour c = duskSky(f, glow);
            // Thin stratus lit from below by the glow.
            const float cloud = smoothstep(0.15f, 0.6f, 0.5f + 0.5f * fbm(u, f * 0.5f, 5, 2, 5, 61)) *
                                smoothstep(0.35f, 0.6f, f) * (1.0f - smoothstep(0.8f, 0.95f, f));
            c = mix(c, mix(rgb(0.16f, 0.1f, 0.22f), rgb(0.7f, 0.36f, 0.25f), glow * f), 0.55f * cloud);
            // Stars, only where the sky is dark enough.
            const float starField = hashUnit(62, x, y);
            if (starField > 0.9965f && f < 0.6f) {
                const float twinkle = 0.4f + 0.6f * hashUnit(63, x, y);
                c = c + rgb(0.8f, 0.82f, 1.0f) * (twinkle * (1.0f - f / 0.6f) * (1.0f - cloud));
            }
            const float aboveHorizon = float(horizonY - y) - 0.5f;
            const int column = wrap ? x : x % ringWidth;
            const float farTop = farLayer.top[size_t(column)];
            const float nearTop = nearLayer.top[size_t(column)];
            const float farCover = clamp01(farTop + 12.0f * scale - aboveHorizon);
            // The far roofs are always darker than the sky behind them, lighter than the near.
            c = mix(c, mix(c, rgb(0.06f, 0.045f, 0.11f), 0.7f), farCover);
            const float nearCover = clamp01(nearTop - aboveHorizon);
            // Near roofs: nearly black, a faint warm rim where the glow grazes the edge.
            const float rim = nearCover * (1.0f - smoothstep(0.0f, 3.0f, nearTop - aboveHorizon));
            c = mix(c, rgb(0.025f, 0.02f, 0.045f), nearCover) + rgb(0.25f, 0.1f, 0.05f) * (rim * glow * 0.5f);
            image.setColour(x, y, c);
        }
    for (const Window& w : nearLayer.windows)
        for (int dy = 0; dy < w.h; ++dy)
            for (int dx = 0; dx < w.w; ++dx) {
                const int x = wrap ? wrapIndex(w.x + dx, width) : w.x + dx;
                const int y = horizonY - w.y - dy;
                if (x < 0 || x >= width || y < 0 || y >= image.height)
                    continue;
                const float edge = (dx == 0 || dx == w.w - 1) ? 0.7f : 1.0f;
                image.setColour(x, y, rgb(1.0f, 0.68f, 0.3f) * (0.55f * w.brightness * edge));
            }
}

// A pale moon of the given radius (pixels) at (cx, cy), with a haze around it.
void paintMoon(Raster& image, float cx, float cy, float radius)
{
    const float scale = radius / 28.0f;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const float dx = float(x) - cx, dy = float(y) - cy;
            const float d = std::sqrt(dx * dx + dy * dy);
            const float disc = 1.0f - smoothstep(radius - scale, radius + scale, d);
            const float haze = std::exp(-d / (60.0f * scale)) * 0.25f;
            const float mare =
                0.85f + 0.15f * fbm(float(x) / (64.0f * scale), float(y) / (64.0f * scale), 4, 3, 70);
            Colour c = image.colour(x, y);
            c = mix(c, rgb(0.95f, 0.9f, 0.8f) * mare, disc) + rgb(0.5f, 0.45f, 0.55f) * haze;
            image.setColour(x, y, c);
        }
}

} // namespace

// The backdrop ring, 2048 × 512, tiling around: sky from the zenith (top row) to a warm horizon
// glow that is strongest in one direction, roofs and towers on the lowest third, the ground
// below the horizon dark. +V is up the sky.
void skyline(Output& out)
{
    Raster image(2048, 512, 3);
    // The picture is looked up by direction round the camera (430 rows for 90 degrees), and the
    // ring stands 300 m out with its roofs 7 to 40 m high: at 0.4 the painted houses rise 3 to
    // 5 degrees and the towers about 12, the size a town that far off shows. At full size they
    // would tower over the near roofs like a wall of giants.
    paintTown(image, 430, 0.4f, 0.25f, true);
    out.png("textures/skyline.png", image);
}

// The loading picture, 1024 × 576: the town against the dusk with a low moon, the title above.
void loading(Output& out)
{
    Raster image(1024, 576, 3);
    paintTown(image, 500, 1.15f, 0.5f, false);
    paintMoon(image, 840.0f, 95.0f, 28.0f);
    drawText(image, "HALCYON", 512.0f, 190.0f, 14.0f, rgb(1.0f, 0.78f, 0.48f), 1.0f, 0.45f);
    drawText(image, "Orlem / Zarnith", 512.0f, 300.0f, 4.0f, rgb(0.85f, 0.8f, 0.95f), 0.9f, 0.2f);
    out.jpeg("loading/loading.jpg", image, 90);
}

// The setup dialog's picture, 288 × 160: the loading picture's town and moon, the title small.
void setupPicture(Output& out)
{
    Raster image(288, 160, 3);
    paintTown(image, 140, 0.45f, 0.5f, false);
    paintMoon(image, 236.0f, 30.0f, 9.0f);
    drawText(image, "HALCYON", 144.0f, 58.0f, 4.0f, rgb(1.0f, 0.78f, 0.48f), 1.0f, 0.45f);
    out.png("setup/picture.png", image);
}

// The intro's screens, 1024 × 512 in four 512 × 256 panels (top-left, top-right, bottom-left,
// bottom-right): the title, code, music, graphics. Amber phosphor text on a dark screen with
// scan lines and a vignette, so it reads as a display even before the glow pass.
void credits(Output& out)
{
    Raster image(1024, 512, 3);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 1024; ++x) {
            const float px = float(x % 512) / 512.0f - 0.5f, py = float(y % 256) / 256.0f - 0.5f;
            const float vignette = 1.0f - 1.6f * (px * px + py * py);
            const float scan = (y % 3 == 0) ? 0.7f : 1.0f;
            image.setColour(x, y, rgb(0.02f, 0.025f, 0.045f) * (vignette * scan * 1.6f));
        }
    const Colour amber = rgb(1.0f, 0.7f, 0.32f), dim = rgb(0.75f, 0.55f, 0.35f);
    drawText(image, "Halcyon", 256.0f, 110.0f, 10.0f, amber, 1.0f, 0.5f);
    drawText(image, "a demo by Orlem / Zarnith", 256.0f, 190.0f, 2.5f, dim, 1.0f, 0.3f);
    const struct {
        float cx, cy;
        const char* role;
        const char* name;
    } panels[] = {
        {768.0f, 128.0f, "code", "Orlem"},
        {256.0f, 384.0f, "music", "Zarnith"},
        {768.0f, 384.0f, "graphics", "Orlem & Zarnith"},
    };
    for (const auto& panel : panels) {
        drawText(image, panel.role, panel.cx, panel.cy - 45.0f, 4.0f, dim, 1.0f, 0.3f);
        const float scale = std::min(8.0f, 440.0f / textWidth(panel.name, 1.0f));
        drawText(image, panel.name, panel.cx, panel.cy + 25.0f, scale, amber, 1.0f, 0.5f);
    }
    out.png("textures/credits.png", image);
}

// The end text, 1024 × 576 (the screen's shape), made for multiplying the frame (the shader
// takes it as gamma 2.2 and lifts it by 2.5): a dark field, a little lighter in the middle so
// the square still glows faintly round the words, and the letters, with a soft halo, letting the
// town through them a little brighter than it was.
void endtext(Output& out)
{
    Raster image(1024, 576, 3);
    for (int y = 0; y < 576; ++y)
        for (int x = 0; x < 1024; ++x) {
            const float dx = (float(x) - 512.0f) / 512.0f, dy = (float(y) - 300.0f) / 288.0f;
            const float field = 0.08f + 0.1f * std::exp(-2.5f * (dx * dx + dy * dy));
            image.setColour(x, y, rgb(field, field * 0.95f, field * 1.1f));
        }
    const Colour warm = rgb(0.9f, 0.84f, 0.76f);
    drawText(image, "Halcyon", 512.0f, 200.0f, 12.0f, warm, 1.0f, 0.35f);
    drawText(image, "Orlem / Zarnith", 512.0f, 320.0f, 5.5f, warm * 0.9f, 1.0f, 0.25f);
    drawText(image, "thanks for watching", 512.0f, 420.0f, 3.5f, rgb(0.8f, 0.76f, 0.88f), 1.0f,
             0.2f);
    out.png("textures/endtext.png", image);
}

} // namespace tools::tex
