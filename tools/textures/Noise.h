// Deterministic, tiling noise for the texture generator: integer hashes, gradient noise and fBm
// with whole-number periods, and cellular (Voronoi) distances on a wrapped jittered grid.
// Everything is a pure function of its arguments and a seed, never of a global generator, so the
// order in which textures are made cannot change their bytes.
#pragma once

#include <cmath>
#include <cstdint>

namespace tools::tex {

inline uint32_t mixBits(uint32_t h)
{
    h ^= h >> 16;
    h *= 0x7feb352dU;
    h ^= h >> 15;
    h *= 0x846ca68bU;
    h ^= h >> 16;
    return h;
}

inline uint32_t hash(uint32_t seed, int32_t x, int32_t y = 0, int32_t z = 0)
{
    uint32_t h = mixBits(seed * 0x9e3779b9U + 0x632be5abU);
    h = mixBits(h ^ uint32_t(x));
    h = mixBits(h ^ uint32_t(y) * 0x85ebca6bU);
    return mixBits(h ^ uint32_t(z) * 0xc2b2ae35U);
}

// Uniform in [0, 1).
inline float hashUnit(uint32_t seed, int32_t x, int32_t y = 0, int32_t z = 0)
{
    return float(hash(seed, x, y, z) >> 8) * (1.0f / 16777216.0f);
}

inline int wrapIndex(int i, int period) { return ((i % period) + period) % period; }

// Gradient noise in about [-1, 1], periodic with periodX × periodY lattice cells.
inline float gradientNoise(float x, float y, int periodX, int periodY, uint32_t seed)
{
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = int(fx), iy = int(fy);
    const float tx = x - fx, ty = y - fy;
    auto corner = [&](int cx, int cy, float dx, float dy) {
        const uint32_t h = hash(seed, wrapIndex(ix + cx, periodX), wrapIndex(iy + cy, periodY));
        // Eight directions: cheap, isotropic enough once octaves are summed.
        static const float gx[8] = {1, -1, 0, 0, 0.7071f, -0.7071f, 0.7071f, -0.7071f};
        static const float gy[8] = {0, 0, 1, -1, 0.7071f, 0.7071f, -0.7071f, -0.7071f};
        return gx[h & 7] * dx + gy[h & 7] * dy;
    };
    const float sx = tx * tx * tx * (tx * (tx * 6 - 15) + 10);
    const float sy = ty * ty * ty * (ty * (ty * 6 - 15) + 10);
    const float a = corner(0, 0, tx, ty), b = corner(1, 0, tx - 1, ty);
    const float c = corner(0, 1, tx, ty - 1), d = corner(1, 1, tx - 1, ty - 1);
    const float top = a + (b - a) * sx, bottom = c + (d - c) * sx;
    return (top + (bottom - top) * sy) * 1.4142f;
}

// Fractal sum over a unit tile: (u, v) in [0, 1) tile coordinates, base frequencies in cells
// per tile (whole numbers, so every octave tiles). Result in about [-1, 1].
inline float fbm(float u, float v, int freqX, int freqY, int octaves, uint32_t seed,
                 float gain = 0.5f)
{
    float sum = 0, amplitude = 1, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        const int fx = freqX << i, fy = freqY << i;
        sum += amplitude * gradientNoise(u * float(fx), v * float(fy), fx, fy, seed + 977U * i);
        norm += amplitude;
        amplitude *= gain;
    }
    return sum / norm;
}

inline float fbm(float u, float v, int freq, int octaves, uint32_t seed, float gain = 0.5f)
{
    return fbm(u, v, freq, freq, octaves, seed, gain);
}

struct Cell {
    float f1 = 1e9f;   // distance to the nearest feature point, in cell widths
    float f2 = 1e9f;   // distance to the second nearest
    uint32_t id = 0;   // hash of the nearest cell, stable across the wrap
    float dx = 0, dy = 0; // offset from the nearest feature point to the sample, in cell widths
};

// Worley cells on a cellsX × cellsY grid over the unit tile, jitter in [0, 1].
inline Cell cellular(float u, float v, int cellsX, int cellsY, float jitter, uint32_t seed)
{
    const float x = u * float(cellsX), y = v * float(cellsY);
    const int ix = int(std::floor(x)), iy = int(std::floor(y));
    Cell cell;
    for (int oy = -1; oy <= 1; ++oy)
        for (int ox = -1; ox <= 1; ++ox) {
            const int cx = wrapIndex(ix + ox, cellsX), cy = wrapIndex(iy + oy, cellsY);
            const float px = float(ix + ox) + 0.5f + (hashUnit(seed, cx, cy, 1) - 0.5f) * jitter;
            const float py = float(iy + oy) + 0.5f + (hashUnit(seed, cx, cy, 2) - 0.5f) * jitter;
            const float dx = x - px, dy = y - py;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d < cell.f1) {
                cell.f2 = cell.f1;
                cell.f1 = d;
                cell.id = hash(seed, cx, cy, 3);
                cell.dx = dx, cell.dy = dy;
            } else if (d < cell.f2) {
                cell.f2 = d;
            }
        }
    return cell;
}

} // namespace tools::tex
