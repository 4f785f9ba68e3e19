// Building blocks the material sets share: coursed block layouts (stone walls, setts, bricks,
// planks), wood grain and the loop that fills a set's colour, specular and height rasters.
// All coordinates are unit-tile coordinates (u right, v down the image), so every layout tiles.
#pragma once

#include "Noise.h"
#include "Raster.h"

#include <functional>
#include <vector>

namespace tools::tex {

// One texel of a material: colour, specular intensity, height (0 deep to 1 proud).
struct Texel {
    Colour colour;
    float specular = 0;
    float height = 0;
};

struct MaterialRasters {
    Raster diffuse, specular, height;
};

// Runs texel(u, v) for every pixel of a size × size tile.
MaterialRasters fillMaterial(int size, const std::function<Texel(float u, float v)>& texel);

// Courses of blocks in running bond: course heights and block widths drawn from the given
// ranges and scaled to fill the tile exactly, each course starting at its own offset.
struct BlockHit {
    uint32_t id = 0;   // stable per block
    int course = 0;
    float edge = 0;    // distance to the nearest block edge, in tile units, corners rounded
    float s = 0, t = 0; // position inside the block, 0 to 1 (left to right, top to bottom)
    float width = 0, height = 0; // block size in tile units
};

class CourseLayout {
public:
    CourseLayout(int courses, float minHeight, float maxHeight, float minWidth, float maxWidth,
                 uint32_t seed);
    // corner: radius of the rounded corners in tile units. warp (tile units) bends the joints
    // with noise of warpFrequency cells a tile, so hand-laid stones never line up exactly.
    BlockHit find(float u, float v, float corner, float warp = 0.0f, int warpFrequency = 8) const;

private:
    struct Course {
        float y0, y1, offset;
        std::vector<float> edges; // block starts from 0 to 1, then 1
    };
    std::vector<Course> courses;
    uint32_t seed;
};

// Wood grain intensity in [0, 1] (1 = dark late-wood line) along a member: along runs with the
// fibres, across over the member, both in tile units. alongPeriod: along-frequency multiple
// that keeps the grain tiling when the member spans the tile (0 for members that never wrap).
float woodGrain(float along, float across, int alongPeriod, uint32_t seed);

// Lime render: washes of warm white, ochre and grey, trowel sweeps, grit and speckled dirt.
// Shared by the plaster wall, the timber-frame infill and the window surrounds, so all three
// read as the same material on one facade.
Texel limeRender(float u, float v, uint32_t seed);

// A soft random stain field in [0, 1] for dirt, soot and damp patches.
inline float stain(float u, float v, int freq, uint32_t seed)
{
    return clamp01(0.5f + 0.7f * fbm(u, v, freq, 4, seed));
}

} // namespace tools::tex
