// The "scene" mesh: the town as one model in six draw ranges -- paving, the town wall and its
// towers, stone details, roof tiles, plaster, metal fittings -- built apart and joined in that
// order. Houses are terraced along both sides of the two crossing streets and round the square;
// further blocks fill the quarters behind them with lanes between.
#include "Houses.h"
#include "TownLayout.h"
#include "TownMeshes.h"

#include <algorithm>
#include <cmath>

namespace tools {

namespace {

constexpr float pi = 3.14159265f;

struct Rect {
    float x0, x1, z0, z1;
    bool overlaps(const Rect& o, float margin) const
    {
        return x0 < o.x1 + margin && o.x0 < x1 + margin && z0 < o.z1 + margin && o.z0 < z1 + margin;
    }
};

struct TownParts {
    MeshWriter ground, wall, stone, roof, plaster, fittings;
    MeshBuilder groundB{ground}, wallB{wall}, stoneB{stone}, roofB{roof}, plasterB{plaster},
        fittingsB{fittings};
    HouseParts house{stoneB, roofB, plasterB, fittingsB};
};

void pave(TownParts& t)
{
    // 10 m cells: level, but small enough that per-vertex work (fog, lights) has points to use.
    // Beyond the town the ground goes on in 40 m cells out past the skyline's ring, so a high
    // camera never sees past the ground's edge below the backdrop.
    t.groundB.tile = 2.0f; // setts about 20 cm across
    auto cells = [&](float half, float cell, float hole) {
        for (float x = -half; x < half; x += cell)
            for (float z = -half; z < half; z += cell) {
                if (x >= -hole && x + cell <= hole && z >= -hole && z + cell <= hole)
                    continue;
                const float ax = town::centreX + x, az = town::centreZ + z;
                t.groundB.quad({ax, 0, az + cell}, {ax + cell, 0, az + cell}, {ax + cell, 0, az},
                               {ax, 0, az});
            }
    };
    cells(town::groundHalf, 10.0f, 0);
    cells(town::outerGroundHalf, 40.0f, town::groundHalf);
}

// A house of the given footprint with its front on the street.
void house(TownParts& t, Random& r, std::vector<Rect>& taken, Rect rect, Facing front)
{
    House h{rect.x0, rect.x1, rect.z0, rect.z1, front, 0, 0, false, 0};
    h.eave = r.uniform(5.6f, 8.8f);
    h.pitch = r.uniform(1.15f, 1.5f);
    h.gableToStreet = r.chance(0.45f);
    h.groundCourse = r.chance(0.4f) ? 3.0f : r.uniform(0.5f, 0.9f);
    buildHouse(h, t.house, r);
    taken.push_back(rect);
}

// A terrace of houses along a street side. The frontage runs from "from" to "to" (metres along
// the street axis); the front line lies at "line" across it; houses reach "depth" behind it.
void terrace(TownParts& t, Random& r, std::vector<Rect>& taken, bool alongZ, float from, float to,
             float line, float backSign, Facing front)
{
    float at = from;
    while (to - at > 4.5f) {
        float width = r.uniform(5.0f, 8.0f);
        if (to - at - width < 4.5f)
            width = to - at;
        const float depth = r.uniform(9.0f, 11.0f);
        const float b0 = std::min(line, line + backSign * depth),
                    b1 = std::max(line, line + backSign * depth);
        const Rect rect = alongZ ? Rect{b0, b1, at, at + width} : Rect{at, at + width, b0, b1};
        house(t, r, taken, rect, front);
        at += width;
        if (r.chance(0.12f))
            at += 1.6f; // an alley
    }
}

void streetsAndSquare(TownParts& t, Random& r, std::vector<Rect>& taken)
{
    using namespace town;
    // d: the square's side terraces reach d beyond its corners and the arms start there, so the
    // deepest house (11 m) of one never overlaps the other.
    const float cx = centreX, cz = centreZ, s = squareHalf, h = streetHalf, d = 11.0f, arm = 86.0f;
    // The square's four sides, split by the street that enters each.
    terrace(t, r, taken, false, cx - s - d, cx - h, cz + s, 1, Facing::South); // north side
    terrace(t, r, taken, false, cx + h, cx + s + d, cz + s, 1, Facing::South);
    terrace(t, r, taken, false, cx - s - d, cx - h, cz - s, -1, Facing::North); // south side
    terrace(t, r, taken, false, cx + h, cx + s + d, cz - s, -1, Facing::North);
    terrace(t, r, taken, true, cz - s, cz - h, cx + s, 1, Facing::West); // east side
    terrace(t, r, taken, true, cz + h, cz + s, cx + s, 1, Facing::West);
    terrace(t, r, taken, true, cz - s, cz - h, cx - s, -1, Facing::East); // west side
    terrace(t, r, taken, true, cz + h, cz + s, cx - s, -1, Facing::East);
    // The four street arms, both sides, from the square's corner houses out to near the wall.
    terrace(t, r, taken, true, cz + s + d, cz + arm, cx - h, -1, Facing::East); // north arm
    terrace(t, r, taken, true, cz + s + d, cz + arm, cx + h, 1, Facing::West);
    terrace(t, r, taken, true, cz - arm, cz - s - d, cx - h, -1, Facing::East); // south arm
    terrace(t, r, taken, true, cz - arm, cz - s - d, cx + h, 1, Facing::West);
    terrace(t, r, taken, false, cx + s + d, cx + arm, cz - h, -1, Facing::North); // east arm
    terrace(t, r, taken, false, cx + s + d, cx + arm, cz + h, 1, Facing::South);
    terrace(t, r, taken, false, cx - arm, cx - s - d, cz - h, -1, Facing::North); // west arm
    terrace(t, r, taken, false, cx - arm, cx - s - d, cz + h, 1, Facing::South);
}

// The quarters behind the street fronts: blocks on a lane grid, wherever they clear the
// houses already standing and the wall.
void quarters(TownParts& t, Random& r, std::vector<Rect>& taken)
{
    using namespace town;
    const float reach = wallRadius - 6.0f;
    const std::vector<Rect> standing = taken;
    for (float x = centreX - reach; x < centreX + reach; x += 15.0f)
        for (float z = centreZ - reach; z < centreZ + reach; z += 14.0f) {
            const float w = r.uniform(8.0f, 11.0f), dpt = r.uniform(8.5f, 10.0f);
            const Rect rect{x, x + w, z, z + dpt};
            const float fx = std::max(std::fabs(rect.x0 - centreX), std::fabs(rect.x1 - centreX));
            const float fz = std::max(std::fabs(rect.z0 - centreZ), std::fabs(rect.z1 - centreZ));
            if (std::sqrt(fx * fx + fz * fz) > reach)
                continue;
            const Rect streets[] = {{centreX - streetHalf - 1, centreX + streetHalf + 1,
                                     centreZ - reach, centreZ + reach},
                                    {centreX - reach, centreX + reach, centreZ - streetHalf - 1,
                                     centreZ + streetHalf + 1},
                                    {centreX - squareHalf, centreX + squareHalf,
                                     centreZ - squareHalf, centreZ + squareHalf}};
            if (std::any_of(std::begin(streets), std::end(streets),
                            [&](const Rect& s) { return rect.overlaps(s, 0); }))
                continue;
            if (std::any_of(standing.begin(), standing.end(),
                            [&](const Rect& o) { return rect.overlaps(o, 3.0f); }))
                continue;
            const Facing fronts[] = {Facing::North, Facing::South, Facing::East, Facing::West};
            house(t, r, taken, rect, fronts[r.next() % 4]);
        }
}

// The round town wall: a ring of segments with a wall-walk and merlons, round towers with
// conical roofs, and a gate with flanking towers where each street leaves the town.
void townWall(TownParts& t)
{
    using namespace town;
    const int segments = 24;
    const float inner = wallRadius, outer = wallRadius + 2.5f, top = wallHeight, gateHalf = 4.0f;
    t.wallB.tile = 2.5f; // courses about 35 cm high
    auto ring = [&](float angle, float radius, float y) {
        return Vec3{centreX + std::sin(angle) * radius, y, centreZ + std::cos(angle) * radius};
    };
    // One stretch of wall between two angles: both faces, the walk and merlons on the outer edge.
    auto stretch = [&](float a0, float a1) {
        t.wallB.quad(ring(a0, outer, 0), ring(a1, outer, 0), ring(a1, outer, top + 1.2f),
                     ring(a0, outer, top + 1.2f));
        t.wallB.quad(ring(a1, inner, 0), ring(a0, inner, 0), ring(a0, inner, top),
                     ring(a1, inner, top));
        t.wallB.quad(ring(a0, inner, top), ring(a0, outer - 0.6f, top), ring(a1, outer - 0.6f, top),
                     ring(a1, inner, top));
        t.wallB.quad(ring(a1, outer - 0.6f, top), ring(a0, outer - 0.6f, top),
                     ring(a0, outer - 0.6f, top + 1.2f), ring(a1, outer - 0.6f, top + 1.2f));
        t.wallB.quad(ring(a0, outer - 0.6f, top + 1.2f), ring(a0, outer, top + 1.2f),
                     ring(a1, outer, top + 1.2f),
                     ring(a1, outer - 0.6f, top + 1.2f)); // the parapet's top between the merlons
        const float length = (a1 - a0) * outer;
        const int merlons = std::max(1, int(length / 2.0f));
        for (int m = 0; m < merlons; ++m) {
            const float m0 = a0 + (a1 - a0) * (float(m) + 0.25f) / float(merlons);
            const float m1 = a0 + (a1 - a0) * (float(m) + 0.75f) / float(merlons);
            const float y0 = top + 1.2f, y1 = top + 2.2f, r0 = outer - 0.6f;
            t.wallB.quad(ring(m0, outer, y0), ring(m1, outer, y0), ring(m1, outer, y1),
                         ring(m0, outer, y1));
            t.wallB.quad(ring(m1, r0, y0), ring(m0, r0, y0), ring(m0, r0, y1), ring(m1, r0, y1));
            t.wallB.quad(ring(m0, r0, y1), ring(m0, outer, y1), ring(m1, outer, y1),
                         ring(m1, r0, y1));
            t.wallB.quad(ring(m0, r0, y0), ring(m0, outer, y0), ring(m0, outer, y1),
                         ring(m0, r0, y1));
            t.wallB.quad(ring(m1, outer, y0), ring(m1, r0, y0), ring(m1, r0, y1),
                         ring(m1, outer, y1));
        }
    };
    const float step = 2 * pi / float(segments);
    const float gateAngle = gateHalf / inner;
    for (int s = 0; s < segments; ++s) {
        const float a0 = (float(s) - 0.5f) * step, a1 = (float(s) + 0.5f) * step;
        if (s % (segments / 4) == 0) {
            // A gate in the middle of this segment: the streets run out at 0, 90, 180, 270 degrees.
            const float mid = float(s) * step;
            stretch(a0, mid - gateAngle);
            stretch(mid + gateAngle, a1);
            // The arch: the wall carried over the passage from 5.5 m up.
            t.wallB.quad(ring(mid - gateAngle, outer, 5.5f), ring(mid + gateAngle, outer, 5.5f),
                         ring(mid + gateAngle, outer, top + 1.2f),
                         ring(mid - gateAngle, outer, top + 1.2f));
            t.wallB.quad(ring(mid + gateAngle, inner, 5.5f), ring(mid - gateAngle, inner, 5.5f),
                         ring(mid - gateAngle, inner, top), ring(mid + gateAngle, inner, top));
            t.wallB.quad(ring(mid - gateAngle, outer, 5.5f), ring(mid - gateAngle, inner, 5.5f),
                         ring(mid + gateAngle, inner, 5.5f), ring(mid + gateAngle, outer, 5.5f));
            t.wallB.quad(
                ring(mid - gateAngle, inner, top), ring(mid - gateAngle, outer - 0.6f, top),
                ring(mid + gateAngle, outer - 0.6f, top), ring(mid + gateAngle, inner, top));
            t.wallB.quad(ring(mid + gateAngle, outer - 0.6f, top),
                         ring(mid - gateAngle, outer - 0.6f, top),
                         ring(mid - gateAngle, outer - 0.6f, top + 1.2f),
                         ring(mid + gateAngle, outer - 0.6f, top + 1.2f));
            t.wallB.quad(ring(mid - gateAngle, outer - 0.6f, top + 1.2f),
                         ring(mid - gateAngle, outer, top + 1.2f),
                         ring(mid + gateAngle, outer, top + 1.2f),
                         ring(mid + gateAngle, outer - 0.6f, top + 1.2f));
            for (float side : {-1.0f, 1.0f}) {
                const Vec3 c = ring(mid + side * (gateAngle + 2.9f / inner), inner + 1.25f, 0);
                t.wallB.box({c.x - 3.0f, 0, c.z - 3.0f}, {c.x + 3.0f, top + 5.0f, c.z + 3.0f});
                t.roofB.tile = 2.0f;
                t.roofB.cone({c.x, 0, c.z}, 4.8f, top + 5.0f, top + 12.0f, 4, false, pi / 4);
                t.wallB.disc({c.x, 0, c.z}, 4.8f, top + 5.0f, 4, pi / 4);
            }
        } else {
            stretch(a0, a1);
        }
        if (s % 3 == 0 && s % (segments / 4) != 0) {
            const Vec3 c = ring(a0, inner + 1.25f, 0);
            t.wallB.prism(c, 3.6f, 0, top + 4.5f, 16, true);
            t.roofB.tile = 2.0f;
            t.roofB.cone(c, 4.3f, top + 4.5f, top + 11.5f, 16, true);
            t.wallB.disc(c, 4.3f, top + 4.5f, 16);
        }
    }
}

void fountainAndLamps(TownParts& t)
{
    using namespace town;
    const Vec3 c{centreX, 0, centreZ};
    t.stoneB.tile = 2.0f;
    t.stoneB.prism(c, fountainRadius, 0, 0.8f, 8, false);
    t.stoneB.prism(c, 1.3f, 2.0f, 2.35f, 8, false);
    t.stoneB.disc(c, 1.3f, 2.0f, 8);
    t.fittingsB.tile = 1.5f;
    t.fittingsB.prism(c, 0.35f, 0.8f, 3.2f, 8, true);
    t.fittingsB.cone(c, 0.5f, 3.2f, 3.8f, 8, true);
    t.fittingsB.disc(c, 0.5f, 3.2f, 8);

    // Lamp posts at the house fronts along the streets, alternating sides, and round the square.
    auto lamp = [&](float x, float z) {
        t.fittingsB.box({x - 0.07f, 0, z - 0.07f}, {x + 0.07f, 3.6f, z + 0.07f});
        t.fittingsB.box({x - 0.22f, 3.6f, z - 0.22f}, {x + 0.22f, 4.1f, z + 0.22f}, true);
        t.fittingsB.cone({x, 0, z}, 0.36f, 4.1f, 4.45f, 4, false, pi / 4);
        t.stoneB.box({x - 0.2f, 0, z - 0.2f}, {x + 0.2f, 0.3f, z + 0.2f});
    };
    const float side = streetHalf - 0.5f;
    for (float along = squareHalf + 6; along < wallRadius - 14; along += 16) {
        const float flip = (int(along) / 16) % 2 ? side : -side;
        lamp(centreX + flip, centreZ + along);
        lamp(centreX - flip, centreZ - along);
        lamp(centreX + along, centreZ + flip);
        lamp(centreX - along, centreZ - flip);
    }
    for (float a : {-1.0f, 1.0f})
        for (float b : {-1.0f, 1.0f})
            lamp(centreX + a * (squareHalf - 1.5f), centreZ + b * (squareHalf - 1.5f));
    // A well in the north-east corner of the square, a market cross in the south-west.
    const Vec3 well{centreX + wellX, 0, centreZ + wellZ};
    t.stoneB.prism(well, 1.1f, 0, 0.9f, 12, true, false);
    t.stoneB.prism(well, 0.8f, 0.85f, 0.9f, 12, true);
    t.fittingsB.box({well.x - 0.9f, 0.9f, well.z - 0.06f}, {well.x - 0.8f, 2.4f, well.z + 0.06f});
    t.fittingsB.box({well.x + 0.8f, 0.9f, well.z - 0.06f}, {well.x + 0.9f, 2.4f, well.z + 0.06f});
    t.fittingsB.box({well.x - 0.9f, 2.3f, well.z - 0.06f}, {well.x + 0.9f, 2.4f, well.z + 0.06f});
    const Vec3 cross{centreX + crossX, 0, centreZ + crossZ};
    t.stoneB.box({cross.x - 1.2f, 0, cross.z - 1.2f}, {cross.x + 1.2f, 0.4f, cross.z + 1.2f});
    t.stoneB.box({cross.x - 0.8f, 0.4f, cross.z - 0.8f}, {cross.x + 0.8f, 0.8f, cross.z + 0.8f});
    t.stoneB.box({cross.x - 0.18f, 0.8f, cross.z - 0.18f},
                 {cross.x + 0.18f, 4.2f, cross.z + 0.18f});
    t.stoneB.box({cross.x - 0.7f, 3.3f, cross.z - 0.14f}, {cross.x + 0.7f, 3.6f, cross.z + 0.14f},
                 true);
}

} // namespace

MeshWriter scene()
{
    TownParts t;
    Random random(0x7a11c0de);
    std::vector<Rect> taken;
    pave(t);
    streetsAndSquare(t, random, taken);
    quarters(t, random, taken);
    townWall(t);
    fountainAndLamps(t);
    MeshWriter mesh;
    // gy008, medieval19, medieval19, medieval21, medieval22, con006
    for (const MeshWriter* part : {&t.ground, &t.wall, &t.stone, &t.roof, &t.plaster, &t.fittings})
        mesh.appendRange(*part);
    mesh.computeTangents();
    return mesh;
}

} // namespace tools
