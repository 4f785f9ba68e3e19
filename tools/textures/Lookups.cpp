// Flat fills, the light sprite, the noise and lookup tables, the projection cube map and the
// grading ramp. The layouts here are what the shaders sample, so each says which axis is which;
// "from the bottom" means as the engine stores the image (the file's last row is v = 0).
#include "Textures.h"

#include "Noise.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tools::tex {

namespace {

Raster flat(Colour c)
{
    Raster raster(8, 8, 3);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            raster.setColour(x, y, c);
    return raster;
}

// Piecewise smooth interpolation through colour stops at positions 0 to 1.
struct Stop {
    float at;
    Colour colour;
};

Colour ramp(const Stop* stops, size_t count, float t)
{
    if (t <= stops[0].at)
        return stops[0].colour;
    for (size_t i = 1; i < count; ++i)
        if (t <= stops[i].at) {
            const float k = (t - stops[i - 1].at) / (stops[i].at - stops[i - 1].at);
            return mix(stops[i - 1].colour, stops[i].colour, k * k * (3 - 2 * k));
        }
    return stops[count - 1].colour;
}

} // namespace

// The flat textures are 8 × 8 rather than 1 × 1: a one-row image would load as a 1D texture.
void flats(Output& out)
{
    out.png("textures/default-dot3.png", flat(rgb(128 / 255.0f, 128 / 255.0f, 1.0f)));
    out.png("textures/black.png", flat(rgb(0, 0, 0)));
    out.png("textures/white.png", flat(rgb(1, 1, 1)));
    out.png("textures/gray.png", flat(rgb(128 / 255.0f, 128 / 255.0f, 128 / 255.0f)));
}

// A soft round sprite: a bright core in a wide halo, exactly zero at and beyond the rim so the
// quad's corners never show. Grey: it samples as (r, r, r, 1).
void pointlight(Output& out)
{
    const int size = 128;
    Raster sprite(size, size, 1);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = (float(x) + 0.5f) / (size / 2.0f) - 1.0f;
            const float dy = (float(y) + 0.5f) / (size / 2.0f) - 1.0f;
            const float r2 = dx * dx + dy * dy;
            const float halo = std::pow(std::max(0.0f, 1.0f - r2), 2.0f);
            const float core = std::exp(-r2 * 14.0f);
            sprite.at(x, y)[0] = halo * (0.45f + 0.55f * core);
        }
    out.png("textures/pointlight.png", sprite);
}

// 256 × 256 RGBA, tiling: red and green are smooth independent fields centred on 0.5 (a 2D
// distortion vector), blue fine grain (film noise), alpha a slower cloudy field.
void noise(Output& out)
{
    const int size = 256;
    Raster raster(size, size, 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float u = (float(x) + 0.5f) / size, v = (float(y) + 0.5f) / size;
            float* p = raster.at(x, y);
            p[0] = 0.5f + 0.5f * fbm(u, v, 4, 4, 31);
            p[1] = 0.5f + 0.5f * fbm(u, v, 4, 4, 32);
            p[2] = hashUnit(33, x, y);
            p[3] = 0.5f + 0.5f * fbm(u, v, 2, 5, 34);
        }
    out.png("textures/noise.png", raster);
}

// The grading cube, 16 levels a channel, unwrapped into a 256 × 16 strip: texel (16 b + r, g)
// counted from the bottom-left holds the graded colour of (r, g, b) / 15. The grade: shadows
// drawn towards blue-violet, highlights towards amber, a little more saturation and contrast.
void colorMap(Output& out)
{
    Raster lut(256, 16, 3);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 256; ++x) {
            const int g = 15 - y; // rows are stored bottom-up by the engine
            Colour c = rgb(float(x % 16) / 15.0f, float(g) / 15.0f, float(x / 16) / 15.0f);
            const float lum = luminance(c);
            c = c + rgb(-0.025f, -0.03f, 0.06f) * ((1 - lum) * (1 - lum));
            c = c + rgb(0.05f, 0.02f, -0.045f) * (lum * lum);
            const float l2 = luminance(c);
            c = rgb(l2, l2, l2) + (c - rgb(l2, l2, l2)) * 1.1f;
            auto curve = [](float v) {
                v = clamp01(v);
                return mix(v, v * v * (3 - 2 * v), 0.25f);
            };
            lut.setColour(x, y, rgb(curve(c.r), curve(c.g), curve(c.b)));
        }
    out.png("textures/color_map.png", lut);
}

// Spark colours over a particle's life, 256 × 16 RGBA: x is the age (0 birth, 1 death), each
// of the 16 rows one variant a particle can pick. White-hot at birth, magenta, then a violet
// ember; alpha is the brightness, rising in the first percent and gone at the end.
void starsColorLut(Output& out)
{
    static const Stop magenta[] = {{0.0f, rgb(1.0f, 1.0f, 1.0f)}, {0.1f, rgb(1.0f, 0.78f, 0.95f)},
                                   {0.35f, rgb(1.0f, 0.3f, 0.85f)}, {0.7f, rgb(0.5f, 0.1f, 0.62f)},
                                   {1.0f, rgb(0.12f, 0.02f, 0.18f)}};
    Raster lut(256, 16, 4);
    for (int y = 0; y < 16; ++y) {
        const float variant = float(15 - y) / 15.0f;
        // Variants lean pink at one end of the table and blue-violet at the other.
        const Colour lean = mix(rgb(1.0f, 0.45f, 0.65f), rgb(0.75f, 0.45f, 1.0f), variant);
        for (int x = 0; x < 256; ++x) {
            const float age = float(x) / 255.0f;
            Colour c = ramp(magenta, 5, age);
            c = mix(c, c * lean, 0.5f * smoothstep(0.05f, 0.4f, age));
            float* p = lut.at(x, y);
            p[0] = c.r, p[1] = c.g, p[2] = c.b;
            p[3] = smoothstep(0.0f, 0.012f, age) * std::pow(1.0f - age, 1.4f);
        }
    }
    out.png("textures/stars_color_lut.png", lut);
}

// Decay curves, 256 × 16 grey: x is the age (0 to 1), rows from the bottom decay ever faster
// (rate 1.5 to 8). A short flash at birth, exactly zero at the last column.
void decayLut(Output& out)
{
    Raster lut(256, 16, 1);
    for (int y = 0; y < 16; ++y) {
        const float rate = 1.5f + 6.5f * float(15 - y) / 15.0f;
        for (int x = 0; x < 256; ++x) {
            const float age = float(x) / 255.0f;
            const float flash = 1.0f + 0.6f * std::exp(-age * 60.0f);
            lut.at(x, y)[0] = clamp01(smoothstep(0.0f, 0.01f, age) * flash / 1.6f *
                                      std::exp(-rate * age) * (1.0f - std::pow(age, 4.0f)));
        }
    }
    out.png("textures/decaylut.png", lut);
}

namespace {

// 3D Worley distances (F1, F2) on an unbounded lattice.
void worley3(float x, float y, float z, uint32_t seed, float& f1, float& f2, uint32_t& id)
{
    const int ix = int(std::floor(x)), iy = int(std::floor(y)), iz = int(std::floor(z));
    f1 = f2 = 1e9f;
    for (int oz = -1; oz <= 1; ++oz)
        for (int oy = -1; oy <= 1; ++oy)
            for (int ox = -1; ox <= 1; ++ox) {
                const int cx = ix + ox, cy = iy + oy, cz = iz + oz;
                const float px = float(cx) + hashUnit(seed, cx, cy, cz * 3 + 0);
                const float py = float(cy) + hashUnit(seed, cx, cy, cz * 3 + 1);
                const float pz = float(cz) + hashUnit(seed, cx, cy, cz * 3 + 2);
                const float d = std::sqrt((x - px) * (x - px) + (y - py) * (y - py) +
                                          (z - pz) * (z - pz));
                if (d < f1) {
                    f2 = f1, f1 = d, id = hash(seed, cx, cy, cz);
                } else if (d < f2) {
                    f2 = d;
                }
            }
}

} // namespace

// The projected light pattern: glowing cell membranes with brighter nuclei, a living "virus"
// pattern. It is a function of the direction with the cube's full symmetry (sorted absolute
// components), so every face holds the same image and the seams meet whichever face a file
// lands on: the face order of the cube-map files is not something the picture depends on.
void viruslight(Output& out)
{
    const int size = 256;
    Raster face(size, size, 3);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float s = (float(x) + 0.5f) / size * 2 - 1, t = (float(y) + 0.5f) / size * 2 - 1;
            std::array<float, 3> d = {1.0f, std::fabs(s), std::fabs(t)};
            const float len = std::sqrt(1 + s * s + t * t);
            for (float& c : d)
                c /= len;
            std::sort(d.begin(), d.end());
            const float scale = 7.0f;
            float f1, f2;
            uint32_t id;
            worley3(d[0] * scale + 0.37f, d[1] * scale + 0.71f, d[2] * scale, 9001, f1, f2, id);
            float g1, g2;
            uint32_t id2;
            worley3(d[0] * 19.0f, d[1] * 19.0f, d[2] * 19.0f + 0.5f, 9002, g1, g2, id2);
            const float wall = 1.0f - smoothstep(0.0f, 0.12f, f2 - f1);
            const float fine = 1.0f - smoothstep(0.0f, 0.1f, g2 - g1);
            const float nucleus = std::exp(-f1 * f1 * 22.0f) * (0.5f + 0.5f * hashUnit(id, 1));
            const float body = 0.12f + 0.1f * (1.0f - f1);
            const float light = clamp01(body + 0.8f * wall + 0.25f * fine * (1 - wall) + 0.7f * nucleus);
            // Near white with a faint bio-green cast; the light's own colour does the rest.
            face.setColour(x, y, rgb(0.86f, 1.0f, 0.9f) * light);
        }
    for (int i = 0; i < 6; ++i)
        out.png("textures/cubemaps/viruslight_c0" + std::to_string(i) + ".png", face);
}

// 256 RGB entries: deep blue-violet, through neutral grey at the middle, to warm amber-white.
// Luminance rises monotonically, so the ramp grades without inverting anything.
void hosGradient(Output& out)
{
    static const Stop stops[] = {{0.0f, rgb(8, 6, 26)},       {0.25f, rgb(48, 38, 92)},
                                 {0.5f, rgb(128, 124, 127)},  {0.75f, rgb(208, 170, 118)},
                                 {1.0f, rgb(255, 228, 172)}};
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 256; ++i) {
        const Colour c = ramp(stops, 5, float(i) / 255.0f);
        for (float channel : {c.r, c.g, c.b})
            bytes.push_back(uint8_t(std::lround(std::min(255.0f, std::max(0.0f, channel)))));
    }
    out.bytes("hos_gradient.grad", bytes);
}

} // namespace tools::tex
