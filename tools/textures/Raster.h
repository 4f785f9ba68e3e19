// Float rasters for the texture generator and the two encodings every material set shares: the
// height field turned into a tangent-space normal map, and float channels quantised to bytes.
// Rasters are stored top row first, like the files; "up" in an image is +V once the engine has
// flipped it bottom-up, which is what the normal map's green channel measures.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace tools::tex {

struct Colour {
    float r = 0, g = 0, b = 0;
};

inline Colour rgb(float r, float g, float b) { return Colour{r, g, b}; }
inline Colour operator+(Colour a, Colour b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline Colour operator-(Colour a, Colour b) { return {a.r - b.r, a.g - b.g, a.b - b.b}; }
inline Colour operator*(Colour a, float s) { return {a.r * s, a.g * s, a.b * s}; }
inline Colour operator*(Colour a, Colour b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }
inline Colour mix(Colour a, Colour b, float t) { return a + (b - a) * t; }
inline float mix(float a, float b, float t) { return a + (b - a) * t; }
inline float clamp01(float x) { return std::min(1.0f, std::max(0.0f, x)); }
inline float smoothstep(float e0, float e1, float x)
{
    const float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3.0f - 2.0f * t);
}
inline float luminance(Colour c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

// A width × height raster of `channels` floats per pixel, nominally in [0, 1].
struct Raster {
    int width = 0, height = 0, channels = 0;
    std::vector<float> data;

    Raster() = default;
    Raster(int w, int h, int c) : width(w), height(h), channels(c), data(size_t(w) * h * c, 0.0f) {}
    float* at(int x, int y) { return &data[(size_t(y) * width + x) * channels]; }
    const float* at(int x, int y) const { return &data[(size_t(y) * width + x) * channels]; }
    // Wrapping read: every material tiles, so filters reach across the edges.
    float wrapped(int x, int y, int c = 0) const
    {
        x = ((x % width) + width) % width;
        y = ((y % height) + height) % height;
        return at(x, y)[c];
    }
    void setColour(int x, int y, Colour c)
    {
        float* p = at(x, y);
        p[0] = c.r, p[1] = c.g, p[2] = c.b;
    }
    Colour colour(int x, int y) const
    {
        const float* p = at(x, y);
        return channels >= 3 ? Colour{p[0], p[1], p[2]} : Colour{p[0], p[0], p[0]};
    }
};

// Rounded and clamped to bytes, top row first (the writers' order).
inline std::vector<uint8_t> toBytes(const Raster& raster)
{
    std::vector<uint8_t> bytes(raster.data.size());
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(std::lround(clamp01(raster.data[i]) * 255.0f));
    return bytes;
}

// Tangent-space normal map of a tiling height field (one channel, 0 low to 1 high). depth is
// how many texels the full height range spans: it sets how steep the slopes read. Sobel over
// wrapped neighbours, so the map tiles like the field. Green is +V: rows run downwards in the
// raster, so a height rising towards the top of the image (+V) faces the slope -V: green
// below one half. Flipping that sign is the classic trap (lighting from below on every bump).
inline Raster normalMap(const Raster& heightField, float depth)
{
    Raster normals(heightField.width, heightField.height, 3);
    for (int y = 0; y < heightField.height; ++y)
        for (int x = 0; x < heightField.width; ++x) {
            auto h = [&](int dx, int dy) { return heightField.wrapped(x + dx, y + dy); };
            const float dhdx = ((h(1, -1) + 2 * h(1, 0) + h(1, 1)) -
                                (h(-1, -1) + 2 * h(-1, 0) + h(-1, 1))) / 8.0f;
            const float dhdyDown = ((h(-1, 1) + 2 * h(0, 1) + h(1, 1)) -
                                    (h(-1, -1) + 2 * h(0, -1) + h(1, -1))) / 8.0f;
            float nx = -dhdx * depth, ny = dhdyDown * depth, nz = 1.0f;
            const float inv = 1.0f / std::sqrt(nx * nx + ny * ny + nz * nz);
            nx *= inv, ny *= inv, nz *= inv;
            float* p = normals.at(x, y);
            p[0] = nx * 0.5f + 0.5f, p[1] = ny * 0.5f + 0.5f, p[2] = nz * 0.5f + 0.5f;
        }
    return normals;
}

} // namespace tools::tex
