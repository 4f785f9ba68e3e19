// The stone, tile, plaster, concrete and detail sets. Each builds one height field and derives
// the colour and specular from the same structure (joints, blocks, stains), so the normal map,
// the gloss and the colour always agree about where an edge or a wet joint is.
#include "Materials.h"
#include "Textures.h"
#include "scene/TextureSets.h"

#include <algorithm>
#include <cmath>

namespace tools::tex {

MaterialRasters fillMaterial(int size, const std::function<Texel(float, float)>& texel)
{
    MaterialRasters m{Raster(size, size, 3), Raster(size, size, 1), Raster(size, size, 1)};
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const Texel t = texel((float(x) + 0.5f) / float(size), (float(y) + 0.5f) / float(size));
            m.diffuse.setColour(x, y, t.colour);
            m.specular.at(x, y)[0] = t.specular;
            m.height.at(x, y)[0] = t.height;
        }
    return m;
}

CourseLayout::CourseLayout(int count, float minHeight, float maxHeight, float minWidth,
                           float maxWidth, uint32_t seed)
    : seed(seed)
{
    std::vector<float> heights;
    float total = 0;
    for (int c = 0; c < count; ++c) {
        heights.push_back(mix(minHeight, maxHeight, hashUnit(seed, c, 0, 11)));
        total += heights.back();
    }
    float y = 0;
    for (int c = 0; c < count; ++c) {
        Course course;
        course.y0 = y;
        y += heights[size_t(c)] / total;
        course.y1 = c == count - 1 ? 1.0f : y;
        course.offset = hashUnit(seed, c, 0, 12);
        std::vector<float> widths;
        float sum = 0;
        for (int i = 0; sum + minWidth <= 1.0f || widths.empty(); ++i) {
            widths.push_back(mix(minWidth, maxWidth, hashUnit(seed, c, i, 13)));
            sum += widths.back();
        }
        float x = 0;
        for (float w : widths) {
            course.edges.push_back(x);
            x += w / sum;
        }
        course.edges.push_back(1.0f);
        courses.push_back(course);
    }
}

BlockHit CourseLayout::find(float u, float v, float corner, float warp, int warpFrequency) const
{
    if (warp > 0.0f) {
        const float du = warp * fbm(u, v, warpFrequency, 2, seed + 101);
        v += warp * fbm(u, v, warpFrequency, 2, seed + 102);
        u += du;
    }
    v -= std::floor(v);
    size_t c = 0;
    while (c + 1 < courses.size() && v >= courses[c].y1)
        ++c;
    const Course& course = courses[c];
    float x = u - course.offset;
    x -= std::floor(x);
    size_t i = 0;
    while (i + 2 < course.edges.size() && x >= course.edges[i + 1])
        ++i;
    BlockHit hit;
    hit.course = int(c);
    hit.id = hash(seed, int(c), int(i), 14);
    hit.width = course.edges[i + 1] - course.edges[i];
    hit.height = course.y1 - course.y0;
    const float left = x - course.edges[i], right = course.edges[i + 1] - x;
    const float top = v - course.y0, bottom = course.y1 - v;
    hit.s = left / hit.width;
    hit.t = top / hit.height;
    const float dx = std::min(left, right), dy = std::min(top, bottom);
    if (dx < corner && dy < corner) {
        const float ex = corner - dx, ey = corner - dy;
        hit.edge = corner - std::sqrt(ex * ex + ey * ey);
    } else {
        hit.edge = std::min(dx, dy);
    }
    return hit;
}

float woodGrain(float along, float across, int alongPeriod, uint32_t seed)
{
    // Members that span the tile repeat their grain every tile (the noise period is a multiple
    // of alongPeriod); the others never wrap, so their period only has to be out of reach.
    // Trap: the period must not scale the frequency, or short members turn to sandpaper.
    const float scale = alongPeriod > 0 ? float(alongPeriod) : 1.0f;
    auto period = [&](int k) { return alongPeriod > 0 ? k * alongPeriod : 4096; };
    // The rings wander slowly along the member and quickly across it: stretched noise warps a
    // ramp of parallel lines into flat-sawn figure.
    const float warp = 2.2f * gradientNoise(along * scale * 2.0f, across * 6.0f + 17.0f, period(2),
                                            4096, seed) +
                       0.5f * gradientNoise(along * scale * 9.0f, across * 40.0f + 5.0f, period(9),
                                            4096, seed + 1);
    const float ring = across * 70.0f + warp;
    const float phase = ring - std::floor(ring);
    const float lines = std::pow(1.0f - phase, 7.0f) + 0.35f * std::pow(phase, 14.0f);
    const float fibres = gradientNoise(along * scale * 24.0f, across * 260.0f + 9.0f, period(24),
                                       4096, seed + 2);
    return clamp01(0.75f * lines + 0.25f * (0.5f + 0.5f * fibres));
}

Texel limeRender(float u, float v, uint32_t seed)
{
    const float wash = stain(u, v, 2, seed + 1);
    const float grime = stain(u, v, 5, seed + 2);
    // Trowel sweeps: ridges where a warped field crosses zero, broad and shallow.
    const float sweepField = fbm(u + 0.05f * fbm(u, v, 3, 2, seed + 3), v, 5, 9, 3, seed + 4);
    const float sweep = 1.0f - smoothstep(0.0f, 0.12f, std::fabs(sweepField));
    const float lumps = fbm(u, v, 16, 3, seed + 5);
    const float grit = fbm(u, v, 128, 2, seed + 6);
    const float speck = gradientNoise(u * 200, v * 200, 200, 200, seed + 7);

    Colour colour = mix(rgb(0.84f, 0.78f, 0.65f), rgb(0.78f, 0.64f, 0.44f), smoothstep(0.3f, 0.8f, wash));
    colour = mix(colour, rgb(0.55f, 0.53f, 0.50f), 0.55f * smoothstep(0.45f, 0.9f, grime));
    colour = colour * (0.9f + 0.07f * lumps + 0.06f * grit + 0.05f * sweep);
    // Soot and grit specks, thinned out by a slow field so they gather in places.
    if (speck > 0.66f - 0.12f * grime)
        colour = colour * 0.78f;
    Texel texel;
    texel.colour = colour;
    texel.height = 0.55f + 0.08f * lumps + 0.05f * sweep + 0.03f * grit;
    texel.specular = 0.05f + 0.05f * (1.0f - smoothstep(0.2f, 0.8f, grime)) * (0.5f + 0.5f * lumps);
    return texel;
}

namespace {

// Stone colours, picked per block by its hash: granite greys for the setts (one reddish, one
// blue-grey), limestone and sandstone for the walls.
const Colour granite[] = {rgb(0.44f, 0.43f, 0.43f), rgb(0.51f, 0.48f, 0.45f), rgb(0.38f, 0.39f, 0.43f),
                          rgb(0.53f, 0.46f, 0.42f), rgb(0.46f, 0.45f, 0.41f), rgb(0.34f, 0.34f, 0.35f)};
const Colour limestone[] = {rgb(0.62f, 0.57f, 0.49f), rgb(0.55f, 0.52f, 0.47f), rgb(0.66f, 0.60f, 0.50f),
                            rgb(0.50f, 0.47f, 0.43f), rgb(0.58f, 0.50f, 0.40f), rgb(0.60f, 0.58f, 0.55f)};

} // namespace

// Paving setts in rows with wet sandy joints: granite greys, worn domed tops, puddles that
// darken the stone and make it glossy.
void gy008(Output& out)
{
    const uint32_t seed = 8008;
    const CourseLayout setts(9, 0.09f, 0.13f, 0.085f, 0.16f, seed);
    const MaterialRasters m = fillMaterial(512, [&](float u, float v) {
        const BlockHit hit = setts.find(u, v, 0.022f, 0.007f, 8);
        const float px = hit.edge * 512.0f;
        const float joint = 3.0f + 2.0f * (0.5f + 0.5f * fbm(u, v, 16, 2, seed + 3));
        const float stone = smoothstep(joint, joint + 2.5f, px);
        // The dome is a product of one profile per axis: a distance-to-edge ramp would fold
        // every top into a hipped roof with creases on the diagonals. Each sett also sits a
        // little tilted, worn by wheels on one side.
        const float ex = std::min(hit.s, 1.0f - hit.s) * hit.width * 512.0f;
        const float ey = std::min(hit.t, 1.0f - hit.t) * hit.height * 512.0f;
        const float dome = smoothstep(joint - 2.0f, joint + 30.0f, ex) * smoothstep(joint - 2.0f, joint + 30.0f, ey);
        const float tilt = 0.06f * ((hit.s - 0.5f) * (hashUnit(hit.id, 3) - 0.5f) +
                                    (hit.t - 0.5f) * (hashUnit(hit.id, 4) - 0.5f));
        const float grain = fbm(u, v, 64, 3, seed + 4);
        const float speck = gradientNoise(u * 256, v * 256, 256, 256, seed + 5);
        const float wet = smoothstep(0.52f, 0.66f, stain(u, v, 3, seed + 6));

        Colour sett = granite[hit.id % 6] * (0.86f + 0.22f * hashUnit(hit.id, 1));
        sett = sett * (0.9f + 0.18f * grain);
        if (speck > 0.55f)
            sett = sett * 0.62f; // dark mica
        else if (speck < -0.6f)
            sett = mix(sett, rgb(0.75f, 0.72f, 0.68f), 0.5f); // feldspar
        sett = mix(sett * 0.8f, sett * 1.08f, dome); // worn, cleaner tops; grime at the rims
        const float grit = 0.5f + 0.5f * gradientNoise(u * 180, v * 180, 180, 180, seed + 7);
        const Colour jointColour = mix(rgb(0.07f, 0.065f, 0.06f), rgb(0.22f, 0.19f, 0.15f), grit);
        Colour colour = mix(jointColour, sett, stone);
        colour = colour * (1.0f - 0.3f * wet);

        Texel texel;
        texel.colour = colour;
        texel.height = stone * (0.5f + 0.38f * dome + 0.04f * grain + tilt) + (1 - stone) * 0.12f * grit;
        const float stoneSpec = 0.16f + 0.2f * dome * (0.6f + 0.4f * grain) + 0.45f * wet;
        texel.specular = mix(0.72f + 0.15f * grit, stoneSpec, stone);
        return texel;
    });
    out.materialSet("gy008", m.diffuse, m.specular, m.height, 7.0f);
}

// Coursed limestone ashlar: blocks of several stones and sizes, chipped arrises, tooling marks,
// recessed lime mortar and soot creeping out of the joints.
void medieval19(Output& out)
{
    const uint32_t seed = 1919;
    const CourseLayout wall(6, 0.13f, 0.2f, 0.16f, 0.36f, seed);
    const MaterialRasters m = fillMaterial(512, [&](float u, float v) {
        const BlockHit hit = wall.find(u, v, 0.012f, 0.004f, 16);
        const float chip = 7.0f * std::max(0.0f, fbm(u, v, 24, 3, seed + 3) - 0.1f);
        const float px = hit.edge * 512.0f - chip;
        const float joint = 3.5f;
        const float stone = smoothstep(joint, joint + 1.5f, px);
        const float pillow = smoothstep(joint, joint + 16.0f, px);
        const float mottle = fbm(u, v, 12, 4, seed + 4);
        const float fine = fbm(u, v, 96, 2, seed + 5);
        const float speck = gradientNoise(u * 256, v * 256, 256, 256, seed + 9);
        const float angle = 0.6f + 1.2f * hashUnit(hit.id, 2);
        const float along = (u * std::cos(angle) + v * std::sin(angle)) * 512.0f / 3.2f;
        const float tooling = 0.5f + 0.5f * std::sin(along + 3.0f * fbm(u, v, 32, 2, seed + 6));
        // Soot and rain run down the wall: streaks long in v, narrow in u.
        const float soot = clamp01(0.5f + 0.8f * fbm(u, v, 14, 2, 3, seed + 7));

        Colour block = limestone[hit.id % 6] * (0.88f + 0.2f * hashUnit(hit.id, 1));
        block = block * (0.88f + 0.16f * mottle + 0.12f * fine - 0.08f * tooling);
        if (speck > 0.5f)
            block = block * 0.8f;
        block = block * (0.8f + 0.2f * smoothstep(joint, joint + 10.0f, px)); // grime at joints
        block = block * (1.0f - 0.35f * smoothstep(0.6f, 0.95f, soot));
        const float sand = 0.5f + 0.5f * gradientNoise(u * 200, v * 200, 200, 200, seed + 8);
        const Colour mortar = mix(rgb(0.36f, 0.34f, 0.30f), rgb(0.52f, 0.49f, 0.43f), sand);

        Texel texel;
        texel.colour = mix(mortar, block, stone);
        texel.height = stone * (0.52f + 0.3f * pillow + 0.05f * mottle + 0.03f * tooling + 0.02f * fine) +
                       (1 - stone) * (0.16f + 0.05f * sand);
        texel.specular = stone * (0.12f + 0.08f * (0.5f + 0.5f * fine)) + (1 - stone) * 0.04f;
        return texel;
    });
    out.materialSet("medieval19", m.diffuse, m.specular, m.height, 9.0f);
}

// Lime render over brick: warm washes, trowel ridges, a craquelure in places and patches where
// the render has fallen away to show the brick courses beneath.
void medieval22(Output& out)
{
    const uint32_t seed = 2222;
    const CourseLayout bricks(26, 1.0f, 1.0f, 0.085f, 0.1f, seed + 50);
    const MaterialRasters m = fillMaterial(512, [&](float u, float v) {
        const Texel lime = limeRender(u, v, seed + 1);
        const float lost = fbm(u, v, 3, 4, seed + 4) + 0.25f * fbm(u, v, 24, 2, seed + 5);
        const float render = smoothstep(0.3f, 0.26f, lost); // 1 where the render still holds
        const float lip = smoothstep(0.14f, 0.28f, lost) * render; // thick broken edge
        const Cell crack = cellular(u + 0.01f * fbm(u, v, 20, 2, seed + 6), v, 7, 7, 0.9f, seed + 7);
        const float crackMask = smoothstep(0.1f, 0.35f, fbm(u, v, 4, 3, seed + 8));
        const float crackLine = (1.0f - smoothstep(0.0f, 0.03f, crack.f2 - crack.f1)) * crackMask;
        const Colour plaster = lime.colour * (1.0f - 0.5f * crackLine) * (1.0f - 0.3f * lip);
        const float grain = fbm(u, v, 128, 2, seed + 3);
        const BlockHit brick = bricks.find(u, v, 0.004f);
        const float bpx = brick.edge * 512.0f;
        const float brickBody = smoothstep(1.5f, 2.5f, bpx);
        Colour brickColour = mix(rgb(0.45f, 0.22f, 0.14f), rgb(0.60f, 0.33f, 0.22f),
                                 hashUnit(brick.id, 1));
        brickColour = brickColour * (0.85f + 0.2f * grain);
        const Colour underneath = mix(rgb(0.40f, 0.37f, 0.32f), brickColour, brickBody);

        Texel texel;
        texel.colour = mix(underneath, plaster, render);
        const float plasterHeight = lime.height + 0.1f * lip - 0.15f * crackLine;
        const float brickHeight = 0.2f + 0.12f * brickBody * smoothstep(1.5f, 6.0f, bpx);
        texel.height = mix(brickHeight, plasterHeight, render);
        texel.specular = mix(0.05f + 0.03f * brickBody, lime.specular, render);
        return texel;
    });
    out.materialSet("medieval22", m.diffuse, m.specular, m.height, 9.0f);
}

// Plain clay roof tiles with rounded tails, each row lapping the one below (the ridge is +V,
// the top of the image). Fired colours vary per tile; lichen and soot weather the field.
void medieval21(Output& out)
{
    const uint32_t seed = 2121;
    const int rows = 8, columns = 8;
    const float rowHeight = 1.0f / rows, tileWidth = 1.0f / columns;
    const MaterialRasters m = fillMaterial(512, [&](float u, float v) {
        // A tile of row r covers its own band and, with its rounded tail, the top of row r + 1.
        auto tail = [&](int row, float x, int* column) {
            const float shift = (row & 1) ? 0.5f * tileWidth : 0.0f;
            float local = (x - shift) / tileWidth;
            const float c = std::floor(local);
            *column = wrapIndex(int(c), columns);
            local -= c;
            const float across = (local - 0.5f) * 2.0f; // -1 to 1 over the tile
            return 0.3f * rowHeight * std::sqrt(std::max(0.0f, 1.0f - across * across)) ;
        };
        int row = int(std::floor(v / rowHeight));
        int column = 0;
        const int above = row - 1;
        int aboveColumn = 0;
        const float aboveTail = tail(wrapIndex(above, rows), u, &aboveColumn);
        float top = float(row) * rowHeight;
        if (v < top + aboveTail) { // still on the tail of the tile above
            row = above;
            top -= rowHeight;
        }
        const int wrappedRow = wrapIndex(row, rows);
        const float ownTail = tail(wrappedRow, u, &column);
        const float bottom = top + rowHeight + ownTail;
        const float t = clamp01((v - top) / (bottom - top)); // 0 under the lap, 1 at the tail
        const float shift = (wrappedRow & 1) ? 0.5f * tileWidth : 0.0f;
        float local = (u - shift) / tileWidth;
        local -= std::floor(local);
        const float side = std::min(local, 1.0f - local) * tileWidth * 512.0f; // px to the gap
        const uint32_t id = hash(seed, wrappedRow, column);
        const float edgeToTail = (bottom - v) * 512.0f;

        const float gap = smoothstep(1.0f, 2.5f, side);
        const float rim = smoothstep(0.0f, 2.5f, edgeToTail);
        // Shadow of the lapping tile above, cast onto the top of this one.
        const float lapShadow = 0.55f + 0.45f * smoothstep(0.0f, 0.35f, t);
        const float grain = fbm(u, v, 48, 3, seed + 1);
        const float lichen = smoothstep(0.7f, 0.8f, stain(u, v, 5, seed + 2) +
                                                       0.15f * fbm(u, v, 64, 2, seed + 3));
        const float soot = stain(u, v, 3, seed + 4);

        Colour clay = mix(rgb(0.60f, 0.28f, 0.16f), rgb(0.46f, 0.25f, 0.17f), hashUnit(id, 1));
        if (hashUnit(id, 2) < 0.18f)
            clay = rgb(0.33f, 0.18f, 0.12f); // over-fired
        const float fine = gradientNoise(u * 160, v * 160, 160, 160, seed + 5);
        clay = clay * (0.9f + 0.14f * grain + 0.07f * fine) * (0.92f + 0.1f * hashUnit(id, 3));
        if (fine > 0.6f)
            clay = mix(clay, rgb(0.25f, 0.14f, 0.1f), 0.5f); // firing specks
        clay = mix(clay, rgb(0.52f, 0.52f, 0.36f), 0.75f * lichen);
        clay = clay * (1.0f - 0.3f * smoothstep(0.5f, 0.85f, soot));
        clay = clay * lapShadow;

        Texel texel;
        texel.colour = mix(rgb(0.05f, 0.03f, 0.03f), clay, gap * rim);
        const float camber = 0.06f * std::sin(local * 3.14159f);
        texel.height = gap * rim * (0.25f + 0.55f * t + camber + 0.03f * grain + 0.015f * fine);
        texel.specular = gap * (0.16f + 0.1f * t) * (1.0f - 0.7f * lichen);
        return texel;
    });
    out.materialSet("medieval21", m.diffuse, m.specular, m.height, 8.0f);
}

// Board-marked concrete panels framed by riveted steel bands; rust bleeds from the rivets and
// streaks down the concrete. The steel is the bright part of the specular map, which the screens
// and the cube grid also use as their glow.
void con006(Output& out)
{
    const uint32_t seed = 6006;
    const MaterialRasters m = fillMaterial(512, [&](float u, float v) {
        const float bandV = std::fabs(v - 0.5f) * 512.0f;     // horizontal band
        float du = u;
        du -= std::floor(du + 0.5f);
        const float bandU = std::fabs(du) * 512.0f;            // vertical band at u = 0
        const float hBand = smoothstep(26.0f, 24.0f, bandV);
        const float vBand = smoothstep(18.0f, 16.0f, bandU);
        const float steel = std::max(hBand, vBand);
        // Rivets: every 1/8 along both bands.
        float rivet = 0;
        {
            const float ru = (u * 8.0f - std::floor(u * 8.0f) - 0.5f) * 64.0f;
            const float rv1 = bandV - 13.0f, rv2 = -bandV + 13.0f;
            for (float rv : {rv1, rv2}) {
                const float d = std::sqrt(ru * ru + rv * rv);
                rivet = std::max(rivet, 1.0f - smoothstep(3.0f, 5.5f, d));
            }
            const float rv = (v * 8.0f - std::floor(v * 8.0f) - 0.5f) * 64.0f;
            const float d = std::sqrt(du * 512.0f * du * 512.0f + rv * rv);
            rivet = std::max(rivet, 1.0f - smoothstep(3.0f, 5.5f, d));
        }
        const float board = v * 6.0f - std::floor(v * 6.0f);
        const int boardIndex = int(std::floor(v * 6.0f));
        const float boardSeam = 1.0f - smoothstep(0.0f, 0.012f, std::min(board, 1.0f - board));
        const float woodPrint = woodGrain(u, v * 6.0f - float(boardIndex), 1, seed + boardIndex);
        const Cell pores = cellular(u, v, 90, 90, 1.0f, seed + 1);
        const float pore = (1.0f - smoothstep(0.05f, 0.14f, pores.f1)) *
                           float(hashUnit(pores.id, 1) < 0.35f);
        const float mottle = fbm(u, v, 8, 4, seed + 2);
        // Rust runs: streaks below the bands, narrow in u, long in v.
        const float streakU = 0.5f + 0.5f * fbm(u, 0.0f, 40, 1, 3, seed + 3);
        const float belowBand = smoothstep(0.0f, 0.02f, v - 0.55f) * (1.0f - smoothstep(0.0f, 0.3f, v - 0.55f));
        const float rustRun = smoothstep(0.65f, 0.85f, streakU) * belowBand;
        const float brushed = gradientNoise(u * 6, v * 300, 6, 300, seed + 4) * hBand +
                              gradientNoise(u * 300, v * 6, 300, 6, seed + 5) * (1 - hBand);
        const float rustSpots = smoothstep(0.55f, 0.75f, stain(u, v, 12, seed + 6) +
                                                             0.4f * rivet);

        // Tie holes of the formwork: one in the middle of each panel quarter.
        const float tu = (u * 4.0f - std::floor(u * 4.0f) - 0.5f) * 128.0f;
        const float tv = (v * 4.0f - std::floor(v * 4.0f) - 0.5f) * 128.0f;
        const float tieDistance = std::sqrt(tu * tu + tv * tv);
        const float tie = 1.0f - smoothstep(4.0f, 5.5f, tieDistance);
        const float tieRing = (1.0f - smoothstep(5.5f, 14.0f, tieDistance)) * (1.0f - tie);
        const float damp = stain(u, v, 3, seed + 7);
        const Cell aggregate = cellular(u, v, 160, 160, 1.0f, seed + 8);
        const float stone = (1.0f - smoothstep(0.15f, 0.3f, aggregate.f1)) * (hashUnit(aggregate.id, 2) - 0.5f);

        Colour concrete = mix(rgb(0.44f, 0.44f, 0.43f), rgb(0.66f, 0.65f, 0.61f), 0.5f + 0.6f * mottle);
        concrete = concrete * (0.93f + 0.1f * woodPrint + 0.12f * stone) * (1.0f - 0.3f * boardSeam) *
                   (1.0f - 0.55f * pore);
        concrete = mix(concrete, rgb(0.30f, 0.30f, 0.31f), 0.45f * smoothstep(0.5f, 0.85f, damp));
        concrete = mix(concrete, rgb(0.42f, 0.26f, 0.16f), 0.55f * rustRun + 0.35f * tieRing * rustSpots);
        concrete = mix(concrete, rgb(0.16f, 0.15f, 0.15f), tie);
        Colour metal = rgb(0.33f, 0.34f, 0.36f) * (0.9f + 0.12f * brushed);
        metal = mix(metal, rgb(0.40f, 0.22f, 0.11f), 0.8f * rustSpots);
        metal = metal * (1.0f + 0.25f * rivet);

        Texel texel;
        texel.colour = mix(concrete, metal, steel);
        const float bandEdge = std::max(smoothstep(26.0f, 22.0f, bandV), smoothstep(18.0f, 14.0f, bandU));
        texel.height = mix(0.35f + 0.03f * mottle - 0.1f * boardSeam - 0.2f * pore + 0.04f * woodPrint +
                               0.03f * stone - 0.25f * tie,
                           0.55f + 0.1f * bandEdge + 0.25f * rivet * std::sqrt(rivet), steel);
        texel.specular = mix(0.08f + 0.05f * (0.5f + 0.5f * mottle) + 0.12f * smoothstep(0.5f, 0.85f, damp),
                             (0.65f + 0.15f * brushed) * (1.0f - 0.75f * rustSpots) + 0.2f * rivet,
                             steel);
        return texel;
    });
    out.materialSet("con006", m.diffuse, m.specular, m.height, 8.0f);
}

namespace {

// Detail textures multiply the base colour: a mean of mid-grey keeps the base unchanged on
// average, so contrast is centred on 0.5 and kept moderate.
void writeDetail(Output& out, const std::string& name, const Raster& height, float contrast,
                 float depth)
{
    Raster grey(height.width, height.height, 1);
    double mean = 0;
    for (float h : height.data)
        mean += h;
    mean /= double(height.data.size());
    for (size_t i = 0; i < grey.data.size(); ++i)
        grey.data[i] = 0.5f + contrast * (height.data[i] - float(mean));
    out.png("textures/" + name + ".png", grey);
    out.png("textures/" + textureSet::bump(name) + ".png", normalMap(height, depth));
}

} // namespace

// Organic scales for the worms: small rounded cells with creased borders.
void detail01(Output& out)
{
    const uint32_t seed = 101;
    const Raster height = fillMaterial(256, [&](float u, float v) {
        const Cell cell = cellular(u, v, 16, 16, 0.85f, seed);
        const float border = smoothstep(0.0f, 0.22f, cell.f2 - cell.f1);
        const float dome = 1.0f - smoothstep(0.0f, 0.75f, cell.f1);
        Texel texel;
        texel.height = 0.15f + 0.45f * border + 0.3f * dome * border + 0.1f * fbm(u, v, 64, 2, seed + 1);
        return texel;
    }).height;
    writeDetail(out, "detail01", height, 0.55f, 5.0f);
}

// Fine grain for every town surface: pits, sand and faint scratches at a high frequency.
void detail02(Output& out)
{
    const uint32_t seed = 202;
    const Raster height = fillMaterial(256, [&](float u, float v) {
        const float sand = fbm(u, v, 64, 2, seed);
        const float broad = fbm(u, v, 8, 3, seed + 1);
        const Cell pits = cellular(u, v, 40, 40, 1.0f, seed + 2);
        const float pit = (1.0f - smoothstep(0.08f, 0.2f, pits.f1)) * float(hashUnit(pits.id, 1) < 0.3f);
        const float scratch = std::pow(std::fabs(gradientNoise(u * 4, v * 64, 4, 64, seed + 3)), 0.25f);
        Texel texel;
        texel.height = 0.5f + 0.18f * sand + 0.12f * broad - 0.3f * pit + 0.08f * scratch;
        return texel;
    }).height;
    writeDetail(out, "detail02", height, 0.5f, 3.0f);
}

} // namespace tools::tex
